/*
 * Checks what the invoice form holds right after loading, in three modes: a new document, an edit
 * of a stored one and a conversion from another document. open() takes the type, then the id to
 * edit, then the id to convert from. The fake service must have its answers before the form loads,
 * since settings and the stored document decide the state. Stored figures are turned back into
 * what a user would have typed, so many checks concern choosing between a percentage and an
 * amount. The last tests cover failed requests and the reload after a change notice.
 */
#include "invoice_form_rig.h"
#include "support/test_text.h"
#include "support/run_task.h"

#include <QDate>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::invoiceJson;
using test::lineJson;

// Each test gets its own rig, so answers set in one test do not reach another.
class InvoiceFormLoad : public testing::Test
{
protected:
    test::InvoiceFormRig rig;
};

// ---- new documents ----

TEST_F(InvoiceFormLoad, NewPurchaseBillHasNoNumberAndNoCashFlag)
{
    // Cash sale is switched on as the default to show that a purchase does not take it.
    rig.givenSettings({{s("defaultCashSale"), true}, {s("defaultRoundOff"), false}});
    auto form = rig.open(s("purchase"));
    const InvoiceFormState &st = form->state();
    EXPECT_EQ(st.number, QString());
    EXPECT_FALSE(st.isCash);
    EXPECT_FALSE(st.roundOff);
    ASSERT_EQ(st.lines.size(), 1);
    EXPECT_TRUE(st.lines.first().isBlank());
    // A new purchase does not even ask for a number, as the empty field alone would not prove.
    EXPECT_TRUE(rig.rig.service.requestsTo("GET", s("/invoices/next-number")).isEmpty());
    EXPECT_EQ(st.formRev, 1);
}

TEST_F(InvoiceFormLoad, NewSaleTakesNumberCashFlagAndDueDate)
{
    rig.givenSettings({{s("defaultCashSale"), true},
                       {s("dueDatesEnabled"), true},
                       {s("defaultCreditDays"), 30},
                       {s("gstEnabled"), false}});
    auto form = rig.open(s("sale"));
    const InvoiceFormState &st = form->state();
    EXPECT_EQ(st.number, s("INV-7"));
    EXPECT_TRUE(st.isCash);
    EXPECT_FALSE(st.gstEnabled);
    // Counted from today, because a new document is dated today.
    EXPECT_EQ(st.dueDate, QDate::currentDate().addDays(30).toString(Qt::ISODate));
    EXPECT_EQ(rig.rig.service.requestsTo("GET", s("/invoices/next-number")).first().query, s("type=sale"));
    // February 2026 has 28 days, so 10 days after the 20th is 2 March.
    EXPECT_EQ(InvoiceFormCubit::plusDays(s("2026-02-20"), 10), s("2026-03-02"));
}

// ---- editing: how stored figures come back into the form ----

