#pragma once

#include <QString>

namespace orvane::devserver {

// Passwords are kept only as salted PBKDF2-HMAC-SHA256 digests in the form
// "pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>".
QString hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QString &stored);
// The digest of a random password nobody knows: checking against it costs what a real check costs, so a
// sign-in for an unknown e-mail takes as long as one with a wrong password. Safe on any thread.
const QString &decoyDigest();

// A fresh random password of 16 letters and digits, for the demo logins and password resets.
QString generatePassword();

// True when both texts are equal, compared in time that does not depend on where they differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace orvane::devserver
