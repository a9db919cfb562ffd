/*
 * Checks the expense form's state and the holder that changes it, in layers. The figures, totals
 * and first reported issue are worked out from plain ExpenseFormState values, and bodyOf turns
 * such a state into JSON, all without a service. The later tests open an ExpenseFormCubit over
 * ExpensesBackend, which answers its requests with prepared replies. Those replies have to be set
 * before open(), because open() runs the load and the tests read the state straight after it.
 * Changes then go through the holder's methods, and results are read from state() or from the
 * requests the service recorded.
 */
#include "expenses_backend.h"
#include "features/expenses/expense_form_cubit.h"
#include "support/run_task.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

using namespace Qt::StringLiterals;
using test::ExpensesBackend;
using test::FakeAnswer;

// Quantity and price are the texts as typed, so a case can hold "1,000" or "abc". The closing 0 is
// a count that picking an item raises: the picking test below finds 1 there after one
// itemDefSelected and 2 after the next.
ExpenseLineDraft line(int id, QString name, QString qty, QString price, std::optional<double> rate = {})
{
    return ExpenseLineDraft {id, std::move(name), std::move(qty), std::move(price), rate, 0};
}

// ---- the arithmetic ----

struct LineCase
{
    // Becomes the test's name through the lambda that ends the instantiation, so it must be unique
    // within the suite and hold no spaces or punctuation.
    const char *name;
    QString qty;
    QString price;
    // No value means the line has no rate, which is kept apart from a rate of 0. Both give no tax.
    std::optional<double> rate;
    bool withTax;
    // Listed as quantity times price, value before tax, tax, and value with tax. For 2 × 99.99 at
    // 5% that is 199.98, 199.98, 10.00 and 209.98.
    ExpenseLineFigures expected;
};

class LineFigures : public testing::TestWithParam<LineCase>
{ };

TEST_P(LineFigures, FromTheTypedTexts)
{
    const LineCase &c = GetParam();
    ExpenseFormState s;
    s.pricesIncludeTax = c.withTax;
    const ExpenseLineDraft l = line(1, u"x"_s, c.qty, c.price, c.rate);
    EXPECT_EQ(s.figuresOf(l), c.expected);
    // amountOf is a second way to the same number, so it is held to the figure figuresOf gives.
    EXPECT_EQ(s.amountOf(l), c.expected.amount);
}

