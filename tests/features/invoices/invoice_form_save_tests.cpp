/*
 * Tests what happens to an invoice form between the last edit and the server's answer: the checks
 * that refuse it, the JSON body built from it, and the save itself. Most tests start from
 * filled(), a form that passes the checks, and then change the one thing under test. Saving goes
 * through the checks and the credit limit before a POST or PUT is sent, so the tests read both the
 * form's state and the requests recorded by the fake service. Answers must be registered before
 * the step that asks for them.
 */
#include "invoice_form_rig.h"
#include "support/run_task.h"
#include "support/test_text.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace orvane {
namespace {

using test::FakeAnswer;

// The fixture's party owes 1000 against a limit of 1200, so a sale of 1000 passes the credit limit
// only if at least 800 of it is received. Tests about something else therefore enter a received
// amount before they save.
class InvoiceFormSave : public testing::Test
{
protected:
    InvoiceFormSave()
    {
        // The 30 loyalty points are the bound that the loyalty rows test against: redeeming 31 is
        // refused as more than the customer has.
        rig.givenParties(
            {test::partyJson(s("p1"), s("Asha Stores"),
                             {{s("balance"), 1000}, {s("creditLimit"), 1200}, {s("loyaltyPoints"), 30}})});
        // With two accounts a test can pick b2 and prove that the chosen one is sent, not just the
        // first in the list.
        rig.givenBankAccounts({test::bankJson(s("b1"), s("Current")), test::bankJson(s("b2"), s("Savings"))});
        // The id new1 differs from the d1 of the default record, so a savedId of new1 can only
        // come from this answer.
        rig.rig.service.on("POST", s("/invoices"),
                           FakeAnswer::json(test::invoiceJson({{s("id"), s("new1")}}), 201));
    }

    // A saveable document of `type`: the party and one line of 10 × 100 without GST.
    std::shared_ptr<InvoiceFormCubit> filled(const QString &type, const QJsonObject &settings = {})
    {
        // The firm's settings are read during the load, so they have to be in place before open().
        rig.givenSettings(settings);
        auto form = rig.open(type);
        form->numberChanged(s("N-1"));
        form->partySelected(form->state().parties.first());
        // The form hands out the row ids, so the id of the row it starts with is read back from
        // the state.
        const int uid = form->state().lines.first().uid;
        form->lineNameChanged(uid, s("Rice"));
        form->lineQtyChanged(uid, s("10"));
        form->linePriceChanged(uid, s("100"));
        return form;
    }

    // Read afresh for each edit rather than stored, because save-and-new replaces the rows and an
    // id taken earlier may no longer match one.
    static int firstUid(const InvoiceFormCubit &form) { return form.state().lines.first().uid; }

