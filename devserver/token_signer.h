#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace orvane::devserver {

// What an access token carries: the user and the firm the session works in (empty for the master
// administrator), and when it stops being valid.
struct TokenClaims
{
    QString userId;
    QString firmId;
    QDateTime expires;
};

// Access tokens: three dot-separated base64url parts (header, payload, HMAC-SHA256 signature of the first
// two). The payload is a JSON object with "sub" (the user id), "firmId", "iat" and "exp".
class TokenSigner
{
public:
    explicit TokenSigner(QByteArray key, int lifetimeSeconds = 7 * 24 * 3600);

    QString issue(const QString &userId, const QString &firmId) const;
    // The claims of a token that is well formed, correctly signed and not expired; none otherwise.
    std::optional<TokenClaims> verify(const QString &token) const;

private:
    QByteArray sign(const QByteArray &signingInput) const;

    QByteArray m_key;
    int m_lifetimeSeconds;
};

} // namespace orvane::devserver
