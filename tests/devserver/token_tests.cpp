#include "passwords.h"
#include "token_signer.h"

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

} // namespace
} // namespace orvane::devserver