    // Destroyed with the fixture after each test, which also closes the forms that the test
    // opened.
    test::InvoiceFormRig rig;
};

// ---- the ordered checks ----

struct IssueRow
{
    // Shown by SCOPED_TRACE when an expectation fails, which is the only way to tell the rows of
    // the loop apart.
    const char *name;
    QString type;
    QJsonObject settings;
    // Applied to a form that passes the checks, and expected to break exactly the rule the row is
    // about.
    std::function<void(InvoiceFormCubit &)> edit;
    QString key; // "row" stands for the first row's key
    QString message;
};

// Runs each row on its own newly loaded form, so an edit can't leak into the next row. The form
// has to be free of issues before the edit and report the expected key and message after it.
TEST_F(InvoiceFormSave, FirstIssueOneRowPerCheck)
{
    // The rows' lambdas capture this one by reference, so it has to be declared before the list
    // and live as long as the loop.
    const auto row1 = [](InvoiceFormCubit &f) {
        return f.state().lines.first().uid;
    };
    // The limits follow from the total of 1000 that filled() gives: 1001 received is one too many,
    // and 30 points worth 50 each make 1500, more than the bill. Where one edit could trip two
    // rules, the row is set up so that the rule it is about is reported.
    const QList<IssueRow> rows = {
        {"1Number",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) { f.numberChanged(s("  ")); },
         s("number"),
         s("Enter the invoice number.")},
        {"1NumberLabelWithoutDot",
         s("delivery_challan"),
         {},
         [](InvoiceFormCubit &f) { f.numberChanged(QString()); },
         s("number"),
         s("Enter the challan no.")},
        {"2UnsavedParty",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) { f.partyNameChanged(s(" Ravi ")); },
         s("party"),
         s("\"Ravi\" is not a saved party. Pick one from the list or add it first.")},
        {"3NoPartyCustomer",
         s("credit_note"),
         {},
         [](InvoiceFormCubit &f) { f.partyNameChanged(QString()); },
         s("party"),
         s("Select a customer.")},
        {"3NoPartyParty",
         s("delivery_challan"),
         {},
         [](InvoiceFormCubit &f) { f.partyNameChanged(QString()); },
         s("party"),
         s("Select a party.")},
        {"4OnlyBlankRows",
         s("sale"),
         {},
         [&](InvoiceFormCubit &f) {
             // All three values that filled() typed have to go. With only the name cleared the row
             // still counts as an item and is refused for its missing name instead, as the row
             // 5Name shows.
             f.lineNameChanged(row1(f), QString());
             f.lineQtyChanged(row1(f), QString());
             f.linePriceChanged(row1(f), QString());
         },
         s("items"),
         s("Add at least one item.")},
        {"5Name",
         s("sale"),
         {},
         [&](InvoiceFormCubit &f) { f.lineNameChanged(row1(f), s(" ")); },
         s("row"),
         s("Row 1: enter the item name.")},
        {"6Quantity",
         s("sale"),
         {},
         [&](InvoiceFormCubit &f) { f.lineQtyChanged(row1(f), s("0")); },
         s("row"),
         s("Row 1: enter a quantity greater than 0.")},
        {"7Decimals",
         s("sale"),
         {},
         [&](InvoiceFormCubit &f) { f.lineQtyChanged(row1(f), s("1.255")); },
         s("row"),
         s("Row 1: quantity can have at most 2 decimal places.")},
        {"8Whole",
         s("sale"),
         {{s("quantityDecimals"), 0}},
         [&](InvoiceFormCubit &f) { f.lineQtyChanged(row1(f), s("2.5")); },
         s("row"),
         s("Row 1: quantity must be a whole number.")},
        {"9Price",
         s("sale"),
         {},
         [&](InvoiceFormCubit &f) { f.linePriceChanged(row1(f), s("-1")); },
         s("row"),
         s("Row 1: enter a valid price.")},
        {"10DiscountPct",
         s("sale"),
         {},
         [&](InvoiceFormCubit &f) { f.lineDiscountPctChanged(row1(f), s("101")); },
         s("row"),
         s("Row 1: discount must be between 0 and 100%.")},
        {"11DiscountAmount",
         s("sale"),
         {},
         [&](InvoiceFormCubit &f) {
             // Ten units without a price come to nothing, so a discount of 5 is already more than
             // the line's amount.
             f.linePriceChanged(row1(f), QString()); // no gross: no per cent is derived to fail first
             f.lineDiscountAmountChanged(row1(f), s("5"));
         },
         s("row"),
         s("Row 1: discount is more than the amount.")},
        {"11DiscountPctUnreadable",
         s("sale"),
         {},
         [&](InvoiceFormCubit &f) { f.lineDiscountPctChanged(row1(f), s("1O")); },
         s("row"),
         s("Row 1: enter a valid discount.")},
        {"11DiscountAmountUnreadable",
         s("sale"),
         {},
         [&](InvoiceFormCubit &f) { f.lineDiscountAmountChanged(row1(f), s("5o")); },
         s("row"),
         s("Row 1: enter a valid discount.")},
        {"13CessUnreadable",
         s("sale"),
         {{s("cessEnabled"), true}},
         [&](InvoiceFormCubit &f) { f.lineCessRateChanged(row1(f), s("1x2")); },
         s("row"),
         s("Row 1: enter a valid cess rate.")},
        {"12Serials",
         s("sale"),
         {{s("serialTrackingEnabled"), true}},
         [&](InvoiceFormCubit &f) {
             // Three units against the two serial numbers A and B, which are separated by a line
             // break; the message names both counts.
             f.lineQtyChanged(row1(f), s("3"));
             f.lineSerialsChanged(row1(f), s("A\nB"));
         },
         s("row"),
         s("Row 1: enter one serial number per unit (quantity 3, serial numbers 2).")},
        {"13Mrp",
         s("sale"),
         {},
         [&](InvoiceFormCubit &f) { f.lineMrpChanged(row1(f), s("abc")); },
         s("row"),
         s("Row 1: enter a valid MRP.")},
        {"14BillDiscountPct",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) { f.billDiscountChanged(s("120")); },
         s("billDiscount"),
         s("The bill discount must be between 0 and 100%.")},
        {"14BillDiscountAmount",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) {
             // The discount starts out as a per cent, as the row above shows, so it is switched to
             // an amount to reach the amount's own message.
             f.billDiscountModeChanged(false);
             f.billDiscountChanged(s("x"));
         },
         s("billDiscount"),
         s("Enter a valid bill discount.")},
        {"15ChargeName",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) {
             // A new charge is already named "Shipping", so the name has to be cleared to fail
             // this check. The amount of 5 leaves the name as the only thing wrong.
             f.addCharge();
             f.chargeNameChanged(f.state().extras.charges.first().key, QString());
             f.chargeAmountChanged(f.state().extras.charges.first().key, s("5"));
         },
         s("charges"),
         s("Name each additional charge.")},
        {"16ChargeAmount",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) { f.addCharge(); },
         s("charges"),
         s("Enter the amount of \"Shipping\".")},
        {"17Tds",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) { f.tdsRateChanged(s("35")); },
         s("tax"),
         s("TDS must be between 0 and 30%.")},
        {"18LoyaltyWhole",
         s("sale"),
         {{s("loyaltyEnabled"), true}},
         [](InvoiceFormCubit &f) { f.loyaltyRedeemChanged(s("2.5")); },
         s("loyalty"),
         s("Enter the loyalty points to redeem as a whole number.")},
        {"19LoyaltyAvailable",
         s("sale"),
         {{s("loyaltyEnabled"), true}},
         [](InvoiceFormCubit &f) { f.loyaltyRedeemChanged(s("31")); },
         s("loyalty"),
         s("The customer has only 30 loyalty points.")},
        {"20LoyaltyWorth",
         s("sale"),
         {{s("loyaltyEnabled"), true}, {s("loyaltyPointValue"), 50}},
         [](InvoiceFormCubit &f) { f.loyaltyRedeemChanged(s("30")); },
         s("loyalty"),
         s("The points redeemed are worth more than the bill.")},
        {"21ReceivedInvalid",
         s("purchase"),
         {},
         [](InvoiceFormCubit &f) { f.receivedChanged(s("-5")); },
         s("received"),
         s("Enter a valid paid amount.")},
        {"22ReceivedAboveTotal",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) { f.receivedChanged(s("1001")); },
         s("received"),
         s("Received amount cannot be more than the total.")},
        {"23EmptyPart",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) { f.addPart(); },
         s("payments"),
         s("Enter the amount of each payment, or remove the empty one.")},
        {"24PartBank",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) {
             // The mode stays as addPart() set it, and that mode needs a bank account. With the
             // amount filled in, the missing account is what gets reported.
             f.addPart();
             f.partAmountChanged(f.state().extraParts.first().key, s("10"));
         },
         s("payments"),
         s("Select the bank account.")},
        {"25PartsAboveTotal",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) {
             // A cheque needs no bank account here, so the check goes on to the sum, where 1200 is
             // above the total of 1000.
             f.addPart();
             f.partModeChanged(f.state().extraParts.first().key, s("cheque"));
             f.partAmountChanged(f.state().extraParts.first().key, s("1200"));
         },
         s("payments"),
         s("The payments add up to more than the total.")},
        {"26ReceivedAndPartsAboveTotal",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) {
             // Neither amount is above the total alone, but 600 and 500 make 1100 against 1000, so
             // the check has to add the first payment to the extra parts.
             f.receivedChanged(s("600"));
             f.addPart();
             f.partModeChanged(f.state().extraParts.first().key, s("cheque"));
             f.partAmountChanged(f.state().extraParts.first().key, s("500"));
         },
         s("payments"),
         s("The payments add up to more than the total.")},
        {"28FirstPartBank",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) {
             // The first payment follows the same bank rule as the extra parts: 10 received by upi
             // with no account chosen is refused.
             f.paymentModeChanged(s("upi"));
             f.receivedChanged(s("10"));
         },
         s("payments"),
         s("Select the bank account.")},
        {"29ExchangeRate",
         s("sale"),
         {},
         [](InvoiceFormCubit &f) { f.currencyChanged(s("USD")); },
         s("currency"),
         s("Enter the exchange rate for USD.")},
    };
    // An ASSERT that fails returns from the whole test, so the rows after it don't run; a failed
    // EXPECT lets the loop go on.
    for (const IssueRow &row : rows) {
        SCOPED_TRACE(row.name);
        auto form = filled(row.type, row.settings);
        // Proves that the issue found below comes from the row's edit and wasn't there before it.
        ASSERT_FALSE(form->firstIssue()) << form->firstIssue()->message.toStdString();
        row.edit(*form);
        const std::optional<FormIssue> issue = form->firstIssue();
        ASSERT_TRUE(issue);
        EXPECT_EQ(issue->message, row.message);
        // The key is built from the row's id while the message counts by position: a first row
        // with id 7 gives "row:7" but still reads "Row 1".
        EXPECT_EQ(issue->key, row.key == s("row") ? s("row:") + QString::number(firstUid(*form)) : row.key);
    }
}

