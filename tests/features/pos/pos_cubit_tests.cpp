/*
 * Checks the till from its sums up to the saved bill. The first tests work on plain cart lines and
 * a hand-filled state; the rest drive a cubit over the fake service, first editing the bill and
 * then saving it. A save asks for a bill number where it has none, posts the bill under an
 * idempotency key and ends in success, in failure with the bill kept, or in the offline queue.
 * Much of what follows guards that key: the same bill must go out under the same key, and a
 * changed bill under another. Scans made while a bill is being sent collect in a separate next
 * bill.
 */
#include "core/api_exception.h"
#include "pos_backend.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QJsonDocument>

#include <algorithm>
#include <functional>

namespace orvane::test {
namespace {

using namespace Qt::StringLiterals;

// --- Bill arithmetic ------------------------------------------------------------------------------------

struct LineCase
{
    const char *name;
    QJsonObject item; // the item's price figures
    int quantity;
    // What is expected per case: gross is the unit price times the quantity, and amount is gross
    // less discount.
    double unitPrice, gross, discount, amount;
};

TEST(PosArithmetic, LinesFollowTheTillRules)
{
    // The tax is added and rounded per unit before multiplying: 99.99 × 1.18 = 117.9882 becomes
    // 117.99, and three of them make 353.97, where rounding at the end would give 353.96. Ten
    // percent of that is 35.397, so the discount is 35.40. A discount given as an amount counts
    // per unit, 2 × 30 = 60, and stops at the gross: 2 × 80 = 160 is cut to 100. A price that
    // includes tax is used as it stands, even with three decimals.
    const QList<LineCase> cases = {
        {"ExTaxAt18",
         {{u"salePrice"_s, 99.99}, {u"salePriceIncludesTax"_s, false}, {u"gstRate"_s, 18}},
         1,
         117.99,
         117.99,
         0,
         117.99},
        {"PercentDiscount",
         {{u"salePrice"_s, 99.99},
          {u"salePriceIncludesTax"_s, false},
          {u"gstRate"_s, 18},
          {u"saleDiscount"_s, 10}},
         3,
         117.99,
         353.97,
         35.40,
         318.57},
        {"PerUnitDiscount",
         {{u"salePrice"_s, 50}, {u"saleDiscount"_s, 30}, {u"saleDiscountType"_s, u"amount"_s}},
         2,
         50,
         100,
         60,
         40},
        {"PerUnitDiscountCappedAtGross",
         {{u"salePrice"_s, 50}, {u"saleDiscount"_s, 80}, {u"saleDiscountType"_s, u"amount"_s}},
         2,
         50,
         100,
         100,
         0},
        {"NoRateExTaxIsRounded",
         {{u"salePrice"_s, 10.125}, {u"salePriceIncludesTax"_s, false}},
         1,
         10.13,
         10.13,
         0,
         10.13},
        {"WithTaxKeptUnrounded", {{u"salePrice"_s, 10.125}, {u"gstRate"_s, 5}}, 2, 10.125, 20.25, 0, 20.25},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A case names just the keys it changes. The others keep the defaults of the item builder,
        // such as a price with tax included and a discount in percent.
        const CartLine line {PosBackend::itemOf(u"a"_s, u"A"_s, c.item), c.quantity};
        EXPECT_DOUBLE_EQ(line.unitPrice(), c.unitPrice);
        EXPECT_DOUBLE_EQ(line.gross(), c.gross);
        EXPECT_DOUBLE_EQ(line.discount(), c.discount);
        EXPECT_DOUBLE_EQ(line.amount(), c.amount);
    }
}

TEST(PosArithmetic, BillRoundsToAWholeUnitEitherWay)
{
    // Builds a bill straight in the state, with no cubit and no service. The running id makes each
    // price a separate item.
    const auto bill = [](std::initializer_list<std::pair<double, int>> prices) {
        PosState s;
        int id = 0;
        for (const auto &[price, quantity] : prices) {
            s.cart.append(CartLine {
                PosBackend::itemOf(QString::number(++id), u"X"_s, {{u"salePrice"_s, price}}), quantity});
        }
        return s;
    };
    const PosState up = bill({{318.57, 1}});
    EXPECT_DOUBLE_EQ(up.subtotal(), 318.57);
    EXPECT_DOUBLE_EQ(up.total(), 319);
    EXPECT_DOUBLE_EQ(up.roundOff(), 0.43);
    // 2 × 50.24 + 0.01 = 100.49 lies just under the half and goes down to 100, which makes the
    // round-off negative. The two lines hold 2 + 1 units, and itemCount() gives 3, so it counts
    // units and not lines.
    const PosState down = bill({{50.24, 2}, {0.01, 1}});
    EXPECT_DOUBLE_EQ(down.subtotal(), 100.49);
    EXPECT_DOUBLE_EQ(down.total(), 100);
    EXPECT_DOUBLE_EQ(down.roundOff(), -0.49);
    EXPECT_EQ(down.itemCount(), 3);
    EXPECT_DOUBLE_EQ(bill({{40, 3}}).roundOff(), 0);
}

TEST(PosSearch, MatchesNameOrCodeInListOrder)
{
    PosState s;
    s.items = {PosBackend::itemOf(u"1"_s, u"Basmati Rice"_s, {{u"itemCode"_s, u"RB-01"_s}}),
               PosBackend::itemOf(u"2"_s, u"Sugar"_s),
               PosBackend::itemOf(u"3"_s, u"Brown rice"_s, {{u"itemCode"_s, u"x9"_s}})};
    // No load runs here, so the search index is built by hand from the same list. It has to be
    // made after the items are set.
    s.index = PosSearchIndex::of(s.items);
    const auto ids = [&](const QString &search) {
        s.search = search;
        QStringList out;
        for (const Item &item : s.visibleItems())
            out.append(item.id);
        return out;
    };
    // Blanks around the search are ignored, so a search of blanks shows the whole list. Case does
    // not matter, and part of a name or of a code is enough: "rb-0" finds RB-01. Sugar has no code
    // and can be found by name alone.
    EXPECT_EQ(ids(u"  "_s), QStringList({u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(ids(u" RICE "_s), QStringList({u"1"_s, u"3"_s}));
    EXPECT_EQ(ids(u"rb-0"_s), QStringList({u"1"_s}));
    EXPECT_EQ(ids(u"X9"_s), QStringList({u"3"_s}));
    EXPECT_TRUE(ids(u"tea"_s).isEmpty());
}

// --- Editing the bill ------------------------------------------------------------------------------------

class PosCubitTest : public ::testing::Test
{
protected:
    // Needs the routes to be served beforehand. A failed ASSERT in a helper leaves the helper and
    // not the test that called it, so the test goes on and may report further failures.
    void loadFirm(std::shared_ptr<PosCubit> &h)
    {
        runTask(h->load());
        ASSERT_EQ(h->state().loadStatus, LoadStatus::success);
    }

    PosBackend b;
    // Rice and dal carry the default price of 100 and can be put on a bill without being loaded,
    // because the cubit is handed the item itself. The ids match those the tests serve.
    Item rice = PosBackend::itemOf(u"r"_s, u"Rice"_s);
    Item dal = PosBackend::itemOf(u"d"_s, u"Dal"_s);
};

TEST_F(PosCubitTest, QuantitySequenceKeepsOneLinePerItemInFirstAddedOrder)
{
    auto h = b.holder();
    using Cart = QList<std::pair<QString, int>>;
    // An action and the whole cart expected after it. The steps run in order on one holder, so
    // each starts from the cart the step before left, and moving one changes what the later ones
    // should expect.
    struct Step
    {
        std::function<void()> run;
        Cart cart;
    };
    // An item keeps its place while it has a line and loses it with the line: rice starts out
    // first, is taken down to 0, and on its return stands after dal. Raising the quantity of an
    // item that is not on the bill adds it, while lowering it does nothing.
    const QList<Step> steps = {
        {[&] { h->changeQty(rice, -1); }, {}}, // not on the bill: nothing
        {[&] { h->add(rice); }, {{u"r"_s, 1}}},
        {[&] { h->add(dal); }, {{u"r"_s, 1}, {u"d"_s, 1}}},
        {[&] { h->add(rice); }, {{u"r"_s, 2}, {u"d"_s, 1}}}, // stays in its place
        {[&] { h->changeQty(rice, -1); }, {{u"r"_s, 1}, {u"d"_s, 1}}},
        {[&] { h->changeQty(rice, -1); }, {{u"d"_s, 1}}}, // quantity 0 removes the line
        {[&] { h->changeQty(dal, +1); }, {{u"d"_s, 2}}},
        {[&] { h->changeQty(rice, +1); }, {{u"d"_s, 2}, {u"r"_s, 1}}},
        {[&] { h->clear(); }, {}},
    };
    // Set before the steps, so the name has to survive the emptying of the cart as well as the
    // edits.
    h->customerNameChanged(u"Asha"_s);
    for (int i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].run();
        Cart cart;
        for (const CartLine &line : h->state().cart)
            cart.append({line.item.id, line.quantity});
        EXPECT_EQ(cart, steps[i].cart);
    }
    EXPECT_EQ(h->state().customerName, u"Asha"_s); // clear keeps the customer
}

TEST_F(PosCubitTest, SplitPartsTakeTheNextFreeModeAndFreshKeys)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s)});
    auto h = b.holder();
    loadFirm(h);
    QStringList modes;
    // The bill itself is paid in cash, so the parts first go through the modes not yet in use. The
    // fifth finds none left and falls back to cash.
    for (int i = 0; i < 5; ++i)
        h->addPart();
    for (const PartDraft &part : h->state().extraParts)
        modes.append(part.mode);
    EXPECT_EQ(modes, QStringList({u"bank"_s, u"upi"_s, u"cheque"_s, u"card"_s, u"cash"_s}));
    // The firm's only account is taken by the modes that use a bank.
    EXPECT_EQ(h->state().extraParts.at(0).bankAccountId, std::optional(u"b1"_s));
    // A cheque part takes no bank account, even though the firm has just one to choose from.
    EXPECT_EQ(h->state().extraParts.at(2).bankAccountId, std::nullopt);

