#include "devserver_fixture.h"

namespace orvane::test {
namespace {

using DocumentsTest = DevServerTest;

QJsonObject bill(const QString &number, double total = 100)
{
    // One line without tax comes to the total.
    QJsonObject body {{QStringLiteral("type"), QStringLiteral("sale")},
                      {QStringLiteral("lines"),
                       QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Goods")},
                                                {QStringLiteral("quantity"), 1},
                                                {QStringLiteral("price"), total}}}}};
    if (!number.isNull())
        body.insert(QStringLiteral("number"), number);
    return body;
}

// --- Numbering
// ----------------------------------------------------------------------------------------------

TEST_F(DocumentsTest, NextNumberFollowsTheFirmsPrefixAndTheHighestNumberUsed)
{
    const QString token = ownerToken();
    const auto next = [&](const QString &type) {
        return call("GET", QStringLiteral("/invoices/next-number?type=") + type, token)
            .object()
            .value(QStringLiteral("number"))
            .toString();
    };
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("INV-1"));
    EXPECT_EQ(next(QStringLiteral("estimate")), QStringLiteral("1"));

    // A bill without a number gets the next one.
    const Answer first = call("POST", QStringLiteral("/invoices"), token, bill(QString()));
    ASSERT_EQ(first.status, 201);
    EXPECT_EQ(first.object().value(QStringLiteral("number")).toString(), QStringLiteral("INV-1"));
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("INV-2"));

    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-41"))).status, 201);
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("SPECIAL"))).status, 201);
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("INV-42"));
    EXPECT_EQ(next(QStringLiteral("estimate")), QStringLiteral("1"));

    // The prefix comes from the firm's settings.
    ASSERT_EQ(
        call("PATCH", QStringLiteral("/firm"), token,
             QJsonObject {
                 {QStringLiteral("settings"),
                  QJsonObject {{QStringLiteral("prefixes"),
                                QJsonObject {{QStringLiteral("sale"), QStringLiteral("A/")},
                                             {QStringLiteral("payment_in"), QStringLiteral("RCT-")}}}}}})
            .status,
        200);
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("A/1"));
    EXPECT_EQ(call("GET", QStringLiteral("/payments/next-number?type=in"), token)
                  .object()
                  .value(QStringLiteral("number"))
                  .toString(),
              QStringLiteral("RCT-1"));
    EXPECT_EQ(call("GET", QStringLiteral("/invoices/next-number?type=nonsense"), token).status, 400);
}

// A prefix ending in a digit: the next number follows the highest run of digits written right after the
// prefix, whatever its length, and not numbers that merely hold the same digits.
TEST_F(DocumentsTest, ThePrefixEndingInADigitIsFollowedByTheHighestNumberAfterIt)
{
    const QString token = ownerToken();
    ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), token,
                   QJsonObject {{QStringLiteral("settings"),
                                 QJsonObject {{QStringLiteral("prefixes"),
                                               QJsonObject {{QStringLiteral("sale"), QStringLiteral("S2")}}}}}})
                  .status,
              200);
    const auto next = [&] {
        return call("GET", QStringLiteral("/invoices/next-number?type=sale"), token)
            .object()
            .value(QStringLiteral("number"))
            .toString();
    };
    EXPECT_EQ(next(), QStringLiteral("S21"));
    // After the prefix: 7, 9, 40, 50 and 31; "S0299" and "S3100" do not begin with it, "S2x5" goes on in a
    // letter.
    for (const char *number : {"S27", "S2009", "S2040", "S250", "S0299", "S3100", "S2x5",
                               "S200000000000000000031"})
        ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token, bill(QString::fromLatin1(number))).status, 201)
            << number;
    EXPECT_EQ(next(), QStringLiteral("S251"));
    const Answer numbered = call("POST", QStringLiteral("/invoices"), token, bill(QString()));
    ASSERT_EQ(numbered.status, 201);
    EXPECT_EQ(numbered.object().value(QStringLiteral("number")).toString(), QStringLiteral("S251"));
    EXPECT_EQ(next(), QStringLiteral("S252"));
}

TEST_F(DocumentsTest, ANumberAlreadyUsedIsRefusedForTheSameKindOnly)
{
    const QString token = ownerToken();
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-7"))).status, 201);

    const Answer clash = call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("inv-7 ")));
    EXPECT_EQ(clash.status, 409);
    EXPECT_TRUE(clash.errorMessage().contains(QStringLiteral("already used")))
        << qPrintable(clash.errorMessage());
    EXPECT_EQ(clash.errorCode(), QStringLiteral("number_taken"));

    QJsonObject estimate = bill(QStringLiteral("INV-7"));
    estimate.insert(QStringLiteral("type"), QStringLiteral("estimate"));
    EXPECT_EQ(call("POST", QStringLiteral("/invoices"), token, estimate).status, 201);

    // Editing another bill onto the used number is refused too; keeping one's own number is not.
    const QString other = call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-8")))
                              .object()
                              .value(QStringLiteral("id"))
                              .toString();
    EXPECT_EQ(call("PUT", QStringLiteral("/invoices/") + other, token, bill(QStringLiteral("INV-7"))).status,
              409);
    const Answer kept =
        call("PUT", QStringLiteral("/invoices/") + other, token, bill(QStringLiteral("INV-8"), 250));
    ASSERT_EQ(kept.status, 200);
    EXPECT_EQ(kept.object().value(QStringLiteral("total")).toDouble(), 250);
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale"), token).array().size(), 2);
}