// Payments linked to the stored sale count towards its total. With 600 of 1000 linked, 400 is left
// to receive, so 500 is refused although it is below the total itself.
TEST_F(InvoiceFormSave, LinkedPaymentsCheckNamesTheLinkedAmount)
{
    // Ten units at 100 without tax match the stored total of 1000, so the sum is the same whether
    // it is read or worked out again from the line.
    rig.givenDocument(test::invoiceJson(
        {{s("total"), 1000},
         {s("received"), 0},
         {s("linkedAmount"), 600},
         {s("roundOff"), 0},
         {s("lines"), QJsonArray {test::lineJson({{s("quantity"), 10}, {s("price"), 100}})}}}));
    auto form = rig.open(s("sale"), s("d1"));
    form->receivedChanged(s("500"));
    const std::optional<FormIssue> issue = form->firstIssue();
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->key, s("received"));
    EXPECT_EQ(issue->message,
              s("Payments of \u20B9 600.00 are already linked to this sale; reduce the amount "
                "received here."));
}

TEST_F(InvoiceFormSave, PurchaseBillMayGoWithoutANumberAndZeroChargesAreNeitherRefusedNorSent)
{
    // Both options are switched on so that the zero values are the reason nothing is sent, not a
    // disabled option.
    auto form =
        filled(s("purchase"), {{s("additionalChargesEnabled"), true}, {s("billDiscountEnabled"), true}});
    form->numberChanged(QString());
    form->addCharge();
    form->chargeAmountChanged(form->state().extras.charges.first().key, s("0"));
    form->billDiscountChanged(s("0"));
    EXPECT_FALSE(form->firstIssue());
    const QJsonObject body = form->body();
    // A missing key also reads as an empty array here, so this holds whether the body leaves
    // charges out or sends an empty list.
    EXPECT_EQ(body.value(s("charges")).toArray(), QJsonArray());
    // The discount keys have to be absent altogether; a discount sent as 0 would fail here.
    EXPECT_FALSE(body.contains(s("discountPct")) || body.contains(s("discountAmount")));
}

