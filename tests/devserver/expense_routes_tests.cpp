/*
 * Sends requests to the dev server's expense routes and checks the figures, refusals and side
 * effects that come back. The fixture first creates a category and an item, and the tests build
 * request bodies with its helpers, post them, then read other routes to see what the expense
 * changed: category and item totals, cash in hand and the bank account's transactions. Each test
 * starts from its own SetUp, so expected totals count just the expenses that test posts. The last
 * test posts the same lines as an expense and as a sale and compares the two tax splits.
 */
#include "devserver_fixture.h"

namespace orvane::test {
namespace {

using namespace Qt::StringLiterals;

// The demo firm with a category "Fuel", an expense item "Petrol" at 100 and its bank account.
class ExpenseRoutesTest : public DevServerTest
{
protected:
    // Leaves token, category and bank filled for the test body. The ASSERT lines matter here: a
    // fatal failure in SetUp makes GoogleTest skip the body, so no test runs with an empty
    // category id.
    void SetUp() override
    {
        DevServerTest::SetUp();
        token = ownerToken();
        const Answer saved =
            call("POST", u"/expense-categories"_s, token, QJsonObject {{u"name"_s, u"Fuel"_s}});
        ASSERT_EQ(saved.status, 201);
        category = saved.object().value(u"id"_s).toString();
        bank = call("GET", u"/bank-accounts"_s, token).array().first().toObject().value(u"id"_s).toString();
        ASSERT_EQ(call("POST", u"/expense-items"_s, token,
                       QJsonObject {{u"name"_s, u"Petrol"_s}, {u"price"_s, 100}, {u"gstRate"_s, 18}})
                      .status,
                  201);
    }

    // Builds a body paid wholly in cash, with no "payments" key. Tests that split the payment
    // insert that key into the returned object, and paymentMode then stays in the body beside it.
    QJsonObject expense(const QJsonArray &lines, bool withTax = false, bool roundOff = true) const
    {
        return {{u"categoryId"_s, category},
                {u"number"_s, u"1"_s},
                {u"expenseDate"_s, u"2026-12-01"_s},
                {u"roundOff"_s, roundOff},
                {u"pricesIncludeTax"_s, withTax},
                {u"paymentMode"_s, u"cash"_s},
                {u"bankAccountId"_s, QJsonValue::Null},
                {u"lines"_s, lines}};
    }

    static QJsonObject line(const QString &name, double qty, double price,
                            const QJsonValue &rate = QJsonValue::Null)
    {
        QJsonObject o {{u"name"_s, name}, {u"quantity"_s, qty}, {u"price"_s, price}};
        // A null rate leaves the key out altogether instead of sending null, which lets a test
        // check that the stored line has no gstRate either.
        if (!rate.isNull())
            o.insert(u"gstRate"_s, rate);
        return o;
    }

    // Finds a row by name in a listing and returns its total. ADD_FAILURE is used because an
    // ASSERT cannot return from a function that gives a double; the -1 then also misses the totals
    // expected here.
    double totalOf(const QString &path, const QString &name)
    {
        for (const QJsonValue &v : call("GET", path, token).array()) {
            if (v.toObject().value(u"name"_s) == name)
                return v.toObject().value(u"total"_s).toDouble();
        }
        ADD_FAILURE() << "nothing named " << name.toStdString();
        return -1;
    }

    double cash() { return call("GET", u"/cash-in-hand"_s, token).object().value(u"balance"_s).toDouble(); }