    // The first five parts used up the keys 0 to 4. Taking the last one away does not free its
    // key, so the next part gets 5.
    h->removePart(4);
    h->addPart();
    EXPECT_EQ(h->state().extraParts.last().key, 5); // a key is never given twice
    // Changing to cheque drops the account, and changing back to a mode that uses a bank picks the
    // firm's only account again.
    h->partModeChanged(0, u"cheque"_s);
    EXPECT_EQ(h->state().extraParts.at(0).bankAccountId, std::nullopt);
    h->partModeChanged(0, u"upi"_s);
    EXPECT_EQ(h->state().extraParts.at(0).bankAccountId, std::optional(u"b1"_s));
    // Amounts are kept as typed and read when summed. The comma in "1,200.50" is accepted as a
    // separator, while "abc" and the parts still empty add nothing, which leaves 1200.5.
    h->partAmountChanged(1, u"1,200.50"_s);
    h->partAmountChanged(2, u"abc"_s);
    EXPECT_DOUBLE_EQ(h->state().extraPartsTotal(), 1200.5);

    // The bill's own payment follows the same rule as a part. The account can still be taken away
    // by hand, which leaves a mode that needs an account without one; the checks in the next test
    // rely on that.
    h->paymentModeChanged(u"card"_s);
    EXPECT_EQ(h->state().bankAccountId, std::optional(u"b1"_s));
    h->bankAccountChanged(std::nullopt);
    EXPECT_EQ(h->state().bankAccountId, std::nullopt);
}