// ---- the request body ----

QJsonObject parse(const char *json)
{
    // Text that isn't valid JSON yields an empty object, so a typing error in an expected body
    // shows up as a failed comparison, not as a parse error.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Turns on the optional fields and compares the whole body, so a missing key fails the test as
// much as an extra one. body() is read without the checks: two serial numbers for ten units would
// be refused on saving, yet they are still written out.
TEST_F(InvoiceFormSave, BodyOfASaleWithEveryOptionOn)
{
    auto form = filled(s("sale"),
                       {{s("billDiscountEnabled"), true},
                        {s("additionalChargesEnabled"), true},
                        {s("tcsEnabled"), true},
                        {s("tdsEnabled"), true},
                        {s("cessEnabled"), true},
                        {s("batchTrackingEnabled"), true},
                        {s("serialTrackingEnabled"), true},
                        {s("mrpEnabled"), true},
                        {s("dueDatesEnabled"), true},
                        {s("loyaltyEnabled"), true}});
    const int uid = firstUid(*form);
    // The due date follows this date. No credit days are set here, and the expected 2026-06-16 is
    // 15 days later.
    form->dateChanged(s("2026-06-01"));
    form->lineGstRateChanged(uid, 18);
    form->lineCessRateChanged(uid, s("1"));
    // The line's discount was typed as an amount, so the body carries discountAmount 50 and no
    // discountPct, although 50 of 1000 is also 5 per cent.
    form->lineDiscountAmountChanged(uid, s("50"));
    form->lineBatchChanged(uid, s(" B1 "));
    form->lineExpiryChanged(uid, s("2027-01-01"));
    // The grouping comma is accepted on input and gone from the body, which has the number 1200.
    form->lineMrpChanged(uid, s("1,200"));
    // The repeated S1 is dropped and the rest are joined again with a comma and a space, giving
    // "S1, S2".
    form->lineSerialsChanged(uid, s("S1,S2,S1"));
    form->billDiscountChanged(s("10"));
    form->addCharge();
    form->chargeAmountChanged(form->state().extras.charges.first().key, s("40"));
    form->tcsRateChanged(s("1"));
    form->tdsRateChanged(s("2"));
    form->loyaltyRedeemChanged(s("5"));
    // The first payment is 100 by bank into b2 and the part added below is 50 in cash. The body
    // lists both under payments, with a null account for the cash, and sends their sum of 150 as
    // received.
    form->paymentModeChanged(s("bank"));
    form->bankAccountChanged(s("b2"));
    form->receivedChanged(s("100"));
    form->addPart();
    form->partModeChanged(form->state().extraParts.first().key, s("cash"));
    form->partAmountChanged(form->state().extraParts.first().key, s("50"));
    // The spaces around this text, the shipping address and the batch number are there to show
    // that the body trims them.
    form->descriptionChanged(s("  Thanks  "));
    form->shippingAddressChanged(s(" Dock 4 "));

    // Objects compare by key and value, so the order in which the keys are written here doesn't
    // matter.
    const QJsonObject want = parse(R"({
        "type": "sale", "number": "N-1", "invoiceDate": "2026-06-01", "isCash": false, "partyId": "p1",
        "partyName": "Asha Stores", "phone": "", "billingAddress": "", "stateOfSupply": null,
        "roundOff": true, "pricesIncludeTax": false, "received": 150, "paymentMode": "bank",
        "bankAccountId": "b2",
        "payments": [{"mode": "bank", "bankAccountId": "b2", "amount": 100},
                     {"mode": "cash", "bankAccountId": null, "amount": 50}],
        "discountPct": 10, "charges": [{"name": "Shipping", "amount": 40}], "tcsRate": 1, "tdsRate": 2,
        "loyaltyRedeem": 5, "shippingAddress": "Dock 4", "dueDate": "2026-06-16", "description": "Thanks",
        "lines": [{"itemId": null, "name": "Rice", "quantity": 10, "unit": null, "price": 100,
                   "discountAmount": 50, "gstRate": 18, "hsnCode": null, "cessRate": 1, "batchNo": "B1",
                   "expiryDate": "2027-01-01", "mrp": 1200, "serialNos": "S1, S2"}]})");
    EXPECT_EQ(form->body(), want) << QJsonDocument(form->body()).toJson().toStdString();
}