TEST_F(InvoiceFormLoad, EditMapsStoredFiguresIntoTheForm)
{
    rig.givenSettings({{s("dueDatesEnabled"), true}, {s("defaultCreditDays"), 15}});
    // Each stored figure below exercises one rule. The two lines differ in whether the discount
    // amount agrees with the percentage, and in zero against non-zero tax rates.
    rig.givenDocument(invoiceJson({{s("total"), 1000},
                                   {s("received"), 980},
                                   {s("tdsAmount"), 20},
                                   {s("tdsRate"), 2},
                                   {s("discountAmount"), 50},
                                   {s("discountPct"), 5},
                                   {s("loyaltyRedeemed"), 12},
                                   {s("loyaltyEarned"), 3},
                                   {s("linkedAmount"), 0},
                                   {s("paymentMode"), s("bank")},
                                   {s("bankAccountId"), s("b1")},
                                   {s("lines"),
                                    QJsonArray {lineJson({{s("quantity"), 1},
                                                          {s("price"), 100},
                                                          {s("discountPct"), 10},
                                                          {s("discountAmount"), 10},
                                                          {s("gstRate"), 0},
                                                          {s("cessRate"), 0}}),
                                                lineJson({{s("quantity"), 1},
                                                          {s("price"), 100},
                                                          {s("discountPct"), 10},
                                                          {s("discountAmount"), 12},
                                                          {s("gstRate"), 18},
                                                          {s("serialNos"), s("A1")}})}}}));
    auto form = rig.open(s("sale"), s("d1"));
    const InvoiceFormState &st = form->state();
    EXPECT_EQ(st.number, s("INV-4"));
    EXPECT_EQ(st.date, s("2026-05-10"));
    EXPECT_EQ(st.dueDate, s("2026-05-25")); // none stored: document date + credit days
    // The date was worked out from the credit days, yet it counts as set, so it is not marked as
    // automatic.
    EXPECT_FALSE(st.dueDateAuto);
    EXPECT_TRUE(st.roundOff); // round-off 0 and a whole total
    EXPECT_TRUE(st.receivedInFull); // 980 = 1,000 − 20 TDS
    EXPECT_EQ(st.received, s("980"));
    EXPECT_EQ(st.bankAccountId, s("b1"));
    EXPECT_EQ(st.paymentMode, s("bank"));
    // 1,000 less 980 received, 20 TDS and 0 linked leaves nothing unpaid.
    EXPECT_DOUBLE_EQ(st.originalUnpaid, 0);
    EXPECT_EQ(st.extras.billDiscount, s("5"));
    EXPECT_TRUE(st.extras.billDiscountIsPct);
    EXPECT_EQ(st.extras.tdsRate, s("2"));
    EXPECT_EQ(st.extras.tcsRate, QString());
    EXPECT_EQ(st.extras.loyaltyRedeem, s("12"));
    // The 12 points redeemed less the 3 earned by this document.
    EXPECT_EQ(st.extras.loyaltyCredit, 9);
    EXPECT_EQ(st.extras.extrasRev, 1);
    ASSERT_EQ(st.lines.size(), 2);
    // 10% of 1 × 100 is the stored 10, so the percentage leads. On the second line the stored 12
    // does not match 10%, so the amount leads.
    EXPECT_FALSE(st.lines[0].discountByAmount);
    // A stored rate of 0 comes back as no rate at all, not as a chosen 0%.
    EXPECT_FALSE(st.lines[0].gstRate.has_value());
    EXPECT_FALSE(st.lines[0].cessRate.has_value());
    EXPECT_TRUE(st.lines[1].discountByAmount);
    EXPECT_EQ(st.lines[1].gstRate, 18.0);
    EXPECT_EQ(st.lines[1].serialNos, s("A1"));
    // Loading is not an edit, even though it fills in a due date that was not stored.
    EXPECT_FALSE(form->hasChanges());
}

// One stored pair of discount amount and percentage, with the text and the unit that the form
// should show for it.
struct BillDiscountRow
{
    const char *name;
    double amount;
    double pct;
    QString text;
    bool isPct;
};

TEST_F(InvoiceFormLoad, BillDiscountReloadsAsWholePerCentElseAmount)
{
    // Only a whole percentage is shown as such. A fraction like 4.7619 is a rounded figure and may
    // not give the exact amount back: of 1,050 it gives 49.99995, not 50. Without any discount the
    // box is empty and set to per cent.
    const QList<BillDiscountRow> rows = {
        {"None", 0, 0, QString(), true},
        {"WholePerCent", 50, 5, s("5"), true},
        {"FractionalPerCent", 50, 4.7619, s("50"), false},
        {"AmountWithoutPerCent", 50, 0, s("50"), false},
    };
    for (const BillDiscountRow &row : rows) {
        SCOPED_TRACE(row.name);
        rig.givenDocument(invoiceJson({{s("discountAmount"), row.amount}, {s("discountPct"), row.pct}}));
        auto form = rig.open(s("sale"), s("d1"));
        EXPECT_EQ(form->state().extras.billDiscount, row.text);
        EXPECT_EQ(form->state().extras.billDiscountIsPct, row.isPct);
    }
}

TEST_F(InvoiceFormLoad, RoundOffFlagFollowsTheStoredFigures)
{
    // A round-off of 0 with a total that still has a fraction means the document was not rounded.
    rig.givenDocument(invoiceJson({{s("total"), 1180.4}, {s("roundOff"), 0}}));
    EXPECT_FALSE(rig.open(s("sale"), s("d1"))->state().roundOff);
    // A stored round-off other than zero is enough to set the flag, whatever the total looks like.
    rig.givenDocument(invoiceJson({{s("total"), 1180.4}, {s("roundOff"), -0.4}}));
    EXPECT_TRUE(rig.open(s("sale"), s("d1"))->state().roundOff);
}