TEST_F(PosCubitTest, ChecksReportTheFirstProblem)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s, {{u"salePrice"_s, 319}})});
    const Item pricey = PosBackend::itemOf(u"r"_s, u"Rice"_s, {{u"salePrice"_s, 319}});
    // setUp brings a loaded till into the state to check, and issue is the message expected from
    // it, or none where the bill may be saved.
    struct Case
    {
        const char *name;
        std::function<void(PosCubit &)> setUp;
        std::optional<QString> issue;
    };
    const QList<Case> cases = {
        {"EmptyCartFirst",
         [](PosCubit &h) {
             // Breaks two rules at once, an empty cart and a bank payment without an account, to
             // show that the cart is checked first.
             h.paymentModeChanged(u"bank"_s);
             h.bankAccountChanged(std::nullopt);
         },
         u"Add at least one item to the bill."_s},
        {"BillAccount",
         [&](PosCubit &h) {
             h.add(pricey);
             h.paymentModeChanged(u"upi"_s);
             h.bankAccountChanged(std::nullopt);
         },
         u"Select the bank account."_s},
        {"EmptyPart",
         [&](PosCubit &h) {
             // The first part is in order, so the message can come only from the second, whose
             // amount is 0.
             h.add(pricey);
             h.addPart(); // bank, with the only account
             h.partAmountChanged(0, u"10"_s);
             h.addPart();
             h.partAmountChanged(1, u"0"_s);
         },
         u"Enter the amount of each payment type, or remove the empty one."_s},
        {"PartAccount",
         [&](PosCubit &h) {
             h.add(pricey);
             h.addPart();
             h.partAmountChanged(0, u"10"_s);
             // Adding the part chose the firm's account for it, so the account has to be removed
             // again to reach this check.
             h.partBankAccountChanged(0, std::nullopt);
         },
         u"Select the bank account."_s},
        {"PartsCoverTheBill",
         [&](PosCubit &h) {
             // 100 + 219 = 319 is the whole bill, which would leave nothing for the bill's own
             // payment mode.
             h.add(pricey);
             h.addPart();
             h.partAmountChanged(0, u"100"_s);
             h.addPart();
             h.partAmountChanged(1, u"219"_s);
         },
         u"The other payment types add up to the whole bill; remove one or lower them."_s},
        {"PartsJustBelowTheBill",
         [&](PosCubit &h) {
             // 100 + 218.99 = 318.99 leaves 0.01 for the bill's own mode, and that is enough to
             // pass.
             h.add(pricey);
             h.addPart();
             h.partAmountChanged(0, u"100"_s);
             h.addPart();
             h.partAmountChanged(1, u"218.99"_s);
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new holder for each case, so nothing entered for one case can hide or cause the
        // problem of the next.
        auto h = b.holder();
        loadFirm(h);
        c.setUp(*h);
        EXPECT_EQ(h->firstIssue(), c.issue);
        if (c.issue) {
            // A failed check changes nothing but the status and the message, and sends nothing.
            const PosState before = h->state();
            // Removes the requests of the load. An empty list after the save then means that not
            // even a bill number was asked for.
            b.service.clearRequests();
            runTask(h->save(false));
            EXPECT_EQ(h->state().submitStatus, SubmitStatus::failure);
            EXPECT_EQ(h->state().error, c.issue);
            EXPECT_EQ(h->state().cart, before.cart);
            EXPECT_TRUE(b.service.requests().isEmpty());
        }
    }
}

TEST_F(PosCubitTest, RequestBodyAndLabel)
{
    // The firm has no items at all; adding to the bill does not look the item up in the loaded
    // list.
    b.serve({});
    auto h = b.holder();
    loadFirm(h);
    const Item rate = PosBackend::itemOf(u"r"_s, u"Rice"_s,
                                         {{u"salePrice"_s, 99.99},
                                          {u"salePriceIncludesTax"_s, false},
                                          {u"gstRate"_s, 18},
                                          {u"saleDiscount"_s, 10},
                                          {u"unit"_s, u"kg"_s},
                                          {u"hsnCode"_s, u"1006"_s}});
    // One unit from add() and two more from changeQty() make the quantity of 3 in the expected
    // line.
    h->add(rate);
    h->changeQty(rate, 2);
    // A name of blanks is sent as an empty one.
    h->customerNameChanged(u"   "_s);
    const QJsonObject line = QJsonDocument::fromJson(R"({"itemId":"r","name":"Rice","quantity":3,"unit":"kg",
        "price":117.99,"discountAmount":35.4,"gstRate":18,"hsnCode":"1006"})")
                                 .object();
    // The objects are compared whole, so a key too many fails as well: a bill without extra parts
    // must carry no "payments". The price is sent with tax, 117.99, and the discount for the whole
    // line, 35.4. Number and date are passed in, which keeps the day of the run out of the result.
    QJsonObject expected =
        QJsonDocument::fromJson(R"({"type":"sale","number":"S-7","invoiceDate":"2026-05-01",
        "isCash":true,"partyName":"","pricesIncludeTax":true,"roundOff":true,"paymentMode":"cash",
        "bankAccountId":null})")
            .object();
    expected.insert(u"lines"_s, QJsonArray {line});
    EXPECT_EQ(h->body(u"S-7"_s, u"2026-05-01"_s), expected);
    // The label counts lines and not units, so three units of rice are "1 item". The amount is the
    // rounded total, 318.57 brought up to 319.
    EXPECT_EQ(h->label(u"42"_s), u"POS bill 42 · 1 item · ₹ 319.00"_s);

    // Priced at 0, so the number of items grows while the total stays at 319 for the payments
    // below.
    h->add(PosBackend::itemOf(u"d"_s, u"Dal"_s, {{u"salePrice"_s, 0}}));
    EXPECT_EQ(h->label(u"42"_s), u"POS bill 42 · 2 items · ₹ 319.00"_s);
    h->addPart();
    h->partAmountChanged(0, u"100"_s);
    h->addPart();
    h->partAmountChanged(1, u"218.99"_s);
    // The bill's own mode comes first and takes what the parts leave: 319 − 100 − 218.99 = 0.01.
    // The comparison is exact, and subtracting these doubles does not give exactly 0.01, so the
    // remainder must be rounded before it is sent.
    const QJsonArray payments = QJsonDocument::fromJson(R"([
        {"mode":"cash","bankAccountId":null,"amount":0.01},
        {"mode":"bank","bankAccountId":"b1","amount":100},
        {"mode":"upi","bankAccountId":"b1","amount":218.99}])")
                                    .array();
    EXPECT_EQ(h->body(u"S-7"_s, u"2026-05-01"_s).value(u"payments"_s).toArray(), payments);
}