// Edits fields that an estimate with these settings must not send. The form takes the values, but
// body() drops them: serial numbers, cess, bill discount and tcs have no key at all, while
// received goes out as 0 and the bank account as null.
TEST_F(InvoiceFormSave, BodyOfAnEstimateWithOptionsOff)
{
    auto form = filled(s("estimate"), {{s("shippingAddressEnabled"), false}});
    const int uid = firstUid(*form);
    form->lineDiscountPctChanged(uid, s("5"));
    form->lineSerialsChanged(uid, s("S1"));
    form->lineCessRateChanged(uid, s("1"));
    form->billDiscountChanged(s("10"));
    form->tcsRateChanged(s("1"));
    form->receivedChanged(s("100"));
    form->bankAccountChanged(s("b1"));
    // The currency and its rate do go out with an estimate, as does the line's discount of 5 per
    // cent.
    form->currencyChanged(s("USD"));
    form->exchangeRateChanged(s("80"));
    const QJsonObject want = parse(R"({
        "type": "estimate", "number": "N-1", "isCash": false, "partyId": "p1",
        "partyName": "Asha Stores", "phone": "", "billingAddress": "", "stateOfSupply": null,
        "roundOff": true, "pricesIncludeTax": false, "received": 0, "paymentMode": "cash",
        "bankAccountId": null, "currencyCode": "USD", "exchangeRate": 80, "description": "",
        "lines": [{"itemId": null, "name": "Rice", "quantity": 10, "unit": null, "price": 100,
                   "discountPct": 5, "gstRate": null, "hsnCode": null}]})");
    QJsonObject got = form->body();
    // The test never sets the date, so the body holds whatever date the form started with, and no
    // literal could match it.
    got.remove(s("invoiceDate"));
    EXPECT_EQ(got, want) << QJsonDocument(got).toJson().toStdString();
}

