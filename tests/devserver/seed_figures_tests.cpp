#include "devserver_fixture.h"

#include <QHash>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// The demo as the program starts it: with its documents, print samples and a payment set against them.
class SeedFiguresTest : public DevServerTest
{
protected:
    SeedFiguresTest() { m_fullDemo = true; }

    QJsonArray list(const QString &path)
    {
        const Answer answer = call("GET", path, m_token);
        EXPECT_EQ(answer.status, 200) << path.toStdString();
        return answer.array();
    }

    QString m_token;
};

double num(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toDouble();
}

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// What each party owes is its opening balance, plus what its documents left open when made, less the payments
// it made (more those it was paid); a document's balance counts the payments set against it; an item's stock
// is its opening quantity moved by the documents that name it. Each figure is worked out here from the
// records themselves and compared with what the service shows.
TEST_F(SeedFiguresTest, BalancesAndStockAgreeWithTheSeededDocumentsAndPayments)
{
    m_token = ownerToken();
    const QHash<QString, double> balanceSign {
        {u"sale"_s, 1}, {u"debit_note"_s, 1}, {u"purchase"_s, -1}, {u"credit_note"_s, -1}};
    QHash<QString, double> owed; // party id → what the records say it owes
    QHash<QString, double> stockMoved; // item id → quantity moved by documents
    QHash<QString, double> linkedTo; // document id → rupees of payments set against it
    QHash<QString, QJsonObject> documents;
    int documentsWithParty = 0;
    for (auto it = balanceSign.cbegin(); it != balanceSign.cend(); ++it) {
        for (const QJsonValue &value : list(u"/invoices?type="_s + it.key())) {
            const QJsonObject doc = value.toObject();
            documents.insert(text(doc, "id"), doc);
            if (!text(doc, "partyId").isEmpty())
                ++documentsWithParty;
            owed[text(doc, "partyId")] += it.value()
                * (num(doc, "total") - num(doc, "received") - num(doc, "tdsAmount")
                   - num(doc, "loyaltyAmount"));
            for (const QJsonValue &line : doc.value(u"lines"_s).toArray()) {
                const QString itemId = text(line.toObject(), "itemId");
                if (!itemId.isEmpty())
                    stockMoved[itemId] -= it.value() * num(line.toObject(), "quantity");
            }
        }
    }
    ASSERT_GE(documentsWithParty, 3);
    // A payment by bank, UPI or card names the bank account it went to, as the payment form asks.
    QSet<QString> banks;
    for (const QJsonValue &value : list(u"/bank-accounts"_s))
        banks.insert(text(value.toObject(), "id"));
    const QSet<QString> bankModes {u"bank"_s, u"upi"_s, u"card"_s};
    int allocations = 0;
    for (const QString &type : {u"in"_s, u"out"_s}) {
        for (const QJsonValue &value : list(u"/payments?type="_s + type)) {
            const QJsonObject payment = value.toObject();
            for (const QJsonValue &part : payment.value(u"parts"_s).toArray()) {
                if (bankModes.contains(text(part.toObject(), "mode"))) {
                    EXPECT_TRUE(banks.contains(text(part.toObject(), "bankAccountId")))
                        << "payment " << text(payment, "number").toStdString();
                }
            }
            owed[text(payment, "partyId")] += (type == u"in"_s ? -1 : 1) * num(payment, "baseAmount");
            double linked = 0;
            for (const QJsonValue &a : payment.value(u"allocations"_s).toArray()) {
                const QJsonObject allocation = a.toObject();
                ++allocations;
                linked += num(allocation, "amount");
                ASSERT_TRUE(documents.contains(text(allocation, "invoiceId")))
                    << "payment " << text(payment, "number").toStdString() << " is set against "
                    << text(allocation, "number").toStdString() << ", which does not exist";
                const QJsonObject doc = documents.value(text(allocation, "invoiceId"));
                EXPECT_EQ(text(allocation, "number"), text(doc, "number"));
                const double rate = doc.contains(u"fxTotal"_s) ? num(doc, "exchangeRate") : 1.0;
                linkedTo[text(doc, "id")] += num(allocation, "amount") * rate;
            }
            EXPECT_NEAR(num(payment, "linkedAmount"), linked, 0.005) << text(payment, "number").toStdString();
        }
    }
    ASSERT_GE(allocations, 2);

    for (const QJsonObject &doc : std::as_const(documents)) {
        const double open = num(doc, "total") - num(doc, "received") - num(doc, "tdsAmount")
            - num(doc, "loyaltyAmount") - linkedTo.value(text(doc, "id"));
        EXPECT_NEAR(num(doc, "balance"), open, 0.005) << text(doc, "number").toStdString();
        EXPECT_NEAR(num(doc, "linkedAmount"), linkedTo.value(text(doc, "id")), 0.005)
            << text(doc, "number").toStdString();
    }

    int partiesWithRecords = 0;
    for (const QJsonValue &value : list(u"/parties"_s)) {
        const QJsonObject party = value.toObject();
        const QString id = text(party, "id");
        const std::string name = text(party, "name").toStdString();
        if (owed.contains(id))
            ++partiesWithRecords;
        EXPECT_NEAR(num(party, "balance"), num(party, "openingBalance") + owed.value(id), 0.005) << name;
        // The party's statement ends on the same balance.
        const QJsonArray statement = list(u"/parties/"_s + id + u"/transactions"_s);
        ASSERT_FALSE(statement.isEmpty()) << name;
        EXPECT_NEAR(num(statement.last().toObject(), "balance"), num(party, "balance"), 0.005) << name;
    }
    EXPECT_GE(partiesWithRecords, 1);

    int itemsMoved = 0;
    for (const QJsonValue &value : list(u"/items"_s)) {
        const QJsonObject item = value.toObject();
        if (text(item, "type") != u"product"_s)
            continue; // a service keeps no stock
        if (stockMoved.contains(text(item, "id")))
            ++itemsMoved;
        EXPECT_NEAR(num(item, "stockQty"), num(item, "openingQty") + stockMoved.value(text(item, "id")), 1e-9)
            << text(item, "name").toStdString();
    }
    EXPECT_GE(itemsMoved, 1);
}