TEST_F(InvoiceFormLoad, ForeignDocumentShowsFiguresInItsOwnCurrency)
{
    // The plain figures are stored in the home currency and the fx ones in the document's own, at
    // a rate of 80. The second payment has no fxAmount, so its figure has to be worked out.
    rig.givenDocument(invoiceJson(
        {{s("currencyCode"), s("USD")},
         {s("exchangeRate"), 80},
         {s("total"), 16000},
         {s("fxTotal"), 200},
         {s("received"), 8000},
         {s("fxReceived"), 100},
         {s("fxBalance"), 60},
         {s("discountAmount"), 400},
         {s("discountPct"), 2.5},
         {s("charges"), QJsonArray {QJsonObject {{s("name"), s("Freight")}, {s("amount"), 800}}}},
         {s("payments"),
          QJsonArray {QJsonObject {{s("mode"), s("cash")}, {s("amount"), 4000}, {s("fxAmount"), 50}},
                      QJsonObject {{s("mode"), s("upi")}, {s("amount"), 4000}}}},
         {s("lines"),
          QJsonArray {lineJson({{s("price"), 8000}, {s("discountAmount"), 800}, {s("discountPct"), 10}})}}}));
    auto form = rig.open(s("sale"), s("d1"));
    const InvoiceFormState &st = form->state();
    // 8,000 ÷ 80, and likewise 800 ÷ 80 = 10 for the discount below.
    EXPECT_EQ(st.lines.first().price, s("100"));
    EXPECT_EQ(st.lines.first().discountAmount, s("10"));
    EXPECT_EQ(st.received, s("50")); // the first part's own figure
    // The first payment fills the main received box, so just the second one becomes an extra part.
    ASSERT_EQ(st.extraParts.size(), 1);
    EXPECT_EQ(st.extraParts.first().amount, s("50")); // 4,000 ÷ 80
    EXPECT_EQ(st.extraParts.first().mode, s("upi"));
    EXPECT_DOUBLE_EQ(st.linkedAmount, 40); // 200 − 100 − 60
    EXPECT_EQ(st.extras.billDiscount, s("5")); // 400 ÷ 80
    // 2.5 is not a whole percentage, so the discount comes back as an amount, in the document's
    // currency.
    EXPECT_FALSE(st.extras.billDiscountIsPct);
    EXPECT_EQ(st.extras.charges.first().amount, s("10"));
    EXPECT_EQ(st.exchangeRate, s("80"));
    EXPECT_EQ(st.currencyCode, s("USD"));
}

// ---- conversion ----