// ---- saving ----

TEST_F(InvoiceFormSave, FailedCheckNeverReachesTheServer)
{
    // With the number cleared, save() has to stop at the first check: the state names the field
    // and the service records no POST.
    auto form = filled(s("sale"));
    form->numberChanged(QString());
    test::runTask(form->save(false));
    EXPECT_EQ(form->state().submitStatus, SubmitStatus::failure);
    EXPECT_EQ(form->state().issue->key, s("number"));
    EXPECT_TRUE(rig.rig.service.requestsTo("POST", s("/invoices")).isEmpty());
}

TEST_F(InvoiceFormSave, SecondSaveWhileSubmittingIsIgnored)
{
    // Replaces the fixture's answer with a delayed one, so that the first save is still waiting
    // when the second is called.
    rig.rig.service.on("POST", s("/invoices"),
                       FakeAnswer::json(test::invoiceJson({{s("id"), s("new1")}}), 201).after(200));
    auto form = filled(s("sale"));
    // Receiving the full 1000 leaves the party owing its old 1000, below the limit of 1200, so no
    // credit prompt gets in the way.
    form->receivedInFullToggled(true);
    // The task is kept and not yet waited for. save() has already set the state to submitting when
    // it returns, and that status makes the second call finish without sending anything.
    auto first = form->save(false);
    EXPECT_EQ(form->state().submitStatus, SubmitStatus::submitting);
    test::runTask(form->save(false));
    test::runTask(std::move(first));
    EXPECT_EQ(rig.rig.service.requestsTo("POST", s("/invoices")).size(), 1);
    EXPECT_EQ(form->state().result, InvoiceFormResult::saved);
    EXPECT_EQ(form->state().savedId, s("new1"));
}