// --- Saving --------------------------------------------------------------------------------------------

TEST_F(PosCubitTest, SavedBillClearsTheBillButKeepsPaymentAndSearch)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s)});
    auto h = b.holder();
    loadFirm(h);
    // The search, the payment mode and its account should outlast the save; the cart, the customer
    // and the extra part should not. Both groups are filled here so that a wrong reset shows on
    // either side.
    h->searchChanged(u"ri"_s);
    h->add(rice);
    h->customerNameChanged(u"Asha"_s);
    h->paymentModeChanged(u"upi"_s);
    h->addPart();
    h->partAmountChanged(0, u"10"_s);
    runTask(h->save(true));
    const PosState &s = h->state();
    EXPECT_EQ(s.submitStatus, SubmitStatus::success);
    EXPECT_FALSE(s.queued);
    EXPECT_EQ(s.savedId, std::optional(u"i9"_s));
    EXPECT_TRUE(s.printAfterSave);
    EXPECT_TRUE(s.cart.isEmpty());
    EXPECT_TRUE(s.customerName.isEmpty());
    EXPECT_TRUE(s.extraParts.isEmpty());
    EXPECT_EQ(s.billRev, 1);
    EXPECT_EQ(s.paymentMode, u"upi"_s);
    EXPECT_EQ(s.bankAccountId, std::optional(u"b1"_s));
    EXPECT_EQ(s.search, u"ri"_s);
    const auto posts = b.service.requestsTo("POST", u"/invoices"_s);
    ASSERT_EQ(posts.size(), 1);
    // The number comes from the next-number route, since none was entered on the bill.
    EXPECT_EQ(posts.first().json()[u"number"_s].toString(), u"S-7"_s);
    EXPECT_EQ(posts.first().json()[u"invoiceDate"_s].toString(), QDate::currentDate().toString(Qt::ISODate));
}

TEST_F(PosCubitTest, RefusedBillStaysAndIsRetriedUnderItsKeyUntilItChanges)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s)});
    // Registered after serve(), which sets this route to a successful answer.
    b.service.on("POST", u"/invoices"_s, FakeAnswer::error(422, u"Stock is short"_s));
    auto h = b.holder();
    loadFirm(h);
    h->add(rice);
    runTask(h->save(false));
    EXPECT_EQ(h->state().submitStatus, SubmitStatus::failure);
    EXPECT_EQ(h->state().error, std::optional(u"Stock is short"_s));
    EXPECT_EQ(h->state().cart.size(), 1);
    runTask(h->save(false)); // the same bill again
    // A second unit makes the content of the bill differ, and that alone must bring a new key;
    // there has been no successful save in between.
    h->add(rice); // a changed bill
    runTask(h->save(false));
    const QList<QByteArray> keys = b.postedKeys();
    ASSERT_EQ(keys.size(), 3);
    EXPECT_FALSE(keys[0].isEmpty());
    EXPECT_EQ(keys[1], keys[0]);
    EXPECT_NE(keys[2], keys[1]);
    // A refusal is an answer from the server, so the bill stays on the till and is not put in the
    // offline queue.
    EXPECT_TRUE(b.queue.all().isEmpty());
}

TEST_F(PosCubitTest, KeyChangesOnlyWithTheBillContent)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s)});
    // between runs after a first failed save and before a second one. sameKey tells whether both
    // saves must go out under one key.
    struct Case
    {
        const char *name;
        std::function<void(PosCubit &)> between;
        bool sameKey;
    };
    const QList<Case> cases = {
        {"NothingChanged", [](PosCubit &) {}, true},
        {"SearchIsNoContent", [](PosCubit &h) { h.searchChanged(u"x"_s); }, true},
        {"Customer", [](PosCubit &h) { h.customerNameChanged(u"B"_s); }, false},
        {"Mode", [](PosCubit &h) { h.paymentModeChanged(u"cheque"_s); }, false},
        {"Parts",
         [](PosCubit &h) {
             h.addPart();
             h.partAmountChanged(0, u"1"_s);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A 502 fails both saves, so the bill stays on the till and the two posts are attempts at
        // one bill. The requests are cleared as well, because the count of two keys is taken from
        // a service shared by the cases.
        b.service.on("POST", u"/invoices"_s, FakeAnswer::bare(502));
        b.service.clearRequests();
        auto h = b.holder();
        loadFirm(h);
        h->add(rice);
        runTask(h->save(false));
        ASSERT_EQ(h->state().submitStatus, SubmitStatus::failure);
        c.between(*h);
        runTask(h->save(false));
        const QList<QByteArray> keys = b.postedKeys();
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[0] == keys[1], c.sameKey);
    }
}

