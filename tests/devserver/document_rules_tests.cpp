#include "devserver_fixture.h"
#include "support/test_text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

class DocumentRulesTest : public DevServerTest
{
protected:
    void SetUp() override
    {
        DevServerTest::SetUp();
        token = ownerToken();
        for (const QJsonValue &value : call("GET", s("/items?type=all"), token).array()) {
            if (value[s("name")].toString() == s("Basmati Rice 5 kg"))
                rice = value.toObject();
        }
        for (const QJsonValue &value : call("GET", s("/parties"), token).array()) {
            if (value[s("name")].toString() == s("Patel Wholesale"))
                party = value.toObject();
        }
        ASSERT_FALSE(rice.isEmpty());
        ASSERT_FALSE(party.isEmpty());
    }

    // A document of `type` for Patel Wholesale: `qty` bags of rice at 500 with 5 % GST, `received` paid.
    QJsonObject document(const char *type, double qty, double received = 0)
    {
        return {{s("type"), s(type)},
                {s("partyId"), party[s("id")]},
                {s("roundOff"), false},
                {s("received"), received},
                {s("lines"),
                 QJsonArray {QJsonObject {{s("itemId"), rice[s("id")]},
                                          {s("name"), s("Rice")},
                                          {s("quantity"), qty},
                                          {s("price"), 500},
                                          {s("discountPct"), 0},
                                          {s("gstRate"), 5}}}}};
    }

    double stock()
    {
        return call("GET", s("/items/") + rice[s("id")].toString(), token).object()[s("stockQty")].toDouble();
    }

    double balance()
    {
        return call("GET", s("/parties/") + party[s("id")].toString(), token)
            .object()[s("balance")]
            .toDouble();
    }

    QString token;
    QJsonObject rice;
    QJsonObject party;
};

TEST_F(DocumentRulesTest, EachKindMovesStockAndBalanceItsWayAndAnEditOnlyTheDifference)
{
    const double stock0 = stock();
    const double balance0 = balance();

    struct Row
    {
        const char *type;
        double stockMove; // per bag
        double balanceMove; // per rupee unpaid
    };
    for (const Row &row : {Row {"purchase", 1, -1}, Row {"credit_note", 1, -1}, Row {"debit_note", -1, 1},
                           Row {"sale", -1, 1}, Row {"estimate", 0, 0}}) {
        SCOPED_TRACE(row.type);
        const double stockBefore = stock();
        const double balanceBefore = balance();
        const Answer created = call("POST", s("/invoices"), token, document(row.type, 2, 50));
        ASSERT_EQ(created.status, 201) << qPrintable(created.errorMessage());
        EXPECT_EQ(created.object()[s("total")].toDouble(), 1050);
        const double unpaid = row.balanceMove == 0 ? 0 : 1000;
        EXPECT_DOUBLE_EQ(stock(), stockBefore + 2 * row.stockMove);
        EXPECT_DOUBLE_EQ(balance(), balanceBefore + unpaid * row.balanceMove);

        const QString id = created.object()[s("id")].toString();
        const Answer edited = call("PUT", s("/invoices/") + id, token, document(row.type, 3, 50));
        ASSERT_EQ(edited.status, 200) << qPrintable(edited.errorMessage());
        EXPECT_DOUBLE_EQ(stock(), stockBefore + 3 * row.stockMove);
        EXPECT_DOUBLE_EQ(balance(), balanceBefore + (row.balanceMove == 0 ? 0 : 1525) * row.balanceMove);
    }
    // Deleting every document gives everything back.
    for (const char *type : {"purchase", "credit_note", "debit_note", "sale", "estimate"}) {
        for (const QJsonValue &doc : call("GET", s("/invoices?type=") + s(type), token).array())
            ASSERT_EQ(call("DELETE", s("/invoices/") + doc[s("id")].toString(), token).status, 200);
    }
    EXPECT_DOUBLE_EQ(stock(), stock0);
    EXPECT_DOUBLE_EQ(balance(), balance0);
}

TEST_F(DocumentRulesTest, AnItemsStockValueFollowsTheStockADocumentMoves)
{
    const auto item = [this] {
        return call("GET", s("/items/") + rice[s("id")].toString(), token).object();
    };
    const double price = item()[s("purchasePrice")].toDouble();
    ASSERT_GT(price, 0);
    const double valueBefore = item()[s("stockValue")].toDouble();

    const Answer sold = call("POST", s("/invoices"), token, document("sale", 2));
    ASSERT_EQ(sold.status, 201) << qPrintable(sold.errorMessage());
    const QJsonObject after = item();
    EXPECT_DOUBLE_EQ(after[s("stockValue")].toDouble(), after[s("stockQty")].toDouble() * price);
    EXPECT_DOUBLE_EQ(after[s("stockValue")].toDouble(), valueBefore - 2 * price);
}