TEST_F(InvoiceFormSave, CreditLimitWarnPromptsThenSavesWithTheWishesKept)
{
    auto form = filled(s("sale")); // owes 1,000 + 1,000 over a limit of 1,200
    // The arguments ask for a new document afterwards and for printing. Without a limit mode in
    // the settings the form warns: it raises creditPrompt, stores both wishes and goes back to
    // idle without a request.
    test::runTask(form->save(true, true));
    EXPECT_EQ(form->state().creditPrompt, 1);
    EXPECT_TRUE(form->state().pendingAndNew);
    EXPECT_TRUE(form->state().printAfterSave);
    EXPECT_EQ(form->state().submitStatus, SubmitStatus::idle);
    EXPECT_TRUE(rig.rig.service.requestsTo("POST", s("/invoices")).isEmpty());

    // The third argument says that the user accepted the warning. The first two come from the
    // state, so the wishes survive the prompt and the result is savedAndNew.
    test::runTask(form->save(form->state().pendingAndNew, form->state().printAfterSave, true));
    EXPECT_EQ(rig.rig.service.requestsTo("POST", s("/invoices")).size(), 1);
    EXPECT_EQ(form->state().result, InvoiceFormResult::savedAndNew);
}

TEST_F(InvoiceFormSave, CreditLimitBlockRefusesWithoutARequest)
{
    auto form = filled(s("sale"), {{s("creditLimitMode"), s("block")}});
    // The third argument, which gets past a warning, has no effect in block mode. The old 1000
    // plus this sale's 1000 make the 2,000.00 in the message.
    test::runTask(form->save(false, false, true));
    EXPECT_EQ(form->state().submitStatus, SubmitStatus::failure);
    EXPECT_EQ(
        form->state().error,
        s("Asha Stores will owe \u20B9 2,000.00, over the credit limit of \u20B9 1,200.00. Take a payment "
          "first or raise the limit."));
    // The refusal is about the party's debt and not about one field, so it is reported as error
    // and leaves issue empty.
    EXPECT_FALSE(form->state().issue);
    EXPECT_TRUE(rig.rig.service.requestsTo("POST", s("/invoices")).isEmpty());
}

TEST_F(InvoiceFormSave, SaveAndNewCarriesWhatItShouldAndStartsAFreshBaseline)
{
    // The first load gets INV-8 as well, but filled() types N-1 over it. Finding INV-8 after the
    // save therefore proves that the form took a number for the next document.
    rig.rig.service.on("GET", s("/invoices/next-number"),
                       FakeAnswer::json(QJsonObject {{s("number"), s("INV-8")}}));
    auto form = filled(
        s("sale"),
        {{s("dueDatesEnabled"), true}, {s("defaultCreditDays"), 5}, {s("creditLimitMode"), s("warn")}});
    form->receivedChanged(s("900")); // owes 1,100: within the limit
    form->dateChanged(s("2026-06-01"));
    // No tax rate is set on the line, so this leaves the total at 1000 and the party still within
    // its limit.
    form->pricesIncludeTaxChanged(true);
    form->descriptionChanged(s("Gone next"));
    // Copied before the save, because the save is expected to raise it by one.
    const int formRev = form->state().formRev;
    test::runTask(form->save(true));
    const InvoiceFormState &st = form->state();
    EXPECT_EQ(st.result, InvoiceFormResult::savedAndNew);
    EXPECT_EQ(st.submitStatus, SubmitStatus::success);
    EXPECT_EQ(st.savedId, s("new1"));
    EXPECT_EQ(st.number, s("INV-8"));
    EXPECT_EQ(st.date, s("2026-06-01"));
    // The due date is worked out again from the kept date: 2026-06-01 plus the 5 default credit
    // days.
    EXPECT_EQ(st.dueDate, s("2026-06-06"));
    EXPECT_TRUE(st.pricesIncludeTax);
    EXPECT_FALSE(st.partyId);
    EXPECT_EQ(st.description, QString());
    EXPECT_EQ(st.received, QString());
    EXPECT_EQ(st.lines.size(), 1);
    EXPECT_EQ(st.formRev, formRev + 1);
    EXPECT_EQ(st.parties.size(), 1);
    // The carried date and tax choice belong to the new starting point, so an untouched next
    // document doesn't count as changed.
    EXPECT_FALSE(form->hasChanges());
}

