#pragma once

#include "http/http_types.h"

#include <QString>

namespace orvane::devserver {

// The password hashing one request needs, worked out before the request is handled so that the slow part
// (PBKDF2) runs on a worker thread: checking a password against a stored digest, hashing a new password,
// or both.
struct PasswordWork
{
    bool check = false;
    QString checkPassword;
    QString checkDigest; // empty: check against the decoy digest
    bool matches = false; // the check's result

    bool hash = false;
    QString newPassword;
    QString newDigest; // the hash's result

    // Does the work; safe on any thread.
    void run();
};

// What the routes call: the result worked out before when the request carries it for these very inputs,
// otherwise the work done now.
bool passwordMatches(const Request &request, const QString &password, const QString &digest);
QString passwordDigest(const Request &request, const QString &password);

} // namespace orvane::devserver