// --- Idempotency-Key
// ----------------------------------------------------------------------------------------

TEST_F(DocumentsTest, TheSameIdempotencyKeyAnswersTheFirstDocumentAndMakesNoSecond)
{
    const QString token = ownerToken();
    const Answer first =
        call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-1")), "0123456789abcdef");
    ASSERT_EQ(first.status, 201);
    // A replay of the same bill, even renumbered by a client that did not see the first answer.
    const Answer again =
        call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-2")), "0123456789abcdef");
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(again.object(), first.object());
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale"), token).array().size(), 1);

    // Another key is another bill.
    EXPECT_EQ(
        call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-2")), "fedcba9876543210")
            .status,
        201);
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale"), token).array().size(), 2);
}

TEST_F(DocumentsTest, ARefusedPostIsNotRememberedSoTheRenumberedReplayGoesThrough)
{
    const QString token = ownerToken();
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-5"))).status, 201);

    // The offline queue's replay: refused as already used, then sent with a fresh number under the same key.
    const Answer refused =
        call("POST", QStringLiteral("/invoices"), token, bill(QStringLiteral("INV-5")), "aaaabbbbccccdddd");
    ASSERT_EQ(refused.status, 409);
    const QString fresh = call("GET", QStringLiteral("/invoices/next-number?type=sale"), token)
                              .object()
                              .value(QStringLiteral("number"))
                              .toString();
    EXPECT_EQ(fresh, QStringLiteral("INV-6"));
    const Answer accepted = call("POST", QStringLiteral("/invoices"), token, bill(fresh), "aaaabbbbccccdddd");
    ASSERT_EQ(accepted.status, 201);
    EXPECT_EQ(accepted.object().value(QStringLiteral("number")).toString(), QStringLiteral("INV-6"));
    const Answer replayed = call("POST", QStringLiteral("/invoices"), token, bill(fresh), "aaaabbbbccccdddd");
    EXPECT_EQ(replayed.object().value(QStringLiteral("id")), accepted.object().value(QStringLiteral("id")));
    EXPECT_EQ(call("GET", QStringLiteral("/invoices?type=sale"), token).array().size(), 2);
}

TEST_F(DocumentsTest, IdempotencyKeysBelongToOneFirm)
{
    const QString owner = ownerToken();
    const QString other = registerBusiness(QStringLiteral("other@shop.in"));
    const Answer mine =
        call("POST", QStringLiteral("/invoices"), owner, bill(QStringLiteral("1")), "1111222233334444");
    const Answer theirs =
        call("POST", QStringLiteral("/invoices"), other, bill(QStringLiteral("1")), "1111222233334444");
    ASSERT_EQ(mine.status, 201);
    ASSERT_EQ(theirs.status, 201);
    EXPECT_NE(mine.object().value(QStringLiteral("id")), theirs.object().value(QStringLiteral("id")));
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), other).array().size(), 1);
}

TEST_F(DocumentsTest, IdempotencyKeysBelongToOneLoginOfTheFirm)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    QJsonObject purchase = bill(QStringLiteral("PB-7"), 99999);
    purchase.insert(QStringLiteral("type"), QStringLiteral("purchase"));
    const Answer ownerBill = call("POST", QStringLiteral("/invoices"), owner, purchase, "5555666677778888");
    ASSERT_EQ(ownerBill.status, 201);

    struct Case
    {
        const char *name;
        QString token;
        QString number;
        bool replaysOwnersBill;
    };
    const Case cases[] = {
        // The salesman's key is his own: he gets a bill of his, never the owner's purchase.
        {"the salesman reusing the owner's key", salesman, QStringLiteral("S-1"), false},
        // The owner's retry with another body (a till may renumber) still gets the first answer.
        {"the owner again with another number", owner, QStringLiteral("PB-8"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer =
            call("POST", QStringLiteral("/invoices"), c.token, bill(c.number), "5555666677778888");
        ASSERT_EQ(answer.status, 201);
        EXPECT_EQ(answer.object() == ownerBill.object(), c.replaysOwnersBill);
        EXPECT_EQ(answer.object().value(QStringLiteral("number")).toString(),
                  c.replaysOwnersBill ? QStringLiteral("PB-7") : c.number);
    }
    // The salesman's own retry replays his bill; the firm holds one purchase and one sale.
    const Answer salesmanAgain =
        call("POST", QStringLiteral("/invoices"), salesman, bill(QStringLiteral("S-2")), "5555666677778888");
    EXPECT_EQ(salesmanAgain.object().value(QStringLiteral("number")).toString(), QStringLiteral("S-1"));
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), owner).array().size(), 2);
}

} // namespace
} // namespace orvane::test