// A first run shows the receipt at its usual roll width and an item with its picture.
TEST_F(SeedFiguresTest, TheDemoFirmPrintsOnAnEightyMillimetreRollAndHasAnItemWithAPicture)
{
    m_token = ownerToken();
    const Answer firm = call("GET", u"/firm"_s, m_token);
    EXPECT_EQ(firm.object().value(u"settings"_s).toObject().value(u"thermalWidth"_s).toDouble(), 80);
    QString picture;
    for (const QJsonValue &value : list(u"/items"_s)) {
        if (!text(value.toObject(), "imageFileId").isEmpty())
            picture = text(value.toObject(), "imageFileId");
    }
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(call("GET", u"/files/"_s + picture, m_token).status, 200);

    // The seeded sales list as saved ones do: an unpaid one does not read as paid in cash.
    int unpaid = 0;
    for (const QJsonValue &value : list(u"/invoices?type=sale"_s)) {
        const QJsonObject row = value.toObject();
        EXPECT_TRUE(row.value(u"linkedAmount"_s).isDouble()) << text(row, "number").toStdString();
        if (num(row, "received") == 0 && !row.value(u"isCash"_s).toBool()) {
            ++unpaid;
            EXPECT_EQ(text(row, "paymentLabel"), u"Credit"_s) << text(row, "number").toStdString();
        } else {
            EXPECT_FALSE(text(row, "paymentLabel").isEmpty()) << text(row, "number").toStdString();
        }
    }
    EXPECT_GE(unpaid, 1);
}

} // namespace
} // namespace orvane::test
