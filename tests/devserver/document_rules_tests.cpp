/*
 * Drives the development server over HTTP to pin down how it works out and stores bills, payments
 * and expenses. The fixture logs in as the owner, finds one seeded item and one seeded party, and
 * builds request bodies around them. The tests post or change such bodies, then read the item, the
 * party or a tax return again and compare that with the state before. Much of the checking is
 * therefore by difference, so the reading taken before a request matters as much as the one after
 * it.
 */
#include "devserver_fixture.h"
#include "support/test_text.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

// Holds what the tests share: a token and two records fetched once in SetUp. The two records are
// snapshots, so a test that needs the current stock or balance asks stock() or balance(), which
// send a new request.
class DocumentRulesTest : public DevServerTest
{
protected:
    // The base SetUp has to run before the first request is sent. The records are looked up by
    // name because their ids are known only to the running service.
    void SetUp() override
    {
        DevServerTest::SetUp();
        token = ownerToken();
        // No match leaves `rice` an empty object, which the assertions below turn into a failure.
        for (const QJsonValue &value : call("GET", s("/items?type=all"), token).array()) {
            if (value[s("name")].toString() == s("Basmati Rice 5 kg"))
                rice = value.toObject();
        }
        for (const QJsonValue &value : call("GET", s("/parties"), token).array()) {
            if (value[s("name")].toString() == s("Patel Wholesale"))
                party = value.toObject();
        }
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
        // empty item or party id.
        ASSERT_FALSE(rice.isEmpty());
        ASSERT_FALSE(party.isEmpty());
    }