// While a bill is sent it stays as sent: its steppers, Clear and payment act on nothing, and the key its
// retry goes out under stays. What is scanned or typed meanwhile is the next customer's, shown apart: it
// starts the next bill after a success (once, and nothing else with it). After a failure the bill is still
// exactly what was sent, and what was scanned meanwhile, and after, stays the next bill until the bill is
// saved: a cashier who tries again never charges one customer for the next one's goods.
TEST_F(PosCubitTest, WhileABillIsSentOnlyWhatIsScannedOrTypedGoesToTheNextBill)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s), PosBackend::item(u"d"_s, u"Dal"_s)});
    // The answer to the first post and the status it should lead to. The stock refusal has a body
    // with a code of its own and still has to behave like the plain 502.
    struct Case
    {
        const char *name;
        FakeAnswer answer;
        SubmitStatus outcome;
    };
    const QList<Case> cases = {
        {"Saved", FakeAnswer::json(PosBackend::invoice(u"i9"_s, u"S-7"_s)), SubmitStatus::success},
        {"Refused", FakeAnswer::bare(502), SubmitStatus::failure},
        {"Refused for stock",
         FakeAnswer::json(QJsonObject {{u"error"_s,
                                        QJsonObject {{u"message"_s, u"Main Store holds only 19 of Rice."_s},
                                                     {u"code"_s, u"insufficient_stock"_s}}}},
                          422),
         SubmitStatus::failure},
    };
    // What is scanned during the sending, in the order of scanning: dal first, although rice is
    // already on the bill being sent.
    const QList<CartLine> nextBill {CartLine {dal, 1}, CartLine {rice, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is held until release(), which gives the edits below a time at which the bill
        // is surely under way.
        b.service.on("POST", u"/invoices"_s, c.answer.heldBack());
        b.service.clearRequests();
        auto h = b.holder();
        loadFirm(h);
        h->add(rice);
        h->customerNameChanged(u"Asha"_s);
        // The status must already be "submitting" when save() returns, before the task is run any
        // further. Otherwise an edit made right after pressing Save would still reach the bill.
        auto saving = h->save(false);
        ASSERT_EQ(h->state().submitStatus, SubmitStatus::submitting);
        const std::optional<QString> key = h->billKey();
        // The first four calls aim at the bill being sent and must do nothing. The scans and the
        // name after them must land in the next bill, even the rice that the sent bill also holds.
        h->changeQty(rice, 2);
        h->clear();
        h->paymentModeChanged(u"cheque"_s);
        h->addPart();
        h->add(dal);
        h->add(rice);
        h->customerNameChanged(u"Ravi"_s);
        EXPECT_EQ(h->state().cart, (QList<CartLine> {CartLine {rice, 1}}));
        EXPECT_EQ(h->state().customerName, u"Asha"_s);
        EXPECT_EQ(h->state().paymentMode, u"cash"_s);
        EXPECT_TRUE(h->state().extraParts.isEmpty());
        EXPECT_EQ(h->state().nextCart, nextBill);
        EXPECT_EQ(h->state().nextCustomerName, u"Ravi"_s);
        EXPECT_EQ(h->billKey(), key);
        ASSERT_TRUE(b.service.release());
        runTask(std::move(saving));
        ASSERT_EQ(h->state().submitStatus, c.outcome);
        const auto posts = b.service.requestsTo("POST", u"/invoices"_s);
        ASSERT_EQ(posts.size(), 1);
        // The posted bill has one line and the first customer's name, so nothing scanned or typed
        // meanwhile slipped into the request.
        EXPECT_EQ(posts.first().json()[u"lines"_s].toArray().size(), 1);
        EXPECT_EQ(posts.first().json()[u"partyName"_s].toString(), u"Asha"_s);
        EXPECT_EQ(h->state().paymentMode, u"cash"_s);
        if (c.outcome == SubmitStatus::success) {
            // After a success the next bill moves up whole, name included, and its place is
            // emptied, so that it cannot start a second bill later.
            EXPECT_EQ(h->state().cart, nextBill);
            EXPECT_EQ(h->state().customerName, u"Ravi"_s);
            EXPECT_TRUE(h->state().nextCart.isEmpty());
            EXPECT_FALSE(h->state().nextCustomerName.has_value());
            continue;
        }
        // The bill is as sent, the next one still apart; a scan now is the next customer's too.
        EXPECT_EQ(h->state().cart, (QList<CartLine> {CartLine {rice, 1}}));
        // One unit of rice at 100: the total too leaves out what waits in the next bill.
        EXPECT_DOUBLE_EQ(h->state().total(), 100);
        EXPECT_EQ(h->state().customerName, u"Asha"_s);
        EXPECT_EQ(h->state().nextCart, nextBill);
        EXPECT_EQ(h->state().nextCustomerName, u"Ravi"_s);
        // Dal is already in the next bill, so its quantity goes to 2 and it keeps its place before
        // rice.
        h->add(dal);
        EXPECT_EQ(h->state().cart, (QList<CartLine> {CartLine {rice, 1}}));
        EXPECT_EQ(h->state().nextCart, (QList<CartLine> {CartLine {dal, 2}, CartLine {rice, 1}}));
        // Save again: the same bill under the same key; then the next bill is the bill.
        b.service.on("POST", u"/invoices"_s, FakeAnswer::json(PosBackend::invoice(u"i9"_s, u"S-7"_s)));
        runTask(h->save(false));
        ASSERT_EQ(h->state().submitStatus, SubmitStatus::success);
        const auto sent = b.service.requestsTo("POST", u"/invoices"_s);
        ASSERT_EQ(sent.size(), 2);
        // The lines are compared with those of the first post, because a key sent again must stand
        // for the same content.
        EXPECT_EQ(sent[1].json()[u"lines"_s], sent[0].json()[u"lines"_s]);
        EXPECT_EQ(sent[1].json()[u"partyName"_s].toString(), u"Asha"_s);
        const QList<QByteArray> keys = b.postedKeys();
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[1], keys[0]);
        // The scan made after the failure moves up together with those made during the sending.
        EXPECT_EQ(h->state().cart, (QList<CartLine> {CartLine {dal, 2}, CartLine {rice, 1}}));
        EXPECT_EQ(h->state().customerName, u"Ravi"_s);
        EXPECT_TRUE(h->state().nextCart.isEmpty());
        EXPECT_FALSE(h->state().nextCustomerName.has_value());
    }
}

