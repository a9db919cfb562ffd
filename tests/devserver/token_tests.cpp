#include "store/passwords.h"
#include "http/token_signer.h"

#include <QDateTime>
#include <QThread>

#include <gtest/gtest.h>

namespace orvane::devserver {
namespace {

const QByteArray kKey(32, 'k');

TEST(TokenSigner, AcceptsItsOwnTokensAndNothingElse)
{
    const TokenSigner signer(kKey);
    const QString token = signer.issue(QStringLiteral("user-1"), QStringLiteral("firm-9"));
    const auto claims = signer.verify(token);
    ASSERT_TRUE(claims.has_value());
    EXPECT_EQ(claims->userId, QStringLiteral("user-1"));
    EXPECT_EQ(claims->firmId, QStringLiteral("firm-9"));

    const TokenSigner otherKey(QByteArray(32, 'x'));
    const TokenSigner expired(kKey, -1);
    EXPECT_FALSE(otherKey.verify(token).has_value());
    EXPECT_FALSE(
        signer.verify(expired.issue(QStringLiteral("user-1"), QStringLiteral("firm-9"))).has_value());
    EXPECT_FALSE(signer.verify(token + QLatin1Char('A')).has_value());
    EXPECT_FALSE(signer.verify(token.section(QLatin1Char('.'), 0, 1)).has_value());
    EXPECT_FALSE(signer.verify(QString()).has_value());
}

// A token verified before is taken again without being signed over, yet still only until it expires.
TEST(TokenSigner, ATokenVerifiedBeforeStillExpires)
{
    const TokenSigner signer(kKey, 2);
    const QString token = signer.issue(QStringLiteral("user-1"), QStringLiteral("firm-9"));
    const auto claims = signer.verify(token);
    ASSERT_TRUE(claims.has_value());
    ASSERT_TRUE(signer.verify(token).has_value());
    while (QDateTime::currentSecsSinceEpoch() < claims->expires.toSecsSinceEpoch())
        QThread::msleep(100);
    EXPECT_FALSE(signer.verify(token).has_value());
}

// Other spellings of a genuine token: each decodes to the very bytes the signer signed, so only a check of
// the exact text refuses them.
TEST(TokenSigner, RefusesEveryOtherSpellingOfAGenuineSignature)
{
    const TokenSigner signer(kKey);
    // A token whose signature uses both letters that differ between the two Base64 alphabets.
    QString token;
    for (int i = 0; i < 1000; ++i) {
        token = signer.issue(QStringLiteral("user-1"), QStringLiteral("firm-9"));
        const QString signature = token.section(QLatin1Char('.'), 2);
        if (signature.contains(QLatin1Char('-')) && signature.contains(QLatin1Char('_')))
            break;
    }
    ASSERT_TRUE(signer.verify(token).has_value());
    const QString head = token.section(QLatin1Char('.'), 0, 1) + QLatin1Char('.');
    const QString signature = token.section(QLatin1Char('.'), 2);
    ASSERT_EQ(signature.size(), 43); // 32 bytes: the last letter carries 4 bits and 2 spare ones

    QString spareBits = signature;
    static const QLatin1String alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    spareBits[42] = QLatin1Char(alphabet[alphabet.indexOf(signature[42]) + 1]);
    QString standardAlphabet = signature;
    standardAlphabet.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));

    struct Case
    {
        const char *name;
        QString token;
    };
    const Case cases[] = {
        {"padded", token + QLatin1Char('=')},
        {"standard alphabet", head + standardAlphabet},
        {"spare bits set", head + spareBits},
        {"line break inside", head + signature.left(20) + QLatin1Char('\n') + signature.mid(20)},
        {"blank inside", head + signature.left(20) + QLatin1Char(' ') + signature.mid(20)},
    };
    const QByteArray genuine = QByteArray::fromBase64(signature.toLatin1(), QByteArray::Base64UrlEncoding);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case is a real second spelling: Base64 decoding gives the genuine signature back.
        const QByteArray decoded = QByteArray::fromBase64(
            c.token.section(QLatin1Char('.'), 2).toLatin1(),
            c.token.contains(QLatin1Char('+')) ? QByteArray::Base64Encoding : QByteArray::Base64UrlEncoding);
        EXPECT_EQ(decoded, genuine);
        EXPECT_FALSE(signer.verify(c.token).has_value());
    }
}

TEST(Passwords, DigestsAreSaltedAndVerifyOnlyTheRightPassword)
{
    const QString a = hashPassword(QStringLiteral("secret-pass"));
    const QString b = hashPassword(QStringLiteral("secret-pass"));
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QStringLiteral("secret-pass")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("secret-pass"), a));
    EXPECT_FALSE(verifyPassword(QStringLiteral("secret-pasS"), a));
    EXPECT_FALSE(verifyPassword(QStringLiteral("secret-pass"), QStringLiteral("secret-pass")));
    EXPECT_FALSE(verifyPassword(QStringLiteral("secret-pass"), QStringLiteral("pbkdf2-sha256$0$AA==$AA==")));
}

// Digests made by any PBKDF2-HMAC-SHA256 verify (the two published vectors of RFC 7914, section 11, cut to the
// service's 32 bytes), so the way the service derives keys can change without locking anyone out.
TEST(Passwords, StandardDigestsVerify)
{
    EXPECT_TRUE(verifyPassword(QStringLiteral("passwd"),
                               QStringLiteral("pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("Password"),
                               QStringLiteral("pbkdf2-sha256$80000$TmFDbA==$TdzY9guYviGDDO5e8icB+WQaRBjQTAQUrv8Ih2s0q1Y=")));
    EXPECT_FALSE(verifyPassword(QStringLiteral("Password"),
                                QStringLiteral("pbkdf2-sha256$79999$TmFDbA==$TdzY9guYviGDDO5e8icB+WQaRBjQTAQUrv8Ih2s0q1Y=")));
}

} // namespace
} // namespace orvane::devserver