    QString token;
    QString category;
    QString bank;
};

TEST_F(ExpenseRoutesTest, StoresTheFiguresTheFormShows)
{
    const Answer withTax =
        call("POST", u"/expenses"_s, token, expense({line(u"Petrol"_s, 1, 100, 18)}, true));
    ASSERT_EQ(withTax.status, 201) << withTax.errorMessage().toStdString();
    const QJsonObject a = withTax.object();
    // The tax inside 100 at 18 % is 100 × 18 / 118 = 15.254; half of it, 7.627, rounds to 7.63.
    // Two halves make 15.26, and the taxable amount is what remains of the 100: 84.74.
    EXPECT_EQ(a.value(u"taxableAmount"_s).toDouble(), 84.74); // 15.25 of GST made two halves of 7.63
    EXPECT_EQ(a.value(u"taxAmount"_s).toDouble(), 15.26);
    EXPECT_EQ(a.value(u"total"_s).toDouble(), 100);
    EXPECT_EQ(a.value(u"categoryName"_s).toString(), u"Fuel"_s);

    const Answer plain =
        call("POST", u"/expenses"_s, token, expense({line(u"Oil"_s, 2, 99.99, 5), line(u"Tea"_s, 1, 0)}));
    ASSERT_EQ(plain.status, 201);
    const QJsonObject b = plain.object();
    // Oil is 2 × 99.99 = 199.98 plus 10 of tax, Tea adds 0, so the lines come to 209.98 and 0.02
    // rounds them up to 210.
    EXPECT_EQ(b.value(u"subtotal"_s).toDouble(), 209.98);
    EXPECT_EQ(b.value(u"roundOff"_s).toDouble(), 0.02);
    EXPECT_EQ(b.value(u"total"_s).toDouble(), 210);
    // 5 % of 199.98 is 9.999; its half, 4.9995, rounds to 5.00, and twice that is 10.
    EXPECT_EQ(b.value(u"lines"_s).toArray().at(0).toObject().value(u"tax"_s).toDouble(), 10);
    EXPECT_FALSE(b.value(u"lines"_s).toArray().at(1).toObject().contains(u"gstRate"_s));

    // The first expense's 100 and the second's 210.
    EXPECT_EQ(totalOf(u"/expense-categories"_s, u"Fuel"_s), 310);
    // The lines carry a name and no item id, so the item's total is found through the name
    // "Petrol".
    EXPECT_EQ(totalOf(u"/expense-items"_s, u"Petrol"_s), 100);
    const Answer listed = call("GET", u"/expenses?categoryId="_s + category, token);
    EXPECT_EQ(listed.array().size(), 2);
}

TEST_F(ExpenseRoutesTest, RefusesBadLinesAndPartsThatMissTheTotal)
{
    struct Case
    {
        const char *name;
        QJsonObject body;
        QString message;
    };
    // 66.67 + 33.34 = 100.01, one paisa above the total, so even the smallest mismatch has to be
    // refused.
    QJsonObject parts = expense({line(u"Petrol"_s, 1, 100)});
    parts.insert(
        u"payments"_s,
        QJsonArray {QJsonObject {{u"mode"_s, u"cash"_s}, {u"amount"_s, 66.67}},
                    QJsonObject {{u"mode"_s, u"upi"_s}, {u"bankAccountId"_s, bank}, {u"amount"_s, 33.34}}});
    QJsonObject noCategory = expense({line(u"Petrol"_s, 1, 100)});
    noCategory.insert(u"categoryId"_s, u"nope"_s);
    // The first case puts the bad line second, which shows that the row number in the message
    // counts from 1 and points at the faulty line, not at the first one.
    const QList<Case> cases {
        {"QuantityZero", expense({line(u"Petrol"_s, 1, 100), line(u"Tea"_s, 0, 10)}),
         u"Row 2: enter a quantity greater than 0."_s},
        {"QuantityNegative", expense({line(u"Tea"_s, -1, 10)}), u"Row 1: enter a quantity greater than 0."_s},
        {"PartsAbove", parts, u"The payment types add up to 100.01, not to the total of 100.00."_s},
        {"UnknownCategory", noCategory, u"Select an expense category."_s},
    };
    for (const Case &c : cases) {
        const Answer refused = call("POST", u"/expenses"_s, token, c.body);
        EXPECT_EQ(refused.status, 422) << c.name;
        EXPECT_EQ(refused.errorMessage(), c.message) << c.name;
    }
    // A refusal must leave nothing behind: after the four refused posts the list is still empty.
    EXPECT_TRUE(call("GET", u"/expenses"_s, token).array().isEmpty());
}

TEST_F(ExpenseRoutesTest, ASplitExpenseMovesCashAndBankAndFollowsEditsAndDeletes)
{
    const double cashBefore = cash();
    // Two at 100 with the tax in the price come to 200, which the parts of 150 in cash and 50 by
    // UPI match exactly.
    QJsonObject body = expense({line(u"Petrol"_s, 2, 100, 18)}, true);
    body.insert(
        u"payments"_s,
        QJsonArray {QJsonObject {{u"mode"_s, u"cash"_s}, {u"amount"_s, 150}},
                    QJsonObject {{u"mode"_s, u"upi"_s}, {u"bankAccountId"_s, bank}, {u"amount"_s, 50}}});
    const Answer saved = call("POST", u"/expenses"_s, token, body);
    ASSERT_EQ(saved.status, 201) << saved.errorMessage().toStdString();
    const QString id = saved.object().value(u"id"_s).toString();
    EXPECT_DOUBLE_EQ(cash(), cashBefore - 150);

    // The flag guards against a loop that finds no matching row and so checks nothing.
    bool listed = false;
    const QJsonArray rows = call("GET", u"/bank-accounts/"_s + bank + u"/transactions"_s, token).array();
    for (const QJsonValue &row : rows) {
        const QJsonObject r = row.toObject();
        if (r.value(u"source"_s) == u"expense"_s && r.value(u"id"_s) == id) {
            listed = true;
            // Money going out is negative in the account's transactions, and the row is named
            // after the expense's category.
            EXPECT_EQ(r.value(u"amount"_s).toDouble(), -50);
            EXPECT_EQ(r.value(u"name"_s).toString(), u"Fuel"_s);
        }
    }
    EXPECT_TRUE(listed);

    // With an empty parts list the expense falls back to its paymentMode, cash, so the edit takes
    // the full 200 from cash and no longer 150.
    body.insert(u"payments"_s, QJsonArray {});
    ASSERT_EQ(call("PUT", u"/expenses/"_s + id, token, body).status, 200);
    EXPECT_DOUBLE_EQ(cash(), cashBefore - 200);
    ASSERT_EQ(call("DELETE", u"/expenses/"_s + id, token).status, 200);
    // The cash balance is derived from doubles, hence EXPECT_DOUBLE_EQ, which allows a few units
    // in the last place.
    EXPECT_DOUBLE_EQ(cash(), cashBefore);
    EXPECT_EQ(totalOf(u"/expense-categories"_s, u"Fuel"_s), 0);
}

TEST_F(ExpenseRoutesTest, ACategoryWithExpensesCannotBeDeleted)
{
    const Answer saved = call("POST", u"/expenses"_s, token, expense({line(u"Petrol"_s, 1, 100)}));
    ASSERT_EQ(saved.status, 201) << saved.errorMessage().toStdString();
    const Answer refused = call("DELETE", u"/expense-categories/"_s + category, token);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.errorMessage(),
              u"This category has an expense. Delete it or move it to another category first."_s);
    EXPECT_EQ(totalOf(u"/expense-categories"_s, u"Fuel"_s), 100); // still there, with its expense