// A failed bill the cashier corrects keeps the next bill apart; one the cashier empties gives way to it.
TEST_F(PosCubitTest, AFailedBillIsCorrectedApartFromTheNextAndEmptiedGivesWayToIt)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s), PosBackend::item(u"d"_s, u"Dal"_s)});
    b.service.on("POST", u"/invoices"_s, FakeAnswer::bare(502).heldBack());
    auto h = b.holder();
    loadFirm(h);
    // Two units, so that taking one away corrects the bill and taking the second away empties it.
    h->add(rice);
    h->add(rice);
    auto saving = h->save(false);
    // These two come while the answer is held back and so start the next bill.
    h->add(dal);
    h->customerNameChanged(u"Ravi"_s);
    ASSERT_TRUE(b.service.release());
    runTask(std::move(saving));
    ASSERT_EQ(h->state().submitStatus, SubmitStatus::failure);
    h->customerNameChanged(u"Asha"_s); // the customer field is the failed bill's own
    EXPECT_EQ(h->state().customerName, u"Asha"_s);
    EXPECT_EQ(h->state().nextCustomerName, u"Ravi"_s);
    h->changeQty(rice, -1);
    EXPECT_EQ(h->state().cart, (QList<CartLine> {CartLine {rice, 1}}));
    EXPECT_EQ(h->state().nextCart, (QList<CartLine> {CartLine {dal, 1}}));
    // Removing the last unit empties the failed bill. The next one takes its place with its own
    // customer, so the name Asha typed for the failed bill gives way to Ravi.
    h->changeQty(rice, -1);
    EXPECT_EQ(h->state().cart, (QList<CartLine> {CartLine {dal, 1}}));
    EXPECT_EQ(h->state().customerName, u"Ravi"_s);
    EXPECT_TRUE(h->state().nextCart.isEmpty());
    EXPECT_FALSE(h->state().nextCustomerName.has_value());
    // Nothing waits any more, so a scan goes to the bill on the till again and not into a next
    // one.
    h->add(rice);
    EXPECT_EQ(h->state().cart, (QList<CartLine> {CartLine {dal, 1}, CartLine {rice, 1}}));
}

// A secure store that cannot be read (a locked keyring) fails the till's load and its post with a sentence
// the user can act on; the bill stays.
TEST_F(PosCubitTest, AnUnreadableSecureStoreIsSaidPlainly)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s)});
    // The store can answer within the call or later through the event loop, and both ways must
    // lead to the same message.
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "answering later" : "answering at once");
        b.secure.slowReads = slow;
        b.secure.refuseReads = false;
        b.service.clearRequests();
        // The 502 lets one post reach the service and still leaves the bill unsaved, which sets up
        // the retry further down.
        b.service.on("POST", u"/invoices"_s, FakeAnswer::bare(502));
        auto h = b.holder();
        loadFirm(h);
        h->add(rice);
        // Refused only after the load, so the till is ready and it is the save that meets the
        // locked store.
        b.secure.refuseReads = true;
        runTask(h->save(false));
        EXPECT_EQ(h->state().submitStatus, SubmitStatus::failure);
        EXPECT_EQ(h->state().error, TokenStore::unreadableMessage());
        // A retry, which posts with the number of its first attempt without asking for one.
        b.secure.refuseReads = false;
        runTask(h->save(false));
        ASSERT_EQ(b.service.requestsTo("POST", u"/invoices"_s).size(), 1);
        b.secure.refuseReads = true;
        // The bill has its number by now, so this save goes straight to the post. The count of
        // posts stays at 1 because the unreadable store stops it before anything is sent.
        runTask(h->save(false));
        EXPECT_EQ(b.service.requestsTo("POST", u"/invoices"_s).size(), 1);
        EXPECT_EQ(h->state().error, TokenStore::unreadableMessage());
        EXPECT_EQ(h->state().cart, (QList<CartLine> {CartLine {rice, 1}}));
        EXPECT_TRUE(b.queue.all().isEmpty()) << "not kept as an offline bill";

        // A holder that has loaded nothing yet reports the same problem as a failed load.
        auto fresh = b.holder();
        runTask(fresh->load());
        EXPECT_EQ(fresh->state().loadStatus, LoadStatus::failure);
        EXPECT_EQ(fresh->state().error, TokenStore::unreadableMessage());
    }
}

TEST_F(PosCubitTest, AnswerLostToTheReceiveTimeoutIsRetriedUnderTheSameKey)
{
    // Uses a backend of its own, because the timeouts are fixed when the client is made. The first
    // answer takes 600 ms against a limit of 150 ms and is lost; the second comes at once.
    PosBackend slow(ApiClient::Timeouts {std::chrono::milliseconds(2000), std::chrono::milliseconds(150)});
    slow.serve({PosBackend::item(u"r"_s, u"Rice"_s)});
    slow.service.onSequence("POST", u"/invoices"_s,
                            {FakeAnswer::json(PosBackend::invoice(u"i9"_s, u"S-7"_s)).after(600),
                             FakeAnswer::json(PosBackend::invoice(u"i9"_s, u"S-7"_s))});
    auto h = slow.holder();
    runTask(h->load());
    h->add(rice);
    // The server was reached and may have stored the bill, so its fate is unknown. The save fails
    // and the cart stays, which lets the cashier send the same bill again.
    runTask(h->save(false));
    EXPECT_EQ(h->state().submitStatus, SubmitStatus::failure);
    EXPECT_TRUE(h->state().error.has_value());
    EXPECT_EQ(h->state().cart.size(), 1);
    // The key is still held after the failure. It has to be the one already sent, and the retry
    // has to use it again.
    const std::optional<QString> key = h->billKey();
    ASSERT_TRUE(key.has_value());
    runTask(h->save(false));
    EXPECT_EQ(h->state().submitStatus, SubmitStatus::success);
    const QList<QByteArray> keys = slow.postedKeys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0], key->toUtf8());
    EXPECT_EQ(keys[1], keys[0]);
    EXPECT_FALSE(h->billKey().has_value()); // the next bill gets its own
}