TEST_F(DocumentRulesTest, FiguresFollowTheFirmsStateDiscountsAndCharges)
{
    QJsonObject body = document("sale", 4, 0);
    body.insert(s("discountPct"), 10);
    body.insert(s("charges"), QJsonArray {QJsonObject {{s("name"), s("Freight")}, {s("amount"), 100}}});
    body.insert(s("tcsRate"), 1);
    body.insert(s("tdsRate"), 2);
    body.insert(s("roundOff"), true);
    const QJsonObject within = call("POST", s("/invoices"), token, body).object();
    // 2,000 less 10 % = 1,800 taxable, 90 GST, 100 freight, TCS 19.90: 2,009.90 rounded to 2,010.
    EXPECT_EQ(within[s("taxableAmount")].toDouble(), 1800);
    EXPECT_EQ(within[s("cgst")].toDouble(), 45);
    EXPECT_EQ(within[s("sgst")].toDouble(), 45);
    EXPECT_EQ(within[s("igst")].toDouble(), 0);
    EXPECT_EQ(within[s("discountAmount")].toDouble(), 200);
    EXPECT_EQ(within[s("tcsAmount")].toDouble(), 19.9);
    EXPECT_EQ(within[s("tdsAmount")].toDouble(), 36);
    EXPECT_EQ(within[s("total")].toDouble(), 2010);
    EXPECT_EQ(within[s("roundOff")].toDouble(), 0.1);
    EXPECT_EQ(within[s("balance")].toDouble(), 2010 - 36);

    body.insert(s("stateOfSupply"), s("29"));
    const QJsonObject across = call("POST", s("/invoices"), token, body).object();
    EXPECT_EQ(across[s("igst")].toDouble(), 90);
    EXPECT_EQ(across[s("cgst")].toDouble(), 0);
    EXPECT_TRUE(across[s("interState")].toBool());
}

TEST_F(DocumentRulesTest, TheBodyIsCheckedAsSentBeforeItsFiguresAreWorkedOut)
{
    QJsonObject body = document("sale", -3);
    const Answer refused = call("POST", s("/invoices"), token, body);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.errorMessage(), s("lines[0].quantity cannot be negative."));
    EXPECT_EQ(stock(), rice[s("stockQty")].toDouble());
}

// A till bill names no amount received: it is paid at the counter, whole or in parts; a document that
// names its amount keeps it.
TEST_F(DocumentRulesTest, ATillBillIsReceivedInFullWhileADocumentNamingItsAmountKeepsIt)
{
    const auto till = [&](QJsonObject extra) {
        QJsonObject body {{s("type"), s("sale")},
                          {s("isCash"), true},
                          {s("partyName"), s("")},
                          {s("pricesIncludeTax"), true},
                          {s("roundOff"), true},
                          {s("paymentMode"), s("cash")},
                          {s("lines"),
                           QJsonArray {QJsonObject {{s("itemId"), rice[s("id")]},
                                                    {s("name"), s("Rice")},
                                                    {s("quantity"), 2},
                                                    {s("price"), 318.57},
                                                    {s("discountAmount"), 0},
                                                    {s("gstRate"), 5}}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        const Answer answer = call("POST", s("/invoices"), token, body);
        EXPECT_EQ(answer.status, 201) << answer.errorMessage().toStdString();
        return answer.object();
    };
    const QString bankId =
        call("GET", s("/bank-accounts"), token).array().at(0).toObject().value(s("id")).toString();
    const QJsonObject whole = till({});
    EXPECT_DOUBLE_EQ(whole[s("total")].toDouble(), 637);
    EXPECT_DOUBLE_EQ(whole[s("received")].toDouble(), 637);
    EXPECT_DOUBLE_EQ(whole[s("balance")].toDouble(), 0);

    const QJsonObject split =
        till({{s("payments"),
               QJsonArray {
                   QJsonObject {{s("mode"), s("cash")}, {s("amount"), 437}},
                   QJsonObject {{s("mode"), s("upi")}, {s("bankAccountId"), bankId}, {s("amount"), 200}}}}});
    EXPECT_DOUBLE_EQ(split[s("received")].toDouble(), 637);
    EXPECT_DOUBLE_EQ(split[s("balance")].toDouble(), 0);

    // A cash sale from the editor sends what it received.
    const QJsonObject named = till({{s("received"), 100}});
    EXPECT_DOUBLE_EQ(named[s("received")].toDouble(), 100);
    EXPECT_DOUBLE_EQ(named[s("balance")].toDouble(), 537);
    // A credit sale that names nothing owes the whole.
    const QJsonObject credit = till({{s("isCash"), false}});
    EXPECT_DOUBLE_EQ(credit[s("balance")].toDouble(), 637);
}

} // namespace
} // namespace orvane::test
