#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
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
    qint64 generation = 0; // of the user's tokens when this one was issued
    QString tokenId; // random, one per token
};

// Access tokens: three dot-separated base64url parts (header, payload, HMAC-SHA256 signature of the first
// two). The payload is a JSON object with "sub" (the user id), "firmId", "gen" (the generation of the user's
// tokens), "jti" (the token's own id), "iat" and "exp". Only the exact text this class writes is accepted:
// the signature must be spelled as it encodes, without padding and in the base64url alphabet.
// The claims of the last tokens verified are kept by their exact text, so that a token sent again is not
// decoded and signed over again; only its expiry is checked again. One thread's signer: not to be shared.
class TokenSigner
{
public:
    explicit TokenSigner(QByteArray key, int lifetimeSeconds = 7 * 24 * 3600);

    QString issue(const QString &userId, const QString &firmId, qint64 generation = 0) const;
    // The claims of a token that is well formed, correctly signed and not expired; none otherwise.
    std::optional<TokenClaims> verify(const QString &token) const;

private:
    QByteArray sign(const QByteArray &signingInput) const;
    std::optional<TokenClaims> decode(const QString &token) const;

    QByteArray m_key;
    int m_lifetimeSeconds;
    struct Verified
    {
        TokenClaims claims;
        qint64 expires = 0; // seconds since the epoch
    };
    mutable QHash<QString, Verified> m_verified;
};

} // namespace orvane::devserver
