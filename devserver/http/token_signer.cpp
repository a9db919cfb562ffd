/*
 * Issues access tokens as signed text and turns such text back into claims. To issue one, header
 * and payload are encoded and a signature over both is appended. To verify one, the text is looked
 * up among those already accepted and otherwise goes to decode, which checks alphabet, signature,
 * header and payload in that order. Issued tokens are not recorded here, so acceptance rests on
 * the signature matching m_key and the expiry lying ahead.
 */
#include "http/token_signer.h"

#include "store/passwords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace orvane::devserver {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// How many verified tokens are kept; past that the kept ones are let go and kept afresh.
constexpr qsizetype kVerifiedKept = 256;

QByteArray encodePart(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
}

} // namespace

TokenSigner::TokenSigner(QByteArray key, int lifetimeSeconds)
    : m_key(std::move(key))
    , m_lifetimeSeconds(lifetimeSeconds)
{ }

// Returns the raw 32-byte digest; as unpadded base64url it takes 43 characters.
QByteArray TokenSigner::sign(const QByteArray &signingInput) const
{
    return QMessageAuthenticationCode::hash(signingInput, m_key, QCryptographicHash::Sha256);
}

QString TokenSigner::issue(const QString &userId, const QString &firmId, qint64 generation) const
{
    QByteArray id(16, Qt::Uninitialized);
    // Fills the 16 uninitialized bytes as four 32-bit words from the system's generator, which
    // gives a jti of 32 hex digits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(id.data()), id.size() / 4);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject header {{QStringLiteral("alg"), QStringLiteral("HS256")},
                              {QStringLiteral("typ"), QStringLiteral("JWT")}};
    // decode reads all of these back but "iat" and refuses a token where one is missing or of
    // another type, so a name or type changed here must change there too.
    const QJsonObject payload {
        {QStringLiteral("sub"), userId},     {QStringLiteral("firmId"), firmId},
        {QStringLiteral("gen"), generation}, {QStringLiteral("jti"), QString::fromLatin1(id.toHex())},
        {QStringLiteral("iat"), now},        {QStringLiteral("exp"), now + m_lifetimeSeconds}};
    const QByteArray signingInput = encodePart(header) + '.' + encodePart(payload);
    return QString::fromLatin1(signingInput + '.' + sign(signingInput).toBase64(kBase64Url));
}

std::optional<TokenClaims> TokenSigner::verify(const QString &token) const
{
    const auto kept = m_verified.constFind(token);
    if (kept != m_verified.cend()) {
        // Time has passed since the token was kept, so expiry is compared on each hit. The
        // signature needs no second look: the text is the same and m_key does not change after
        // construction.
        if (kept->expires <= QDateTime::currentSecsSinceEpoch())
            return std::nullopt;
        return kept->claims;
    }
    std::optional<TokenClaims> claims = decode(token);
    if (!claims)
        return std::nullopt;
    // Only tokens that passed decode get this far, so refused ones cannot push out kept ones.
    // Clearing costs no more than a fresh decode when a token comes back.
    if (m_verified.size() >= kVerifiedKept)
        m_verified.clear();
    m_verified.insert(token, Verified {*claims, claims->expires.toSecsSinceEpoch()});
    return claims;
}

std::optional<TokenClaims> TokenSigner::decode(const QString &token) const
{
    // Only base64url letters and the two dots: any other spelling of the same bytes is refused.
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
            || u == '_' || u == '.';
        if (!ok)
            return std::nullopt;
    }
    // Only ASCII is left at this point, so the conversion loses nothing.
    const QByteArray bytes = token.toLatin1();
    const QList<QByteArray> parts = bytes.split('.');
    // Empty parts count too: "a.b" is refused here, while "a..b" has three parts and fails at the
    // signature.
    if (parts.size() != 3)
        return std::nullopt;
    // Signs the parts as received; encoding the JSON again could spell it differently and break
    // the match.
    const QByteArray signingInput = parts[0] + '.' + parts[1];
    // The signature is compared as text against the one encoding of the right signature, so spare bits in
    // the last character or another alphabet cannot make a second valid token.
    if (!constantTimeEquals(parts[2], sign(signingInput).toBase64(kBase64Url)))
        return std::nullopt;

    // Decoding waits until the signature has matched, so the JSON parser is given only text signed
    // with m_key.
    const auto header =
        QByteArray::fromBase64Encoding(parts[0], kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
    const auto payloadBytes =
        QByteArray::fromBase64Encoding(parts[1], kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!header || !payloadBytes)
        return std::nullopt;
    // Broken JSON or a missing "alg" reads as empty text and is refused here as well.
    if (QJsonDocument::fromJson(*header).object().value(QStringLiteral("alg")).toString()
        != QLatin1String("HS256"))
        return std::nullopt;
    // A payload that is not an object becomes an empty one, whose values then fail the type
    // checks.
    const QJsonObject payload = QJsonDocument::fromJson(*payloadBytes).object();
    const QJsonValue sub = payload.value(QStringLiteral("sub"));
    const QJsonValue firmId = payload.value(QStringLiteral("firmId"));
    const QJsonValue exp = payload.value(QStringLiteral("exp"));
    const QJsonValue generation = payload.value(QStringLiteral("gen"));
    const QJsonValue tokenId = payload.value(QStringLiteral("jti"));
    if (!sub.isString() || !firmId.isString() || !exp.isDouble() || !generation.isDouble()
        || !tokenId.isString())
        return std::nullopt;
    const qint64 expires = static_cast<qint64>(exp.toDouble());
    // The second named by "exp" already counts as expired: 1000 is accepted at 999 and refused at
    // 1000.
    if (expires <= QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    // The generation is only handed on; nothing here compares it with the user's current one.
    return TokenClaims {sub.toString(), firmId.toString(), QDateTime::fromSecsSinceEpoch(expires),
                        static_cast<qint64>(generation.toDouble()), tokenId.toString()};
}

} // namespace orvane::devserver
