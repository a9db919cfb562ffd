#pragma once

#include <QString>

namespace orvane::devserver {

// Passwords are kept only as salted PBKDF2-HMAC-SHA256 digests in the form
// "pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>".
QString hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QString &stored);

// A fresh random password of 16 letters and digits, for the demo logins and password resets.
QString generatePassword();

// True when both texts are equal, compared in time that does not depend on where they differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace orvane::devserver