    // Once its expense is gone the category goes too; an unused one goes at once.
    ASSERT_EQ(call("DELETE", u"/expenses/"_s + saved.object().value(u"id"_s).toString(), token).status, 200);
    EXPECT_EQ(call("DELETE", u"/expense-categories/"_s + category, token).status, 200);
    for (const QJsonValue &v : call("GET", u"/expense-categories"_s, token).array())
        EXPECT_NE(v.toObject().value(u"id"_s).toString(), category);
}

TEST_F(ExpenseRoutesTest, WithinTheStateCgstEqualsSgstAsOnASaleOfTheSameLines)
{
    // 18 % on 14.91 with the tax in the price: a sale's GST is 1.14 + 1.14.
    const double prices[] = {14.91, 14.83, 10.11, 33.37, 7.07, 99.99};
    // The split must agree both when the tax is taken out of the price and when it is added to it.
    for (const bool withTax : {true, false}) {
        SCOPED_TRACE(withTax);
        QJsonArray expenseLines;
        QJsonArray saleLines;
        for (const double price : prices) {
            expenseLines.append(line(u"Petrol"_s, 1, price, 18));
            saleLines.append(QJsonObject {
                {u"name"_s, u"Petrol"_s}, {u"quantity"_s, 1}, {u"price"_s, price}, {u"gstRate"_s, 18}});
        }
        // Round-off is off so that the expense's total stays the plain sum, to be compared with a
        // sale that asks for no rounding.
        const Answer bought = call("POST", u"/expenses"_s, token, expense(expenseLines, withTax, false));
        ASSERT_EQ(bought.status, 201) << bought.errorMessage().toStdString();
        const Answer sold = call("POST", u"/invoices"_s, token,
                                 QJsonObject {{u"type"_s, u"sale"_s},
                                              {u"isCash"_s, true},
                                              {u"paymentMode"_s, u"cash"_s},
                                              {u"pricesIncludeTax"_s, withTax},
                                              {u"lines"_s, saleLines}});
        ASSERT_EQ(sold.status, 201) << sold.errorMessage().toStdString();
        const QJsonObject e = bought.object();
        const QJsonObject sale = sold.object();
        for (qsizetype i = 0; i < expenseLines.size(); ++i) {
            SCOPED_TRACE(prices[i]);
            const QJsonObject mine = e[u"lines"_s][i].toObject();
            const QJsonObject theirs = sale[u"lines"_s][i].toObject();
            EXPECT_EQ(mine[u"cgst"_s].toDouble(), theirs[u"cgst"_s].toDouble());
            EXPECT_EQ(mine[u"sgst"_s].toDouble(), theirs[u"sgst"_s].toDouble());
            // The line's tax is the sum of the two rounded halves, not the tax rounded once: 2.28
            // on 14.91, where rounding once gives 2.27.
            EXPECT_DOUBLE_EQ(mine[u"tax"_s].toDouble(), 2 * mine[u"cgst"_s].toDouble());
            EXPECT_EQ(mine[u"amount"_s].toDouble(), theirs[u"amount"_s].toDouble());
        }
        EXPECT_EQ(e[u"cgst"_s].toDouble(), sale[u"cgst"_s].toDouble());
        EXPECT_EQ(e[u"sgst"_s].toDouble(), e[u"cgst"_s].toDouble());
        EXPECT_EQ(e[u"taxableAmount"_s].toDouble(), sale[u"taxableAmount"_s].toDouble());
        EXPECT_EQ(e[u"total"_s].toDouble(), sale[u"total"_s].toDouble());
    }

    // From another state the whole tax is IGST, not made even.
    QJsonObject body = expense({line(u"Petrol"_s, 1, 14.91, 18)}, true);
    body.insert(u"supplierState"_s, u"29"_s);
    const Answer igst = call("POST", u"/expenses"_s, token, body);
    ASSERT_EQ(igst.status, 201) << igst.errorMessage().toStdString();
    // 14.91 × 18 / 118 = 2.274 is rounded once to 2.27, leaving 12.64 taxable; two equal halves
    // would have left 12.63.
    EXPECT_EQ(igst.object()[u"igst"_s].toDouble(), 2.27);
    EXPECT_EQ(igst.object()[u"cgst"_s].toDouble(), 0);
    EXPECT_EQ(igst.object()[u"taxableAmount"_s].toDouble(), 12.64);
}

} // namespace
} // namespace orvane::test