TEST_F(InvoiceFormLoad, ConversionCarriesTheDocumentAndResetsItsPayments)
{
    rig.givenSettings({{s("dueDatesEnabled"), true}, {s("defaultCreditDays"), 7}});
    // The source has payments, links, loyalty points and serials, all of which must not reach the
    // new bill, next to a state, a description and a TCS rate that must.
    rig.givenDocument(invoiceJson({{s("id"), s("po1")},
                                   {s("type"), s("purchase_order")},
                                   {s("number"), s("PO-3")},
                                   {s("invoiceDate"), s("2026-01-05")},
                                   {s("received"), 100},
                                   {s("linkedAmount"), 30},
                                   {s("bankAccountId"), s("b1")},
                                   {s("paymentMode"), s("upi")},
                                   {s("stateOfSupply"), s("29")},
                                   {s("description"), s("Urgent")},
                                   {s("tcsRate"), 1},
                                   {s("loyaltyRedeemed"), 4},
                                   {s("payments"),
                                    QJsonArray {QJsonObject {{s("mode"), s("cash")}, {s("amount"), 50}},
                                                QJsonObject {{s("mode"), s("bank")}, {s("amount"), 50}}}},
                                   {s("lines"), QJsonArray {lineJson({{s("serialNos"), s("S1")}})}}}));
    // The number comes back empty. Unlike a new purchase, a conversion does ask for one, once and
    // for the target type.
    rig.rig.service.on("GET", s("/invoices/next-number"),
                       FakeAnswer::json(QJsonObject {{s("number"), s("")}}));
    auto form = rig.open(s("purchase"), std::nullopt, s("po1"));
    const InvoiceFormState &st = form->state();
    ASSERT_EQ(rig.rig.service.requestsTo("GET", s("/invoices/next-number")).size(), 1);
    EXPECT_EQ(rig.rig.service.requestsTo("GET", s("/invoices/next-number")).first().query,
              s("type=purchase"));
    // The new bill is dated today and not 5 January, and its due date is counted from there and
    // still follows the date.
    EXPECT_EQ(st.date, QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(st.dueDate, QDate::currentDate().addDays(7).toString(Qt::ISODate));
    EXPECT_TRUE(st.dueDateAuto);
    EXPECT_EQ(st.received, QString());
    EXPECT_TRUE(st.extraParts.isEmpty());
    EXPECT_FALSE(st.bankAccountId);
    // The mode is kept as upi although the amounts, the extra part and the bank account are gone.
    EXPECT_EQ(st.paymentMode, s("upi"));
    EXPECT_DOUBLE_EQ(st.linkedAmount, 0);
    EXPECT_EQ(st.lines.first().serialNos, QString());
    EXPECT_EQ(st.stateOfSupply, s("29"));
    EXPECT_EQ(st.description, s("Urgent"));
    EXPECT_EQ(st.extras.tcsRate, s("1"));
    EXPECT_EQ(st.extras.loyaltyRedeem, QString());
    // The request body names the source document, which ties the new bill to the order.
    EXPECT_EQ(form->body().value(s("fromDocumentId")).toString(), s("po1"));
}

// ---- failures ----

TEST_F(InvoiceFormLoad, FailuresReportTheirOwnMessageButOptionalListsDoNot)
{
    rig.rig.service.on("GET", s("/units"), FakeAnswer::error(500, s("Units are down.")));
    // make() is used with an explicit load, because this load is meant to fail.
    auto form = rig.make(s("sale"));
    test::runTask(form->load());
    EXPECT_EQ(form->state().loadStatus, LoadStatus::failure);
    EXPECT_EQ(form->state().error, s("Units are down."));

    rig.rig.service.on("GET", s("/units"), FakeAnswer::json(QJsonArray()));
    rig.rig.service.on("GET", s("/currencies"), FakeAnswer::error(500, s("No currencies.")));
    // Godowns are switched on so that their failing list matters to this load.
    rig.givenSettings({{s("godownsEnabled"), true}});
    rig.rig.service.on("GET", s("/godowns"), FakeAnswer::error(500, s("No godowns.")));
    // The same form is loaded again after its failure. Units are required, whereas currencies and
    // godowns may fail and just stay empty.
    test::runTask(form->load());
    EXPECT_EQ(form->state().loadStatus, LoadStatus::success);
    EXPECT_TRUE(form->state().currencies.isEmpty());
    EXPECT_TRUE(form->state().godowns.isEmpty());

    rig.rig.service.on("GET", s("/invoices/d9"), FakeAnswer::error(404, s("Not found.")));
    auto edit = rig.make(s("sale"), s("d9"));
    test::runTask(edit->load());
    EXPECT_EQ(edit->state().loadStatus, LoadStatus::failure);
    // A stored document that cannot be fetched fails the load with the server's own message.
    EXPECT_EQ(edit->state().error, s("Not found."));
}

TEST_F(InvoiceFormLoad, LookupsReloadOnAChangeNotice)
{
    auto form = rig.open(s("sale"));
    // The new list is served before the notice goes out, so the reload is sure to find it.
    rig.givenParties({test::partyJson(s("p1"), s("Asha Stores")), test::partyJson(s("p2"), s("Bala"))});
    rig.rig.bus.publish(DataTopic::parties);
    // publish() does not wait for the reload, so the state is polled until both parties are there.
    EXPECT_TRUE(test::waitUntil([&] { return form->state().parties.size() == 2; }));
}

} // namespace
} // namespace orvane