TEST_F(InvoiceFormSave, NextNumberFailureAfterSaveAndNewStillClearsTheStoredDocument)
{
    auto form = filled(s("sale"));
    form->receivedChanged(s("1000"));
    // Registered after filled(), so the form loads normally and only the request for the number
    // after the save fails.
    rig.rig.service.on("GET", s("/invoices/next-number"), FakeAnswer::error(503, s("Numbers unavailable.")));
    test::runTask(form->save(true));
    const InvoiceFormState &st = form->state();
    // The document is stored by now, so the result stays savedAndNew and the form is still
    // emptied; only the number is missing and the error is shown.
    EXPECT_EQ(st.result, InvoiceFormResult::savedAndNew);
    EXPECT_EQ(st.savedId, s("new1"));
    EXPECT_EQ(st.number, QString());
    EXPECT_EQ(st.error, s("Numbers unavailable."));
    EXPECT_FALSE(st.partyId);
    // The lookups reload after the save (its change notices) and leave the message on show.
    ASSERT_TRUE(test::waitUntil([&] { return rig.rig.service.requestsTo("GET", s("/units")).size() > 1; }));
    // Waits for the reload to finish, since an answer that came in later could still change the
    // state after the check below.
    ASSERT_TRUE(rig.rig.service.settle());
    EXPECT_EQ(form->state().error, s("Numbers unavailable."));
    // Saving again is a new document that has to be filled first, not the stored one again.
    test::runTask(form->save(false));
    // The count is still the one POST from before: the emptied form has no number or party and
    // fails the checks.
    EXPECT_EQ(rig.rig.service.requestsTo("POST", s("/invoices")).size(), 1);
}

TEST_F(InvoiceFormSave, ServerRefusalKeepsTheFormAndShowsItsMessage)
{
    // Replaces the 201 answer with a refusal. The form must keep what was typed and still count as
    // changed, so that the user can correct the number and save again.
    rig.rig.service.on(
        "POST", s("/invoices"),
        FakeAnswer::error(409, s("Number N-1 is already used. Choose another number."), s("number_taken")));
    auto form = filled(s("sale"));
    form->receivedChanged(s("1000"));
    test::runTask(form->save(false));
    EXPECT_EQ(form->state().submitStatus, SubmitStatus::failure);
    EXPECT_EQ(form->state().error, s("Number N-1 is already used. Choose another number."));
    EXPECT_EQ(form->state().number, s("N-1"));
    EXPECT_TRUE(form->hasChanges());
}

// Covers the switch from PUT to POST. The first save updates d1, after which the form must forget
// that id, or the next document would overwrite the stored one.
TEST_F(InvoiceFormSave, SaveAndNewAfterEditingSavesTheNextDocumentAsNew)
{
    rig.givenDocument(test::invoiceJson({{s("lines"), QJsonArray {test::lineJson({})}}}));
    rig.rig.service.on("PUT", s("/invoices/d1"), FakeAnswer::json(test::invoiceJson({})));
    auto form = rig.open(s("sale"), s("d1"));
    form->receivedInFullToggled(true);
    test::runTask(form->save(true));
    ASSERT_EQ(form->state().result, InvoiceFormResult::savedAndNew);
    // The new document starts without a party and with an empty row, so both are filled in again.
    // The price stays empty, which the checks accept.
    form->partySelected(form->state().parties.first());
    form->lineNameChanged(firstUid(*form), s("Tea"));
    form->lineQtyChanged(firstUid(*form), s("1"));
    form->receivedInFullToggled(true);
    test::runTask(form->save(false));
    // One request of each kind: the edit went to d1 and the second save created a new document.
    EXPECT_EQ(rig.rig.service.requestsTo("PUT", s("/invoices/d1")).size(), 1);
    EXPECT_EQ(rig.rig.service.requestsTo("POST", s("/invoices")).size(), 1);
}

} // namespace
} // namespace orvane