// WithTax takes the tax out of the price: 100 × 18 / 118 is 15.254, each half rounds to 7.63, and
// 84.74 is what 15.26 leaves. WithoutTax adds it: 5% of 199.98 is 9.999, two halves of 5.00. The
// half-paisa cases depend on doubles: 1.005 × 100 comes out just under 100.5 and rounds down to
// 1.00, while 2.675 × 100 comes out as exactly 267.5 and rounds up to 2.68. Text that is empty or
// no number counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineFigures,
    // Within the firm's state the GST is two equal halves of whole paise, as on a sale: 15.25 becomes
    // 2 × 7.63.
    testing::Values(LineCase {"WithTax", u"1"_s, u"100"_s, 18, true, {100, 84.74, 15.26, 100}},
                    LineCase {"WithoutTax", u"2"_s, u"99.99"_s, 5, false, {199.98, 199.98, 10.00, 209.98}},
                    LineCase {"HalfPaisaDownInBinary", u"1"_s, u"1.005"_s, {}, false, {1.0, 1.0, 0, 1.0}},
                    LineCase {"HalfPaisaUp", u"1"_s, u"2.675"_s, {}, false, {2.68, 2.68, 0, 2.68}},
                    LineCase {"ThousandsSeparator", u"1,000"_s, u"2"_s, 0, false, {2000, 2000, 0, 2000}},
                    LineCase {"NothingTyped", u""_s, u"abc"_s, 18, false, {0, 0, 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

struct TotalsCase
{
    const char *name;
    QList<ExpenseLineDraft> lines;
    bool roundOff;
    // Listed as the sum before rounding off, the total, the round-off, the sum before tax, and the
    // tax.
    ExpenseTotals expected;
    double qty;
};

class Totals : public testing::TestWithParam<TotalsCase>
{ };

TEST_P(Totals, OverTheLines)
{
    const TotalsCase &c = GetParam();
    ExpenseFormState s;
    s.lines = c.lines;
    s.roundOff = c.roundOff;
    EXPECT_EQ(s.totals(), c.expected);
    EXPECT_DOUBLE_EQ(s.totalQty(), c.qty);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Totals,
    testing::Values(
        TotalsCase {
            "RoundedOff", {line(1, u"a"_s, u"2"_s, u"99.99"_s, 5)}, true, {209.98, 210, 0.02, 199.98, 10}, 2},
        TotalsCase {"NotRoundedOff",
                    {line(1, u"a"_s, u"2"_s, u"99.99"_s, 5)},
                    false,
                    {209.98, 209.98, 0, 199.98, 10},
                    2},
        TotalsCase {"HalfRupeeGoesUp",
                    {line(1, u"a"_s, u"1"_s, u"2.5"_s), line(2, u""_s, u""_s, u""_s)},
                    true,
                    {2.5, 3, 0.5, 2.5, 0},
                    1},
        TotalsCase {"TwoLinesAndABlank",
                    {line(1, u"a"_s, u"1.5"_s, u"10"_s, 18), line(2, u""_s, u""_s, u""_s),
                     line(3, u"b"_s, u"2"_s, u"0.33"_s)},
                    false,
                    {18.36, 18.36, 0, 15.66, 2.7},
                    3.5}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the checks, in their order ----

struct IssueCase
{
    const char *name;
    // Spoils a form that saveable() has made, so each case states just what differs from a form
    // that passes.
    std::function<void(ExpenseFormState &)> given;
    // No value means that the form may be saved.
    std::optional<FormIssue> expected;
};

class FirstIssue : public testing::TestWithParam<IssueCase>
{ };

// A category, one good line of 100 and cash: saveable.
ExpenseFormState saveable()
{
    ExpenseFormState s;
    s.categoryId = u"c1"_s;
    s.lines = {line(1, u"Tea"_s, u"1"_s, u"100"_s)};
    BankAccount bank;
    bank.id = u"b1"_s;
    bank.name = u"HDFC"_s;
    // The account is listed but not chosen. Parts can name b1, while switching the main payment
    // type to bank still lacks an account and is reported.
    s.bankAccounts = {bank};
    return s;
}

TEST_P(FirstIssue, IsReported)
{
    // A fresh form for each case, so that one case's change cannot reach the next.
    ExpenseFormState s = saveable();
    GetParam().given(s);
    EXPECT_EQ(s.firstIssue(), GetParam().expected);
}

// Shared by two cases: a part with no amount and a part whose amount rounds to nothing are
// reported in the same words.
const QString kPartsMessage = u"Enter the amount of each payment type, or remove the empty one."_s;

// An issue's key names the place to frame and its message is for the user. For a line the two
// count differently: the key holds the line's id and the message its position with blank rows
// included, so the third row with id 7 gives "row:7" and "Row 3". A price of 0 passes, but an
// empty price does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstIssue,
    testing::Values(
        IssueCase {"Saveable", [](ExpenseFormState &) {}, std::nullopt},
        IssueCase {"NoCategoryBeforeAnythingElse",
                   [](ExpenseFormState &s) {
                       // Both the category and the lines are missing here, so the expected answer
                       // shows that the category is checked before the items.
                       s.categoryId.reset();
                       s.lines.clear();
                   },
                   FormIssue {u"category"_s, u"Select an expense category."_s}},
        IssueCase {"OnlyBlankLines",
                   [](ExpenseFormState &s) {
                       // A name of one space still leaves the line blank, so these two lines count
                       // as no item.
                       s.lines = {line(1, u" "_s, u""_s, u""_s), line(2, {}, {}, {})};
                   },
                   FormIssue {u"items"_s, u"Add at least one item."_s}},
        IssueCase {
            "RowNumberCountsBlankRows",
            [](ExpenseFormState &s) { s.lines << line(2, {}, {}, {}) << line(7, u"Fuel"_s, u"0"_s, u"5"_s); },
            FormIssue {u"row:7"_s, u"Row 3: enter a quantity greater than 0."_s}},
        IssueCase {"NameMissing", [](ExpenseFormState &s) { s.lines = {line(4, {}, u"1"_s, u"5"_s)}; },
                   FormIssue {u"row:4"_s, u"Row 1: enter the item name."_s}},
        IssueCase {"NegativeQuantity", [](ExpenseFormState &s) { s.lines[0].qty = u"-1"_s; },
                   FormIssue {u"row:1"_s, u"Row 1: enter a quantity greater than 0."_s}},
        IssueCase {"EmptyPrice", [](ExpenseFormState &s) { s.lines[0].price = u""_s; },
                   FormIssue {u"row:1"_s, u"Row 1: enter a valid price."_s}},
        IssueCase {"ZeroPricePasses", [](ExpenseFormState &s) { s.lines[0].price = u"0"_s; }, std::nullopt},
        IssueCase {"EmptyPart",
                   [](ExpenseFormState &s) {
                       s.extraParts = {PartDraft {9, u"cash"_s, {}, u""_s}};
                   },
                   FormIssue {u"payments"_s, kPartsMessage}},
        IssueCase {"PartOfLessThanHalfAPaisa",
                   [](ExpenseFormState &s) {
                       // 0.004 is 0.00 in whole paise, so this part is treated like one left
                       // empty.
                       s.extraParts = {PartDraft {9, u"cheque"_s, {}, u"0.004"_s}};
                   },
                   FormIssue {u"payments"_s, kPartsMessage}},
        IssueCase {"PartWithoutItsBank",
                   [](ExpenseFormState &s) {
                       s.extraParts = {PartDraft {9, u"upi"_s, {}, u"10"_s}};
                   },
                   FormIssue {u"payments"_s, u"Select the bank account."_s}},
        IssueCase {
            "PartsEqualToTheTotal",
            [](ExpenseFormState &s) {
                // 60 + 40 is the whole 100, which would leave nothing for the main payment type.
                s.extraParts = {PartDraft {9, u"upi"_s, u"b1"_s, u"60"_s},
                                PartDraft {10, u"cheque"_s, {}, u"40"_s}};
            },
            FormIssue {u"payments"_s,
                       u"The other payment types add up to the whole amount; remove one or lower them."_s}},
        IssueCase {"MainModeWithoutBank", [](ExpenseFormState &s) { s.paymentMode = u"bank"_s; },
                   FormIssue {u"payments"_s, u"Select the bank account."_s}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the request body ----

TEST(ExpenseBody, CarriesNoFiguresButTheMainPart)
{
    ExpenseFormState s = saveable();
    s.number = u" 12 "_s;
    s.date = u"2026-12-01"_s;
    // Each line shows a different rule: the first name is trimmed and its rate sent, the blank
    // second line is left out, and the third loses its thousands separator and, having no rate,
    // sends no gstRate key.
    s.lines = {line(1, u" Petrol "_s, u"2"_s, u"100"_s, 18), line(2, {}, {}, {}),
               line(3, u"Tea"_s, u"1,000"_s, u"0.5"_s)};
    s.pricesIncludeTax = true;
    s.description = u"  trip "_s;
    // bodyOf is static and works from the state alone, so no holder or service is needed here.
    const QJsonObject body = ExpenseFormCubit::bodyOf(s);
    // The sums stay out of the body, and so does the list of payments while the form has no extra
    // part.
    for (const char *absent : {"total", "subtotal", "taxAmount", "payments"})
        EXPECT_FALSE(body.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(body.value(u"number"_s), u"12"_s);
    EXPECT_EQ(body.value(u"description"_s), u"trip"_s);
    // Neither saveable() nor this test sets the round-off, so this is also the state's default.
    EXPECT_EQ(body.value(u"roundOff"_s), true);
    // A missing key would read as undefined, which is not equal to null, so this also shows that
    // the key is sent.
    EXPECT_EQ(body.value(u"bankAccountId"_s), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(body.value(u"supplierState"_s), QJsonValue(QJsonValue::Null));
    const QJsonArray lines = body.value(u"lines"_s).toArray();
    // Stops the test before the indexes below could run past the end.
    ASSERT_EQ(lines.size(), 2);
    // Whole objects are compared, so an added key such as an amount or a tax would fail here too.
    EXPECT_EQ(
        lines[0].toObject(),
        (QJsonObject {{u"name"_s, u"Petrol"_s}, {u"quantity"_s, 2}, {u"price"_s, 100}, {u"gstRate"_s, 18}}));
    EXPECT_EQ(lines[1].toObject(),
              (QJsonObject {{u"name"_s, u"Tea"_s}, {u"quantity"_s, 1000}, {u"price"_s, 0.5}}));
}

// The parts are read with the money rounding rule, so they add up to the total sent.
TEST(ExpenseBody, SplitPartsAddUpToTheTotal)
{
    ExpenseFormState s = saveable();
    // 33.333 is read as 33.33. In the second text the comma is dropped wherever it stands, so
    // "1,0.005" is 10.005 and becomes 10.01.
    s.extraParts = {PartDraft {9, u"upi"_s, u"b1"_s, u"33.333"_s},
                    PartDraft {10, u"cheque"_s, {}, u"1,0.005"_s}};
    const QJsonArray parts = ExpenseFormCubit::bodyOf(s).value(u"payments"_s).toArray();
    ASSERT_EQ(parts.size(), 3);
    // The main payment type comes first and takes what the parts leave: 100 - 33.33 - 10.01 =
    // 56.66.
    EXPECT_EQ(
        parts[0].toObject(),
        (QJsonObject {{u"mode"_s, u"cash"_s}, {u"bankAccountId"_s, QJsonValue::Null}, {u"amount"_s, 56.66}}));
    EXPECT_EQ(parts[1].toObject().value(u"amount"_s).toDouble(), 33.33);
    EXPECT_EQ(parts[1].toObject().value(u"bankAccountId"_s), u"b1"_s);
    EXPECT_EQ(parts[2].toObject().value(u"amount"_s).toDouble(), 10.01);
    // Added up in paise and rounded at the end, so the small binary errors of the three amounts
    // cannot hide or fake a missing paisa.
    double sum = 0;
    for (const QJsonValue &p : parts)
        sum += p.toObject().value(u"amount"_s).toDouble() * 100;
    EXPECT_EQ(std::llround(sum), 10000);
}

// ---- the holder against the service ----

class ExpenseFormTest : public testing::Test
{
protected:
    // One category, one bank account and two items are on offer. The single account matters: tests
    // below expect it to be filled in without being chosen.
    ExpenseFormTest()
    {
        backend.givenLists({ExpensesBackend::category(u"c1"_s, u"Fuel"_s)},
                           {test::MoneyBackend::account(u"b1"_s, u"HDFC"_s)},
                           {ExpensesBackend::itemDef(u"i1"_s, u"Petrol"_s, 100, 18),
                            ExpensesBackend::itemDef(u"i2"_s, u"Tea"_s, 0)},
                           gst);
    }

    // The last argument is the day the form takes as today, fixed so that the date of a new form
    // can be checked. The holder keeps using the fixture's backend, so it must not outlive the
    // test; the tests hold it in a local variable.
    std::shared_ptr<ExpenseFormCubit> open(std::optional<QString> categoryId = {},
                                           std::optional<QString> expenseId = {})
    {
        auto cubit =
            std::make_shared<ExpenseFormCubit>(backend.expenses, backend.cashBank, backend.bus, categoryId,
                                               expenseId, &backend.firmRepo, u"2026-12-14"_s);
        test::runTask(cubit->load());
        return cubit;
    }

    // Prepares the stored expense e1 and the firm's GST setting, and has to come before open()
    // with that id. The overrides replace keys of the same name and leave the others. By default
    // the category is one the lists do not contain.
    void givenExpense(const QJsonObject &overrides, bool firmGst = false)
    {
        QJsonObject e {{u"id"_s, u"e1"_s},
                       {u"categoryId"_s, u"gone"_s},
                       {u"categoryName"_s, u"Old"_s},
                       {u"expenseDate"_s, u"2026-11-02"_s},
                       {u"total"_s, 118},
                       {u"subtotal"_s, 118},
                       {u"taxAmount"_s, 18},
                       {u"paymentMode"_s, u"cash"_s},
                       {u"roundOff"_s, 0},
                       {u"lines"_s, QJsonArray {}}};
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            e.insert(it.key(), it.value());
        backend.service.on("GET", u"/expenses/e1"_s, FakeAnswer::json(e));
        backend.service.on("GET", u"/firm"_s, FakeAnswer::json(ExpensesBackend::firm(firmGst)));
    }

    // Read once, by the constructor. A test that wants GST off answers /firm again before it calls
    // open().
    bool gst = true;
    ExpensesBackend backend;
};

TEST_F(ExpenseFormTest, NewFormKeepsOnlyAKnownCategory)
{
    // The holder is a temporary that lives to the end of this statement. Below it is kept in a
    // variable, because s refers into it.
    EXPECT_EQ(open(u"c1"_s)->state().categoryId, u"c1"_s);
    auto cubit = open(u"nope"_s);
    const ExpenseFormState &s = cubit->state();
    EXPECT_EQ(s.categoryId, std::nullopt);
    EXPECT_EQ(s.loadStatus, LoadStatus::success);
    // The first load counts as revision 1; later tests compare against it to tell a refilled form
    // from one left alone.
    EXPECT_EQ(s.formRev, 1);
    EXPECT_TRUE(s.gstEnabled);
    ASSERT_EQ(s.lines.size(), 1);
    EXPECT_TRUE(s.lines[0].isBlank());
    EXPECT_EQ(s.date, u"2026-12-14"_s);
}

TEST_F(ExpenseFormTest, AFailedReadFailsTheLoadWithItsMessage)
{
    // The other lists still answer, so this shows that one failed read is enough to fail the whole
    // load.
    backend.service.on("GET", u"/bank-accounts"_s, FakeAnswer::error(500, u"Accounts are down"_s));
    auto cubit = open();
    EXPECT_EQ(cubit->state().loadStatus, LoadStatus::failure);
    EXPECT_EQ(cubit->state().error, u"Accounts are down"_s);
}

struct LoadCase
{
    const char *name;
    // Laid over the defaults of givenExpense, so a case names just the keys it is about.
    QJsonObject expense;
    bool firmGst;
    std::function<void(const ExpenseFormState &)> check;
};

class ExistingExpenseLoad : public ExpenseFormTest, public testing::WithParamInterface<LoadCase>
{ };

TEST_P(ExistingExpenseLoad, ShapesTheForm)
{
    givenExpense(GetParam().expense, GetParam().firmGst);
    auto cubit = open(std::nullopt, u"e1"_s);
    ASSERT_EQ(cubit->state().loadStatus, LoadStatus::success)
        << cubit->state().error.value_or(QString()).toStdString();
    // An ASSERT inside a check leaves that function alone, not this test, so nothing that relies
    // on it may follow here.
    GetParam().check(cubit->state());
}

QJsonObject lineJson(const char *name, double qty, double price, double rate)
{
    return {{u"name"_s, QString::fromLatin1(name)},
            {u"quantity"_s, qty},
            {u"price"_s, price},
            {u"gstRate"_s, rate},
            {u"amount"_s, qty * price}};
}

QJsonObject partJson(const char *mode, double amount, const QJsonValue &bank = QJsonValue::Null)
{
    return {{u"mode"_s, QString::fromLatin1(mode)}, {u"amount"_s, amount}, {u"bankAccountId"_s, bank}};
}

// Round-off counts as on if an amount was stored for it or if the total is a whole number, since
// 10 with a round-off of 0 looks the same either way. GST shows if the expense has tax or the firm
// has GST on.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExistingExpenseLoad,
    testing::Values(
        LoadCase {"RateZeroBecomesNoneAndNumbersPlain",
                  {{u"lines"_s, QJsonArray {lineJson("Tea", 2, 2.5, 0), lineJson("Fuel", 1.5, 100, 18)}}},
                  true,
                  [](const ExpenseFormState &s) {
                      ASSERT_EQ(s.lines.size(), 2);
                      // A stored rate of 0 comes back as no rate, so saving it again would leave
                      // gstRate out.
                      EXPECT_EQ(s.lines[0].gstRate, std::nullopt);
                      // Numbers return to text without needless decimals, as a user would type
                      // them.
                      EXPECT_EQ(s.lines[0].qty, u"2"_s);
                      EXPECT_EQ(s.lines[0].price, u"2.5"_s);
                      EXPECT_EQ(s.lines[1].gstRate, 18);
                      EXPECT_EQ(s.lines[1].qty, u"1.5"_s);
                      EXPECT_NE(s.lines[0].id, s.lines[1].id);
                      EXPECT_EQ(s.categoryId, u"gone"_s); // kept though not listed
                  }},
        LoadCase {"RoundOffFromTheStoredAmount",
                  {{u"roundOff"_s, 0.3}, {u"total"_s, 10.5}},
                  false,
                  [](const ExpenseFormState &s) {
                      EXPECT_TRUE(s.roundOff);
                  }},
        LoadCase {"RoundOffFromAWholeTotal",
                  {{u"roundOff"_s, 0}, {u"total"_s, 10}},
                  false,
                  [](const ExpenseFormState &s) {
                      EXPECT_TRUE(s.roundOff);
                  }},
        LoadCase {"NoRoundOff",
                  {{u"roundOff"_s, 0}, {u"total"_s, 10.5}},
                  false,
                  [](const ExpenseFormState &s) {
                      EXPECT_FALSE(s.roundOff);
                  }},
        LoadCase {
            "FirstPartIsTheMainMode",
            {{u"paymentMode"_s, u"cash"_s},
             {u"payments"_s,
              QJsonArray {partJson("upi", 50, u"b1"_s), partJson("cash", 40), partJson("cheque", 28.5)}}},
            false,
            [](const ExpenseFormState &s) {
                // The stored paymentMode says cash, but the first of the payments is upi and that
                // one wins. The rest become extra parts in their order.
                EXPECT_EQ(s.paymentMode, u"upi"_s);
                ASSERT_EQ(s.extraParts.size(), 2);
                EXPECT_EQ(s.extraParts[0].mode, u"cash"_s);
                EXPECT_EQ(s.extraParts[0].amount, u"40"_s);
                EXPECT_EQ(s.extraParts[1].amount, u"28.5"_s);
            }},
        LoadCase {"TaxedExpenseShowsGstWhenTheFirmHasItOff",
                  {{u"taxAmount"_s, 18}},
                  false,
                  [](const ExpenseFormState &s) {
                      EXPECT_TRUE(s.gstEnabled);
                  }},
        LoadCase {"UntaxedExpenseFollowsTheFirm",
                  {{u"taxAmount"_s, 0}},
                  false,
                  [](const ExpenseFormState &s) {
                      EXPECT_FALSE(s.gstEnabled);
                  }}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- picking an expense item, the supplier's GSTIN ----

TEST_F(ExpenseFormTest, PickingAnItemFillsTheLineAndAddsABlankAfterTheLast)
{
    auto cubit = open(u"c1"_s);
    const int first = cubit->state().lines[0].id;
    // A typed price gives way to the item's own price of 100, while the empty quantity becomes 1.
    cubit->linePriceChanged(first, u"90"_s);
    const ExpenseItemDef petrol {u"i1"_s, u"Petrol"_s, 100, {}, 18, 0};
    cubit->itemDefSelected(first, petrol);
    // A copy, taken so that the later changes to the holder do not show through it. It is read
    // again after the second pick.
    ExpenseFormState s = cubit->state();
    ASSERT_EQ(s.lines.size(), 2);
    EXPECT_EQ(s.lines[0], (ExpenseLineDraft {first, u"Petrol"_s, u"1"_s, u"100"_s, 18, 1}));
    EXPECT_TRUE(s.lines[1].isBlank());

    // On an earlier line: the typed quantity and price stay (price 0), no line is added.
    cubit->lineQtyChanged(first, u"3"_s);
    cubit->itemDefSelected(first, ExpenseItemDef {u"i2"_s, u"Tea"_s, 0, {}, 5, 0});
    s = cubit->state();
    ASSERT_EQ(s.lines.size(), 2);
    EXPECT_EQ(s.lines[0], (ExpenseLineDraft {first, u"Tea"_s, u"3"_s, u"100"_s, 5, 2}));
}

TEST_F(ExpenseFormTest, WithGstOffAPickedItemBringsNoRate)
{
    // Replaces the fixture's answer, so it has to come before open(), which reads the firm.
    backend.service.on("GET", u"/firm"_s, FakeAnswer::json(ExpensesBackend::firm(false)));
    auto cubit = open();
    const int first = cubit->state().lines[0].id;
    cubit->itemDefSelected(first, ExpenseItemDef {u"i1"_s, u"Petrol"_s, 100, {}, 18, 0});
    EXPECT_EQ(cubit->state().lines[0].gstRate, std::nullopt);
}

TEST_F(ExpenseFormTest, AGstinWithAKnownStateCodeSetsTheStateAndNothingClearsIt)
{
    auto cubit = open();
    // All four texts go to one holder, so their order matters: "99X" and "2" expect the 27 that
    // the first text set.
    const auto typed = [&](const QString &text) {
        cubit->supplierGstinChanged(text);
        return std::make_pair(cubit->state().supplierGstin, cubit->state().supplierState);
    };
    // The number is trimmed and put in capitals. A state is set from two leading digits that name
    // a known state; an unknown code or a single digit leaves the former state as it was.
    EXPECT_EQ(typed(u"27abcde"_s), std::make_pair(u"27ABCDE"_s, std::optional<QString>(u"27"_s)));
    EXPECT_EQ(typed(u"99X"_s), std::make_pair(u"99X"_s, std::optional<QString>(u"27"_s)));
    EXPECT_EQ(typed(u"2"_s), std::make_pair(u"2"_s, std::optional<QString>(u"27"_s)));
    EXPECT_EQ(typed(u" 24 "_s), std::make_pair(u"24"_s, std::optional<QString>(u"24"_s)));
}

TEST_F(ExpenseFormTest, LinesAndPartsShareOneCounter)
{
    auto cubit = open();
    cubit->addPart();
    cubit->addLine();
    const ExpenseFormState &s = cubit->state();
    ASSERT_EQ(s.extraParts.size(), 1);
    EXPECT_EQ(s.extraParts[0].mode, u"bank"_s);
    EXPECT_EQ(s.extraParts[0].bankAccountId, u"b1"_s); // the firm's only account
    // One part and two lines, the second of them just added, must give three different numbers.
    // Equal ones would shrink the set.
    QSet<int> ids {s.extraParts[0].key};
    for (const ExpenseLineDraft &l : s.lines)
        ids << l.id;
    EXPECT_EQ(ids.size(), 3);

    // Removing the only line leaves one blank line.
    cubit->removeLine(s.lines[1].id);
    // Read afresh, since the removal above has changed the list.
    cubit->removeLine(cubit->state().lines[0].id);
    ASSERT_EQ(cubit->state().lines.size(), 1);
    EXPECT_TRUE(cubit->state().lines[0].isBlank());
}

// ---- saving ----

TEST_F(ExpenseFormTest, AFailedCheckFramesTheProblemAndSendsNothing)
{
    auto cubit = open();
    // The form was opened without a category, so the check stops the save before a request is
    // made.
    test::runTask(cubit->save(false));
    EXPECT_EQ(cubit->state().submitStatus, SubmitStatus::failure);
    EXPECT_EQ(cubit->state().issue, (FormIssue {u"category"_s, u"Select an expense category."_s}));
    EXPECT_EQ(cubit->state().error, u"Select an expense category."_s);
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/expenses"_s).isEmpty());
    // Choosing a category takes the problem away at once, without another save.
    cubit->categoryChanged(u"c1"_s);
    EXPECT_EQ(cubit->state().issue, std::nullopt);
}

TEST_F(ExpenseFormTest, SaveAndNewKeepsTheSettingsAndClearsTheRest)
{
    backend.service.on("POST", u"/expenses"_s,
                       FakeAnswer::json(QJsonObject {{u"id"_s, u"e9"_s},
                                                     {u"categoryName"_s, u"Fuel"_s},
                                                     {u"categoryId"_s, u"c1"_s},
                                                     {u"expenseDate"_s, u"2026-12-02"_s},
                                                     {u"total"_s, 200},
                                                     {u"subtotal"_s, 200},
                                                     {u"roundOff"_s, 0},
                                                     {u"paymentMode"_s, u"upi"_s},
                                                     {u"lines"_s, QJsonArray {}}},
                                        201));
    auto cubit = open(u"c1"_s);
    const int first = cubit->state().lines[0].id;
    cubit->dateChanged(u"2026-12-02"_s);
    cubit->paymentModeChanged(u"upi"_s);
    cubit->pricesIncludeTaxChanged(true);
    // Turned off on purpose: the new form below has it on again, so this choice is not among the
    // settings carried over.
    cubit->roundOffToggled(false);
    cubit->numberChanged(u"7"_s);
    cubit->descriptionChanged(u"trip"_s);
    cubit->supplierGstinChanged(u"27AAA"_s);
    // The price is 200 and there is no rate, so the total is 200 although prices are set to
    // include tax.
    cubit->itemDefSelected(first, ExpenseItemDef {u"i1"_s, u"Petrol"_s, 200, {}, {}, 0});
    cubit->addPart();
    cubit->partAmountChanged(cubit->state().extraParts[0].key, u"50"_s);
    // Taken before the save, which must raise it by exactly one when it hands over the fresh form.
    const int rev = cubit->state().formRev;
    test::runTask(cubit->save(true));

    const ExpenseFormState &s = cubit->state();
    EXPECT_EQ(s.result, ExpenseFormResult::savedAndNew);
    EXPECT_EQ(s.submitStatus, SubmitStatus::success);
    EXPECT_EQ(s.savedId, u"e9"_s);
    EXPECT_EQ(s.formRev, rev + 1);
    EXPECT_EQ(s.categoryId, u"c1"_s);
    EXPECT_EQ(s.date, u"2026-12-02"_s);
    EXPECT_EQ(s.paymentMode, u"upi"_s);
    // The test did not choose an account; b1 is there because the firm has no other.
    EXPECT_EQ(s.bankAccountId, u"b1"_s);
    EXPECT_TRUE(s.pricesIncludeTax);
    EXPECT_TRUE(s.gstEnabled);
    EXPECT_TRUE(s.roundOff);
    EXPECT_EQ(s.number, QString());
    EXPECT_EQ(s.description, QString());
    EXPECT_EQ(s.supplierGstin, QString());
    EXPECT_EQ(s.supplierState, std::nullopt);
    EXPECT_TRUE(s.extraParts.isEmpty());
    ASSERT_EQ(s.lines.size(), 1);
    EXPECT_TRUE(s.lines[0].isBlank());
    // The lists stay with the fresh form.
    EXPECT_EQ(s.categories.size(), 1);

    const QJsonObject sent = backend.service.requestsTo("POST", u"/expenses"_s).last().json().toObject();
    // The main part is what the extra part leaves: 200 - 50 = 150.
    EXPECT_EQ(sent.value(u"payments"_s).toArray().at(0).toObject().value(u"amount"_s).toDouble(), 150);
}

TEST_F(ExpenseFormTest, AnExpensesNoticeReloadsOnlyCategoriesAndItems)
{
    auto cubit = open(u"c1"_s);
    cubit->numberChanged(u"5"_s);
    backend.service.on("GET", u"/expense-categories"_s,
                       FakeAnswer::json(QJsonArray {ExpensesBackend::category(u"c1"_s, u"Fuel"_s),
                                                    ExpensesBackend::category(u"c2"_s, u"Rent"_s)}));
    backend.service.on("GET", u"/expense-items"_s, FakeAnswer::json(QJsonArray {}));
    // An empty answer that must not be used: if the notice reloaded the accounts too, the single
    // one checked below would be gone.
    backend.service.on("GET", u"/bank-accounts"_s, FakeAnswer::json(QJsonArray {}));
    backend.bus.publish(DataTopic::expenses);
    // Publishing does not wait for the reading, so the test waits for the second category. The
    // items are then checked without a further wait, as they are expected to arrive no later.
    ASSERT_TRUE(test::waitUntil([&] { return cubit->state().categories.size() == 2; }));
    const ExpenseFormState &s = cubit->state();
    EXPECT_TRUE(s.itemDefs.isEmpty());
    EXPECT_EQ(s.bankAccounts.size(), 1);
    EXPECT_EQ(s.number, u"5"_s);
    // The revision is unchanged, so the reload did not count as a new form and the typed number
    // stays.
    EXPECT_EQ(s.formRev, 1);
}

} // namespace
} // namespace orvane