// The server answers a bill's key again only for the same body: a retry carries the number and date of the
// first attempt even when the next number has moved on (the first attempt was stored); only a number clash
// makes it ask for a fresh number.
TEST_F(PosCubitTest, RetryCarriesTheFirstAttemptsNumberUnlessTheNumberWasTaken)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s)});
    // Three different numbers, so that asking for a fresh one at the wrong moment shows up in the
    // posted bill.
    b.service.onSequence("GET", u"/invoices/next-number"_s,
                         {FakeAnswer::json(QJsonObject {{u"number"_s, u"S-7"_s}}),
                          FakeAnswer::json(QJsonObject {{u"number"_s, u"S-8"_s}}),
                          FakeAnswer::json(QJsonObject {{u"number"_s, u"S-9"_s}})});
    b.service.onSequence(
        "POST", u"/invoices"_s,
        {FakeAnswer::bare(504),
         FakeAnswer::error(409, u"Number S-7 is already used. Choose another number."_s, u"number_taken"_s),
         FakeAnswer::json(PosBackend::invoice(u"i9"_s, u"S-8"_s))});
    auto h = b.holder();
    runTask(h->load());
    h->add(rice);
    // The attempts meet a 504, then the number clash, then success. The second must repeat the
    // first exactly, and the third must come with another number.
    for (int attempt = 0; attempt < 3; ++attempt)
        runTask(h->save(false));
    EXPECT_EQ(h->state().submitStatus, SubmitStatus::success);
    const auto posts = b.service.requestsTo("POST", u"/invoices"_s);
    ASSERT_EQ(posts.size(), 3);
    const auto numberOf = [&](int i) {
        return posts[i].json().toObject().value(u"number"_s).toString();
    };
    EXPECT_EQ(posts[1].json(), posts[0].json());
    // numberOf() gives an empty text for a missing number, which would also differ from the first
    // one, so that is ruled out beforehand.
    EXPECT_FALSE(numberOf(2).isEmpty());
    EXPECT_NE(numberOf(2), numberOf(0));
    // The key outlives the change of number: it is still the same sale, even though the body now
    // differs.
    EXPECT_EQ(posts[2].header("Idempotency-Key"), posts[0].header("Idempotency-Key"));
}

TEST_F(PosCubitTest, OfflineBillIsKeptUnderItsKeyWithTheCachedNumber)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s)});
    b.service.on("GET", u"/invoices/next-number"_s,
                 FakeAnswer::json(QJsonObject {{u"number"_s, u"INV-0099"_s}}));
    // The till online once (warming the number), then the server away.
    auto warm = b.holder();
    loadFirm(warm);
    // This holder never loads. It shares the stores of the one before, and the number left there
    // is what it can bill with.
    auto h = b.holder(false);
    h->add(rice);
    runTask(h->save(false));
    ASSERT_EQ(h->state().submitStatus, SubmitStatus::success);
    EXPECT_TRUE(h->state().queued);
    EXPECT_FALSE(h->state().printAfterSave);
    EXPECT_TRUE(h->state().cart.isEmpty());
    h->add(rice);
    // The first queued bill used up the cached number, so the till has to count on from it by
    // itself: INV-0099 is followed by INV-0100, with the zeros kept to the same width.
    runTask(h->save(true));
    EXPECT_TRUE(h->state().queued);
    const QList<PendingSave> kept = b.queue.all();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].body.toObject().value(u"number"_s).toString(), u"INV-0099"_s);
    EXPECT_EQ(kept[1].body.toObject().value(u"number"_s).toString(), u"INV-0100"_s);
    // The two bills hold the same goods, yet they are two sales, and each is queued under a key of
    // its own.
    EXPECT_NE(kept[0].id, kept[1].id);
    EXPECT_TRUE(kept[0].label.startsWith(u"POS bill INV-0099 · 1 item"_s));
}

TEST_F(PosCubitTest, RetryThatEndsOfflineIsKeptUnderTheFirstAttemptsKey)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s)});
    // A 504 comes from a gateway, so the bill fails and is not queued, although it may have been
    // stored behind it.
    b.service.on("POST", u"/invoices"_s, FakeAnswer::bare(504));
    auto warm = b.holder();
    loadFirm(warm);
    warm->add(rice);
    runTask(warm->save(false));
    ASSERT_EQ(warm->state().submitStatus, SubmitStatus::failure);
    // Copied before the retry, since the till lets go of a key once its bill is done.
    const QString key = *warm->billKey();
    // The same bill retried once the server went away: the bill the gateway may have stored keeps one key.
    b.service.on("POST", u"/invoices"_s, FakeAnswer::drop());
    runTask(warm->save(false));
    ASSERT_TRUE(warm->state().queued) << warm->state().error.value_or(QString()).toStdString();
    ASSERT_EQ(b.queue.all().size(), 1);
    // The queue entry is filed under the key of the first attempt. If that attempt was stored
    // after all, sending the entry later with another key would make a second bill.
    EXPECT_EQ(b.queue.all().first().id, key);
}