    // A document of `type` for Patel Wholesale: `qty` bags of rice at 500 with 5 % GST, `received` paid.
    QJsonObject document(const char *type, double qty, double received = 0)
    {
        // Without rounding the total is qty × 500 × 1.05, so 2 bags come to 1,000 + 50 = 1,050.
        // `received` is sent even when it is 0: the amount is then named, which matters because a
        // cash bill that leaves it out counts as paid in full.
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

    // Reads the item anew on each call. Comparing with `rice` instead would show the stock as it
    // was in SetUp.
    double stock()
    {
        return call("GET", s("/items/") + rice[s("id")].toString(), token).object()[s("stockQty")].toDouble();
    }

    // The sign follows the party's debt to the firm: an unpaid sale raises the balance, an unpaid
    // purchase lowers it.
    double balance()
    {
        return call("GET", s("/parties/") + party[s("id")].toString(), token)
            .object()[s("balance")]
            .toDouble();
    }

    QString token;
    // As it was in SetUp, before the test sent anything; its stockQty therefore serves as the
    // starting stock.
    QJsonObject rice;
    QJsonObject party;
};

TEST_F(DocumentRulesTest, EachKindMovesStockAndBalanceItsWayAndAnEditOnlyTheDifference)
{
    // Kept from before the first document, to compare with once they have been deleted again.
    const double stock0 = stock();
    const double balance0 = balance();

    // The moves are signed factors, so one set of expectations serves the five kinds. An estimate
    // has 0 for both and must change nothing.
    struct Row
    {
        const char *type;
        double stockMove; // per bag
        double balanceMove; // per rupee unpaid
    };
    // The two kinds that bring stock in come first. After their edits the stock stands 6 bags
    // above its start, and the debit note and the sale then take 3 each, so it does not fall below
    // the start on the way.
    for (const Row &row : {Row {"purchase", 1, -1}, Row {"credit_note", 1, -1}, Row {"debit_note", -1, 1},
                           Row {"sale", -1, 1}, Row {"estimate", 0, 0}}) {
        SCOPED_TRACE(row.type);
        const double stockBefore = stock();
        const double balanceBefore = balance();
        const Answer created = call("POST", s("/invoices"), token, document(row.type, 2, 50));
        ASSERT_EQ(created.status, 201) << qPrintable(created.errorMessage());
        // 2 × 500 = 1,000 and 5 % GST of 50.
        EXPECT_EQ(created.object()[s("total")].toDouble(), 1050);
        // 1,050 less the 50 received. For a sale the balance rises by 1,000, for a purchase it
        // falls by 1,000.
        const double unpaid = row.balanceMove == 0 ? 0 : 1000;
        EXPECT_DOUBLE_EQ(stock(), stockBefore + 2 * row.stockMove);
        EXPECT_DOUBLE_EQ(balance(), balanceBefore + unpaid * row.balanceMove);

        const QString id = created.object()[s("id")].toString();
        // The edit goes from 2 bags to 3 and is measured from before the document existed. A sale
        // must end at 3 bags less; a service that applied the edit on top of the first save would
        // end at 5 less.
        const Answer edited = call("PUT", s("/invoices/") + id, token, document(row.type, 3, 50));
        ASSERT_EQ(edited.status, 200) << qPrintable(edited.errorMessage());
        EXPECT_DOUBLE_EQ(stock(), stockBefore + 3 * row.stockMove);
        // 3 × 500 × 1.05 = 1,575, less the 50 received, leaves 1,525 unpaid.
        EXPECT_DOUBLE_EQ(balance(), balanceBefore + (row.balanceMove == 0 ? 0 : 1525) * row.balanceMove);
    }
    // Deleting every document gives everything back.
    for (const char *type : {"purchase", "credit_note", "debit_note", "sale", "estimate"}) {
        // The list is fetched once for a kind before its documents are deleted, so the deletions
        // do not disturb the loop.
        for (const QJsonValue &doc : call("GET", s("/invoices?type=") + s(type), token).array())
            ASSERT_EQ(call("DELETE", s("/invoices/") + doc[s("id")].toString(), token).status, 200);
    }
    EXPECT_DOUBLE_EQ(stock(), stock0);
    EXPECT_DOUBLE_EQ(balance(), balance0);
}

// Ties the item's stockValue to its stockQty at the purchase price, and checks that a sale moves
// both together.
TEST_F(DocumentRulesTest, AnItemsStockValueFollowsTheStockADocumentMoves)
{
    // Asks again on each call, so the same lambda gives the item before and after the sale.
    const auto item = [this] {
        return call("GET", s("/items/") + rice[s("id")].toString(), token).object();
    };
    const double price = item()[s("purchasePrice")].toDouble();
    // At a price of 0 both comparisons at the end would hold as 0 = 0 and prove nothing.
    ASSERT_GT(price, 0);
    const double valueBefore = item()[s("stockValue")].toDouble();

    const Answer sold = call("POST", s("/invoices"), token, document("sale", 2));
    ASSERT_EQ(sold.status, 201) << qPrintable(sold.errorMessage());
    // Quantity and value are taken from one answer, so they describe the same moment.
    const QJsonObject after = item();
    EXPECT_DOUBLE_EQ(after[s("stockValue")].toDouble(), after[s("stockQty")].toDouble() * price);
    // The value falls by 2 bags at the purchase price, not at the 500 they were sold for.
    EXPECT_DOUBLE_EQ(after[s("stockValue")].toDouble(), valueBefore - 2 * price);
}

// Works one sale through discount, GST, freight, TCS, TDS and rounding, then sends it again to
// another state to see the same GST move to IGST.
TEST_F(DocumentRulesTest, FiguresFollowTheFirmsStateDiscountsAndCharges)
{
    QJsonObject body = document("sale", 4, 0);
    // This discount is on the whole document. The line keeps its own discountPct of 0, so the 200
    // taken off comes from here alone.
    body.insert(s("discountPct"), 10);
    body.insert(s("charges"), QJsonArray {QJsonObject {{s("name"), s("Freight")}, {s("amount"), 100}}});
    body.insert(s("tcsRate"), 1);
    body.insert(s("tdsRate"), 2);
    body.insert(s("roundOff"), true);
    const QJsonObject within = call("POST", s("/invoices"), token, body).object();
    // 2,000 less 10 % = 1,800 taxable, 90 GST, 100 freight, TCS 19.90: 2,009.90 rounded to 2,010.
    EXPECT_EQ(within[s("taxableAmount")].toDouble(), 1800);
    // 5 % of the discounted 1,800 is 90, split into two halves of 45. The freight bears no GST
    // here.
    EXPECT_EQ(within[s("cgst")].toDouble(), 45);
    EXPECT_EQ(within[s("sgst")].toDouble(), 45);
    EXPECT_EQ(within[s("igst")].toDouble(), 0);
    EXPECT_EQ(within[s("discountAmount")].toDouble(), 200);
    // TCS is 1 % of 1,800 + 90 + 100 = 1,990, so it is reckoned on the amount with tax and
    // charges.
    EXPECT_EQ(within[s("tcsAmount")].toDouble(), 19.9);
    // TDS is 2 % of the taxable 1,800 alone.
    EXPECT_EQ(within[s("tdsAmount")].toDouble(), 36);
    EXPECT_EQ(within[s("total")].toDouble(), 2010);
    // The amount added by rounding, 2,010 − 2,009.90, with its sign.
    EXPECT_EQ(within[s("roundOff")].toDouble(), 0.1);
    // TDS leaves the total as it is and lowers what the party still owes, here to 1,974.
    EXPECT_EQ(within[s("balance")].toDouble(), 2010 - 36);

    // The rest of the body is unchanged, so the difference in the tax heads comes from the state
    // of supply alone.
    body.insert(s("stateOfSupply"), s("29"));
    const QJsonObject across = call("POST", s("/invoices"), token, body).object();
    EXPECT_EQ(across[s("igst")].toDouble(), 90);
    EXPECT_EQ(across[s("cgst")].toDouble(), 0);
    EXPECT_TRUE(across[s("interState")].toBool());
}

// Within the firm's state the GST is CGST and SGST in two equal halves, on every line and in total, also
// where the whole rate would give an odd paisa (14.83 at 18 % is 2.67, which would split 1.34 and 1.33).
TEST_F(DocumentRulesTest, WithinTheStateCgstEqualsSgstOnEveryLineAndInTotal)
{
    const auto line = [](double price, double qty, double rate) {
        return QJsonObject {
            {s("name"), s("Goods")}, {s("quantity"), qty}, {s("price"), price}, {s("gstRate"), rate}};
    };
    // With tax included the taxable value has to be worked back out of the price, a second way for
    // the halves to drift apart. The same relations must hold both ways.
    for (const bool pricesIncludeTax : {false, true}) {
        SCOPED_TRACE(pricesIncludeTax);
        QJsonObject body = document("sale", 1);
        body.insert(s("pricesIncludeTax"), pricesIncludeTax);
        // Inserting under an existing key replaces its value, so the rice line from document() is
        // gone.
        body.insert(s("lines"),
                    QJsonArray {line(14.83, 1, 18), line(10.11, 1, 5), line(100, 1, 18), line(33.37, 3, 12),
                                line(7.07, 7, 28)});
        const Answer saved = call("POST", s("/invoices"), token, body);
        ASSERT_EQ(saved.status, 201) << saved.errorMessage().toStdString();
        const QJsonObject doc = saved.object();
        // Across states CGST and SGST would both be 0 and the equality below would hold without
        // testing anything.
        ASSERT_FALSE(doc[s("interState")].toBool());
        double lineAmounts = 0;
        for (const QJsonValue &value : doc[s("lines")].toArray()) {
            const QJsonObject stored = value.toObject();
            EXPECT_EQ(stored[s("cgst")].toDouble(), stored[s("sgst")].toDouble())
                << stored[s("price")].toDouble();
            // Rules out two equal zeros on a line that carries a rate.
            EXPECT_GT(stored[s("cgst")].toDouble(), 0);
            // The line's amount must be made of the rounded halves themselves: 14.83 with 1.33
            // twice comes to 17.49, whereas 2.67 of tax would make it 17.50.
            EXPECT_NEAR(stored[s("taxableValue")].toDouble() + 2 * stored[s("cgst")].toDouble(),
                        stored[s("amount")].toDouble(), 0.001);
            lineAmounts += stored[s("amount")].toDouble();
        }
        EXPECT_EQ(doc[s("cgst")].toDouble(), doc[s("sgst")].toDouble());
        EXPECT_NEAR(doc[s("taxableAmount")].toDouble() + doc[s("cgst")].toDouble()
                        + doc[s("sgst")].toDouble(),
                    doc[s("total")].toDouble(), 0.001);
        // This holds because document() turns roundOff off; rounding the bill would put a
        // difference between the lines and the total.
        EXPECT_NEAR(lineAmounts, doc[s("total")].toDouble(), 0.001);
    }
}

// Money is kept only in a mode of the mode table, matched in any case: "bitcoin" and "UPI" without the bank
// account it goes into were stored as cash. Quantities are at least a thousandth; the receipt roll is one
// of the widths the settings offer.
TEST_F(DocumentRulesTest, PaymentModesComeFromTheModeTableQuantitiesAndRollWidthsFromTheirChoices)
{
    // The UPI and card rows that are to be saved need a real account to name.
    const QString bank = call("GET", s("/bank-accounts"), token).array().at(0)[s("id")].toString();
    ASSERT_FALSE(bank.isEmpty());
    // A sale of 525 with 100 received, changed by `extra`: a key already in the body is replaced,
    // a new one added. The split rows use parts of 60 and 40 so that they add up to those 100.
    const auto sale = [&](QJsonObject extra) {
        QJsonObject body = document("sale", 1, 100);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        return body;
    };
    const auto receipt = [&](QJsonObject extra) {
        QJsonObject body {{s("type"), s("in")}, {s("partyId"), party[s("id")]}, {s("amount"), 40}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        return body;
    };
    const Answer category =
        call("POST", s("/expense-categories"), token, QJsonObject {{s("name"), s("Fuel")}});
    // Carries an unknown mode for the table below. It is copied later with a valid mode to test
    // the quantity by itself.
    const QJsonObject expense {
        {s("categoryId"), idOf(category)},
        {s("paymentMode"), s("Bitcoin")},
        {s("lines"),
         QJsonArray {QJsonObject {{s("name"), s("Petrol")}, {s("quantity"), 1}, {s("price"), 90}}}}};
    // Refused rows carry 400 and no stored mode. Saved rows give the mode as it must be stored, in
    // lower case however it was typed.
    const struct
    {
        const char *name;
        const char *path;
        QJsonObject body;
        int status;
        const char *storedMode; // of the stored record's first mode, when saved
    } cases[] = {
        {"a sale in bitcoin", "/invoices", sale({{s("paymentMode"), s("bitcoin")}}), 400, nullptr},
        {"a sale in UPI without its account", "/invoices", sale({{s("paymentMode"), s("UPI")}}), 400,
         nullptr},
        {"a sale split with an unknown part", "/invoices",
         sale({{s("payments"),
                QJsonArray {QJsonObject {{s("mode"), s("cash")}, {s("amount"), 60}},
                            QJsonObject {{s("mode"), s("barter")}, {s("amount"), 40}}}}}),
         400, nullptr},
        {"a receipt in bitcoin", "/payments", receipt({{s("paymentMode"), s("bitcoin")}}), 400, nullptr},
        {"an expense in bitcoin", "/expenses", expense, 400, nullptr},
        {"a sale in UPI into an account", "/invoices",
         sale({{s("paymentMode"), s("UPI")}, {s("bankAccountId"), bank}}), 201, "upi"},
        {"a receipt by Cheque", "/payments", receipt({{s("paymentMode"), s("Cheque")}}), 201, "cheque"},
        {"a sale split in Card and CASH", "/invoices",
         sale({{s("payments"),
                QJsonArray {
                    QJsonObject {{s("mode"), s("Card")}, {s("bankAccountId"), bank}, {s("amount"), 60}},
                    QJsonObject {{s("mode"), s("CASH")}, {s("amount"), 40}}}}}),
         201, "card"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The count is compared as well as the status, so a refusal that still left a record
        // behind would be noticed.
        const qsizetype before = call("GET", s(c.path), token).array().size();
        const Answer answer = call("POST", s(c.path), token, c.body);
        EXPECT_EQ(answer.status, c.status) << answer.errorMessage().toStdString();
        EXPECT_EQ(call("GET", s(c.path), token).array().size(), before + (c.status == 201 ? 1 : 0));
        if (c.storedMode) {
            const QJsonObject stored = answer.object();
            const QJsonArray parts = stored[s("payments")].toArray();
            // A split bill keeps its modes in `payments`, a plain one in `paymentMode`. The first
            // part stands for the split, here "Card" stored as "card".
            EXPECT_EQ(parts.isEmpty() ? stored[s("paymentMode")].toString() : parts[0][s("mode")].toString(),
                      s(c.storedMode));
            if (!parts.isEmpty()) {
                // The second part was sent as "CASH", so the matching applies beyond the first
                // part.
                EXPECT_EQ(parts[1][s("mode")].toString(), s("cash"));
            }
        }
    }

    // Quantities: a thousandth is the least.
    for (const double qty : {0.0004, 0.0009}) {
        const Answer tiny = call("POST", s("/invoices"), token, document("sale", qty));
        EXPECT_EQ(tiny.status, 400) << qty;
        EXPECT_EQ(tiny.errorMessage(), s("Row 1: enter a quantity of at least 0.001.")) << qty;
    }
    // The bound itself is allowed.
    EXPECT_EQ(call("POST", s("/invoices"), token, document("sale", 0.001)).status, 201);
    // The mode is made valid first, so the quantity is the one thing left to refuse.
    QJsonObject tinyExpense = expense;
    tinyExpense.insert(s("paymentMode"), s("cash"));
    tinyExpense.insert(
        s("lines"),
        QJsonArray {QJsonObject {{s("name"), s("Petrol")}, {s("quantity"), 0.0002}, {s("price"), 90}}});
    EXPECT_EQ(call("POST", s("/expenses"), token, tinyExpense).errorMessage(),
              s("Row 1: enter a quantity of at least 0.001."));

    // The roll width: 58 or 80 millimetres.
    const auto width = [&](const QJsonValue &value) {
        return call("PATCH", s("/firm"), token,
                    QJsonObject {{s("settings"), QJsonObject {{s("thermalWidth"), value}}}})
            .status;
    };
    EXPECT_EQ(width(72), 400);
    // 80 is a width on offer, but as text it is refused: the setting takes a number.
    EXPECT_EQ(width(s("80")), 400);
    EXPECT_EQ(width(58), 200);
    // Reads the firm back, to see that the accepted width was stored.
    EXPECT_EQ(call("GET", s("/firm"), token).object()[s("settings")][s("thermalWidth")].toDouble(), 58);
}

// A negative quantity is met by two rules, and this test fixes which of them answers.
TEST_F(DocumentRulesTest, TheBodyIsCheckedAsSentBeforeItsFiguresAreWorkedOut)
{
    QJsonObject body = document("sale", -3);
    const Answer refused = call("POST", s("/invoices"), token, body);
    EXPECT_EQ(refused.status, 400);
    // The message names the field by its place in the body. The rule on the least quantity would
    // have said "Row 1: enter a quantity of at least 0.001.", so the check of the raw body comes
    // first.
    EXPECT_EQ(refused.errorMessage(), s("lines[0].quantity cannot be negative."));
    // Nothing was saved before this request, so the SetUp snapshot is the stock to expect.
    EXPECT_EQ(stock(), rice[s("stockQty")].toDouble());
}

// A till bill names no amount received: it is paid at the counter, whole or in parts; a document that
// names its amount keeps it.
TEST_F(DocumentRulesTest, ATillBillIsReceivedInFullWhileADocumentNamingItsAmountKeepsIt)
{
    // Builds its own body because document() would name `received`, whose absence is the point
    // here. `extra` replaces or adds keys, so a case can name an amount or turn isCash off.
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
    // 2 × 318.57 = 637.14 with the tax already inside, rounded to 637.
    EXPECT_DOUBLE_EQ(whole[s("total")].toDouble(), 637);
    EXPECT_DOUBLE_EQ(whole[s("received")].toDouble(), 637);
    EXPECT_DOUBLE_EQ(whole[s("balance")].toDouble(), 0);

    // The parts are 437 + 200 = 637, the rounded total; `received` is still left out.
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
    // 637 less the 100 named. Being a cash bill does not override an amount that was sent.
    EXPECT_DOUBLE_EQ(named[s("balance")].toDouble(), 537);
    // A credit sale that names nothing owes the whole.
    const QJsonObject credit = till({{s("isCash"), false}});
    EXPECT_DOUBLE_EQ(credit[s("balance")].toDouble(), 637);
}


// The financial year of today as the annual return names it ("2026-27").
QString thisFinancialYear()
{
    const QDate today = QDate::currentDate();
    // The year runs from April to March: in February 2027 it began in 2026, in April 2027 it
    // begins in 2027.
    const int start = today.month() >= 4 ? today.year() : today.year() - 1;
    // The second half is the last two digits of the following year, padded to two places, so a
    // year starting in 2099 reads "2099-00".
    return QString::number(start) + QLatin1Char('-') + QString::number((start + 1) % 100).rightJustified(2, u'0');
}

TEST_F(DocumentRulesTest, FiguresComeFromTheLinesSoTheAnnualReturnAddsOnlyTaxTheServiceWorkedOut)
{
    // The documents in this test send no date, so the return is asked for today's financial year.
    // It is read before and after, which keeps other bills in the return out of the comparison.
    const auto b2c = [&] {
        return call("GET", s("/tax-statements/gstr9?year=") + thisFinancialYear(), token)
            .object()[s("json")][s("table4")][s("b2c")]
            .toObject();
    };
    const QJsonObject before = b2c();
    const double balance0 = balance();

    // 2 bags at 500 with 5 % GST inside the firm's state: 25 CGST and 25 SGST, whatever the body claims.
    QJsonObject claimed = document("sale", 2);
    // False tax figures sent with proper lines. They must reach neither the stored document nor
    // the return.
    claimed.insert(s("taxAmount"), 99999);
    claimed.insert(s("cgst"), 99999);
    const Answer sold = call("POST", s("/invoices"), token, claimed);
    ASSERT_EQ(sold.status, 201) << qPrintable(sold.errorMessage());
    EXPECT_EQ(sold.object()[s("cgst")].toDouble(), 25);

    // A document without lines comes to its charges alone, whoever sends it.
    struct Lineless
    {
        const char *what;
        QString token;
        QJsonValue partyId;
        QJsonArray charges;
        double total;
    };
    // One row is sent by a salesman without a party, the other by the owner with a party and a
    // charge of 80. Both also claim a total of 100, so an expected 0 or 80 cannot be mistaken for
    // the figure sent.
    for (const Lineless &row :
         {Lineless {"a salesman's bare sale", salesmanToken(), QString(), {}, 0},
          Lineless {"charges only", token, party[s("id")],
                    QJsonArray {QJsonObject {{s("name"), s("Freight")}, {s("amount"), 80}}}, 80}}) {
        SCOPED_TRACE(row.what);
        const Answer bare = call("POST", s("/invoices"), row.token,
                                 QJsonObject {{s("type"), s("sale")},
                                              {s("partyId"), row.partyId},
                                              {s("total"), 100},
                                              {s("subtotal"), 100},
                                              {s("taxableAmount"), 100},
                                              {s("cgst"), 99999},
                                              {s("igst"), 5},
                                              {s("taxAmount"), 99999},
                                              {s("charges"), row.charges}});
        ASSERT_EQ(bare.status, 201) << qPrintable(bare.errorMessage());
        for (const char *key : {"cgst", "sgst", "igst", "cess", "taxableAmount"})
            EXPECT_EQ(bare.object()[s(key)].toDouble(), 0) << key;
        EXPECT_EQ(bare.object()[s("total")].toDouble(), row.total);
        // Nothing is received on either document, so the balance equals the total worked out.
        EXPECT_EQ(bare.object()[s("balance")].toDouble(), row.total);
    }
    // The rice sale adds 1,050 and the charges 80. The salesman's sale names no party and leaves
    // this balance alone.
    EXPECT_EQ(balance(), balance0 + 1050 + 80);

    const QJsonObject after = b2c();
    // Just the rice sale's 1,000 reaches the taxable value; the 80 of charges on the document
    // without lines does not.
    EXPECT_EQ(after[s("txval")].toDouble(), before[s("txval")].toDouble() + 1000);
    EXPECT_EQ(after[s("camt")].toDouble(), before[s("camt")].toDouble() + 25);
    EXPECT_EQ(after[s("samt")].toDouble(), before[s("samt")].toDouble() + 25);
    EXPECT_EQ(after[s("iamt")].toDouble(), before[s("iamt")].toDouble());
    EXPECT_EQ(after[s("tax")].toDouble(), before[s("tax")].toDouble() + 50);
}

TEST_F(DocumentRulesTest, PointsRedeemedAreBoundedByThePartysPointsAndTheBill)
{
    // A point is worth 1 and one is earned for 100 billed, which keeps points and money easy to
    // compare.
    ASSERT_EQ(call("PATCH", s("/firm"), token,
                   QJsonObject {{s("settings"), QJsonObject {{s("loyaltyEnabled"), true},
                                                             {s("loyaltyPointValue"), 1},
                                                             {s("loyaltyEarnPer"), 100}}}})
                  .status,
              200);
    const Answer member = call("POST", s("/parties"), token,
                               QJsonObject {{s("name"), s("Loyal Customer")}, {s("loyaltyOpening"), 50}});
    ASSERT_EQ(member.status, 201) << qPrintable(member.errorMessage());
    const QString memberId = idOf(member);
    const auto points = [&] {
        return call("GET", s("/parties/") + memberId, token).object()[s("loyaltyPoints")].toDouble();
    };
    // Replaces the usual party with the new member, so the points are counted for a customer with
    // no other bills.
    const auto bill = [&](double bags, double redeem) {
        QJsonObject body = document("sale", bags);
        body.insert(s("partyId"), memberId);
        body.insert(s("loyaltyRedeem"), redeem);
        return body;
    };

    // 1,050 for 2 bags.
    Answer answer = call("POST", s("/invoices"), token, bill(2, 1000000));
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.errorMessage(), s("The customer has only 50 loyalty points."));
    EXPECT_EQ(points(), 50);

    const Answer redeemed = call("POST", s("/invoices"), token, bill(2, 50));
    ASSERT_EQ(redeemed.status, 201) << qPrintable(redeemed.errorMessage());
    EXPECT_EQ(redeemed.object()[s("loyaltyAmount")].toDouble(), 50);
    // 1,050 less 50 points at 1 each.
    EXPECT_EQ(redeemed.object()[s("balance")].toDouble(), 1000);
    EXPECT_EQ(points(), 10) << "50 redeemed, 10 earned on the 1,000 left";

    // Editing the bill may redeem again what it took, no more.
    const QString path = s("/invoices/") + idOf(redeemed);
    // The member holds 10 points, and those were earned by this very bill. Undoing the bill takes
    // them back and returns the 50 redeemed: 10 − 10 + 50 = 50, so 51 is one too many.
    EXPECT_EQ(call("PUT", path, token, bill(2, 51)).errorMessage(), s("The customer has only 50 loyalty points."));
    EXPECT_EQ(call("PUT", path, token, bill(2, 50)).status, 200);
    // Saving the same redemption again ends at the same 10, so the edit neither redeems nor earns
    // twice.
    EXPECT_EQ(points(), 10);

    // A bag at a cent's worth: 5.25, less than the 10 points offered.
    answer = call("POST", s("/invoices"), token, bill(0.01, 10));
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.errorMessage(), s("The points redeemed are worth more than the bill."));
    EXPECT_EQ(points(), 10);
}

// Tries three sources that may not be converted, then converts an estimate once and checks that a
// second conversion is refused.
TEST_F(DocumentRulesTest, AConversionNamesAnUnconvertedDocumentThatMayBecomeTheNewKind)
{
    const Answer estimate = call("POST", s("/invoices"), token, document("estimate", 1));
    const Answer sale = call("POST", s("/invoices"), token, document("sale", 1));
    ASSERT_EQ(estimate.status, 201);
    ASSERT_EQ(sale.status, 201);
    // `sourceId` goes in as fromDocumentId, the field that makes a new document a conversion of an
    // earlier one.
    const auto from = [&](const char *type, const QString &sourceId) {
        QJsonObject body = document(type, 1);
        body.insert(s("fromDocumentId"), sourceId);
        return body;
    };
    struct Refused
    {
        const char *what;
        QJsonObject body;
    };
    for (const Refused &row : {Refused {"a document of no company", from("sale", s("no-such-id"))},
                               Refused {"a sale, which is never converted", from("sale", idOf(sale))},
                               Refused {"an estimate into a purchase", from("purchase", idOf(estimate))}}) {
        const Answer answer = call("POST", s("/invoices"), token, row.body);
        EXPECT_EQ(answer.status, 400) << row.what;
    }
    // The refused attempts must leave their sources untouched: the sale has no status and the
    // estimate is still open.
    EXPECT_EQ(call("GET", s("/invoices/") + idOf(sale), token).object()[s("status")].toString(), QString());
    EXPECT_EQ(call("GET", s("/invoices/") + idOf(estimate), token).object()[s("status")].toString(), s("open"));

    const Answer converted = call("POST", s("/invoices"), token, from("sale", idOf(estimate)));
    ASSERT_EQ(converted.status, 201) << qPrintable(converted.errorMessage());
    const QJsonObject source = call("GET", s("/invoices/") + idOf(estimate), token).object();
    EXPECT_EQ(source[s("status")].toString(), s("converted"));
    // The link goes from the source to the new document, so the estimate can tell what it became.
    EXPECT_EQ(source[s("convertedInvoiceId")].toString(), idOf(converted));
    // Asks for another kind than the first time: it is the earlier conversion that blocks the
    // estimate, whichever kind is wanted.
    const Answer again = call("POST", s("/invoices"), token, from("sale_order", idOf(estimate)));
    EXPECT_EQ(again.status, 400);
    // The link still names the first document and was not overwritten by the refused attempt.
    EXPECT_EQ(call("GET", s("/invoices/") + idOf(estimate), token).object()[s("convertedInvoiceId")].toString(),
              idOf(converted));
}

TEST_F(DocumentRulesTest, TheEinvoiceStateIsTheServicesOwnWhateverTheBodySays)
{
    QJsonObject body = document("sale", 1);
    body.insert(s("einvoiceStatus"), s("generated"));
    body.insert(s("irn"), s("forged-irn"));
    body.insert(s("ackNo"), s("123"));
    const Answer created = call("POST", s("/invoices"), token, body);
    ASSERT_EQ(created.status, 201) << qPrintable(created.errorMessage());
    const QString path = s("/invoices/") + idOf(created);
    // The same claims are sent in an edit, since creating and editing could each let them through.
    ASSERT_EQ(call("PUT", path, token, body).status, 200);
    const QJsonObject stored = call("GET", path, token).object();
    // The service may set a state of its own here, so the test rules out the claimed one and does
    // not fix another.
    EXPECT_NE(stored[s("einvoiceStatus")].toString(), s("generated"));
    // The keys must be absent from the record, not merely empty.
    for (const char *key : {"irn", "ackNo"})
        EXPECT_FALSE(stored.contains(s(key))) << key;
}

} // namespace
} // namespace orvane::test