TEST_F(PosCubitTest, OfflineWithoutACachedNumberKeepsTheCart)
{
    // Nothing is served and no other holder has been online, so the stores hold no bill number.
    // Without one the bill cannot be queued, and the save has to fail with the cart kept.
    auto h = b.holder(false);
    h->add(rice);
    runTask(h->save(false));
    EXPECT_EQ(h->state().submitStatus, SubmitStatus::failure);
    EXPECT_TRUE(h->state().error.has_value());
    EXPECT_EQ(h->state().cart.size(), 1);
    EXPECT_TRUE(b.queue.all().isEmpty());
}

TEST_F(PosCubitTest, ALongListShowsItsFirstScreenAndThenEveryItem)
{
    QJsonArray many;
    for (int i = 0; i < 1500; ++i)
        many.append(PosBackend::item(QString::number(i), u"Item %1"_s.arg(i)));
    b.serve(many);
    auto h = b.holder();
    // Notes how many items each published state holds, which shows whether the list came in one
    // piece or in stages.
    QList<qsizetype> published;
    QObject::connect(h.get(), &HolderBase::changed, [&] { published.append(h->state().items.size()); });
    runTask(h->load());
    ASSERT_EQ(h->state().loadStatus, LoadStatus::success);
    ASSERT_EQ(h->state().items.size(), 1500);
    // Read in slices on several threads, every item lands in its place.
    for (qsizetype i = 0; i < 1500; ++i)
        ASSERT_EQ(h->state().items.at(i), PosBackend::itemOf(QString::number(i), u"Item %1"_s.arg(i))) << i;
    EXPECT_TRUE(h->state().itemsWhole);
    // At least one state must hold some of the items but not all 1500.
    EXPECT_TRUE(std::any_of(published.cbegin(), published.cend(), [](qsizetype n) {
        return n > 0 && n < 1500;
    })) << "the first screen is shown before the rest is read";
    // The search covers the whole list once it is read.
    h->searchChanged(u"item 1499"_s);
    ASSERT_EQ(h->state().visibleItems().size(), 1);
    EXPECT_EQ(h->state().visibleItems().first().id, u"1499"_s);

    // An item that cannot be read, past the first screen, fails the first load as a whole ...
    QJsonArray broken = many;
    // A record with nothing but an id cannot be read as an item. At position 1200 it lies beyond
    // the first screen, so the fault turns up after the list has begun to load.
    broken[1200] = QJsonObject {{u"id"_s, u"x"_s}};
    b.serve(broken);
    auto fresh = b.holder();
    runTask(fresh->load());
    EXPECT_EQ(fresh->state().loadStatus, LoadStatus::failure);
    // No part of the list may stay behind after a failed first load, or the till would look
    // complete while items are missing.
    EXPECT_TRUE(fresh->state().items.isEmpty());
    EXPECT_TRUE(fresh->state().error.has_value());
    // ... as does an answer cut off after its first screen, with the client's message ...
    const QByteArray text = QJsonDocument(many).toJson(QJsonDocument::Compact);
    // Half of the text under a status of 200: the start reads well and the fault appears only
    // where the text breaks off.
    b.service.on("GET", u"/items"_s, FakeAnswer::raw(text.left(text.size() / 2), 200, "application/json"));
    auto cut = b.holder();
    runTask(cut->load());
    EXPECT_EQ(cut->state().loadStatus, LoadStatus::failure);
    EXPECT_TRUE(cut->state().items.isEmpty());
    EXPECT_EQ(cut->state().error, std::optional(u"The server sent an answer that could not be read."_s));
    // ... and a reload that fails keeps what was read before.
    runTask(h->load());
    // This reload meets the same cut answer that failed the fresh holder. Here a full list is
    // already shown, so it stays and no message appears.
    EXPECT_EQ(h->state().items.size(), 1500);
    EXPECT_FALSE(h->state().error.has_value());
}

TEST_F(PosCubitTest, LoadFailuresAndClosing)
{
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s)});
    // The items are served as usual, and the failing bank accounts alone are enough to fail a
    // first load.
    b.service.on("GET", u"/bank-accounts"_s, FakeAnswer::error(500, u"Accounts are down"_s));
    auto h = b.holder();
    runTask(h->load());
    EXPECT_EQ(h->state().loadStatus, LoadStatus::failure);
    EXPECT_EQ(h->state().error, std::optional(u"Accounts are down"_s));

    // Serving again replaces the failing route, and the same holder recovers with a second load.
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s)});
    runTask(h->load());
    ASSERT_EQ(h->state().loadStatus, LoadStatus::success);
    // A failed reload keeps the items and says nothing.
    b.service.on("GET", u"/items"_s, FakeAnswer::error(500, u"Down"_s));
    runTask(h->load());
    EXPECT_EQ(h->state().loadStatus, LoadStatus::success);
    EXPECT_EQ(h->state().items.size(), 1);
    EXPECT_FALSE(h->state().error.has_value());

    // A closed holder publishes nothing, whether loading or saving.
    b.serve({PosBackend::item(u"r"_s, u"Rice"_s), PosBackend::item(u"d"_s, u"Dal"_s)});
    // Two items are served now while the holder still has one, so a reload that got through after
    // closing would show in the size of the list.
    h->add(rice);
    int published = 0;
    QObject::connect(h.get(), &HolderBase::changed, [&] { ++published; });
    // Both tasks are started and left unfinished, so that closing catches a load and a save under
    // way.
    auto loading = h->load();
    auto saving = h->save(false);
    const int beforeClose = published; // the save's "submitting"
    h->close();
    // The tasks are still run to their end after the close: they must finish without publishing
    // anything or touching the state.
    runTask(std::move(loading));
    runTask(std::move(saving));
    EXPECT_EQ(published, beforeClose);
    EXPECT_EQ(h->state().items.size(), 1);
}

} // namespace
} // namespace orvane::test
