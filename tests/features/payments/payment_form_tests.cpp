/*
 * Drives a payment form against scripted service answers and checks two results: the state it
 * shows and the requests it sends. A test sets the answers on the shared rig, builds a form and
 * usually loads it, then feeds it user events and runs its async calls to completion before
 * reading anything. Answers have to be set before the call that asks for them. The link rows are
 * the thread through most tests: they come from the open documents, depend on party and currency,
 * take typed or automatic amounts, are checked on save and end up as allocations in the body.
 */
#include "payments_rig.h"
#include "support/run_task.h"
#include "support/test_text.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;

// Joins the rows' ids in display order, so one comparison checks which rows exist and how they are
// sorted.
QStringList rowIds(const PaymentFormState &state)
{
    QStringList ids;
    for (const LinkRow &row : state.links)
        ids << row.invoiceId;
    return ids;
}

// Gives the link amounts as the texts in the fields, not as numbers; a row with nothing linked
// gives an empty string.
QStringList rowAmounts(const PaymentFormState &state)
{
    QStringList amounts;
    for (const LinkRow &row : state.links)
        amounts << row.amount;
    return amounts;
}

class PaymentFormTest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so answers and recorded requests do
    // not carry over from one test to the next.
    test::PaymentsRig rig;
};

// ---- link rows ----

TEST_F(PaymentFormTest, LinkRowsRunOldestFirstAndNameTheNotes)
{
    // The later sale is listed first and the debit note comes from a separate answer dated between
    // the two sales. The expected order s2 (2 April), dn1 (5 April), s1 (10 April) therefore needs
    // both answers merged and sorted by date.
    rig.givenUnpaid(s("sale"), s("p1"),
                    {test::docJson(s("s1"), s("sale"), s("2024-04-10"), 300),
                     test::docJson(s("s2"), s("sale"), s("2024-04-02"), 200)});
    rig.givenUnpaid(s("debit_note"), s("p1"),
                    {test::docJson(s("dn1"), s("debit_note"), s("2024-04-05"), 50)});
    auto form = rig.loaded(PaymentKind::paymentIn(), s("p1"));
    EXPECT_EQ(rowIds(form->state()), (QStringList {s("s2"), s("dn1"), s("s1")}));
    // A note's number carries its document type, which tells it apart from the invoices in the
    // same list.
    EXPECT_EQ(form->state().links[1].number, s("DN1 · Debit Note"));
    EXPECT_EQ(form->state().links[0].unpaid, 200);
    // Loading the first rows counts as revision 1; the auto link tests below rely on that starting
    // value.
    EXPECT_EQ(form->state().linksRev, 1);
    EXPECT_EQ(form->state().number, s("31"));
}

TEST_F(PaymentFormTest, PaymentOutAsksForBillsAndCreditNotesOnly)
{
    // The returned form is dropped because this test looks at the requests that loading made, not
    // at the state.
    rig.loaded(PaymentKind::paymentOut(), s("p1"));
    QStringList asked;
    for (const auto &request : rig.rig.service.requestsTo("GET", s("/invoices")))
        asked << request.query;
    // A total of two, together with one match for each expected type, leaves no room for a further
    // request or a repeated one. The trailing & in the filters ties the match to the whole type
    // value.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.filter(s("type=purchase&")).size() == 1) << asked.join(s(" | ")).toStdString();
    EXPECT_TRUE(asked.filter(s("type=credit_note&")).size() == 1);
    EXPECT_TRUE(asked.filter(s("type=sale")).isEmpty());
}

TEST_F(PaymentFormTest, ForeignRowsUseTheirOwnCurrencyFigures)
{
    rig.rig.service.on(
        "GET", s("/currencies"),
        FakeAnswer::json(QJsonArray {QJsonObject {
            {s("id"), s("c1")}, {s("code"), s("USD")}, {s("symbol"), s("$")}, {s("rate"), 83.5}}}));
    // r1 has no currency code and so counts as a rupee document. u1 has both rupee and dollar
    // figures: 8350 rupees at 83.5 is 100 dollars.
    rig.givenUnpaid(
        s("sale"), s("p1"),
        {test::docJson(s("r1"), s("sale"), s("2024-04-01"), 8350),
         test::docJson(s("u1"), s("sale"), s("2024-04-02"), 8350,
                       {{s("currencyCode"), s("USD")}, {s("fxTotal"), 100}, {s("fxBalance"), 100}})});
    auto form = rig.loaded(PaymentKind::paymentIn(), s("p1"));
    EXPECT_EQ(rowIds(form->state()), QStringList {s("r1")});

    // Choosing a currency fills in its listed rate as text and swaps the rows: the rupee invoice
    // goes and the dollar one appears.
    test::runTask(form->currencyChanged(s("USD")));
    EXPECT_EQ(form->state().exchangeRate, s("83.5"));
    EXPECT_EQ(form->state().currencySymbol(), s("$"));
    // This has to be an ASSERT, since the lines after it index the first row.
    ASSERT_EQ(rowIds(form->state()), QStringList {s("u1")});
    // The row takes fxTotal, 100, and not the rupee total of 8350.
    EXPECT_EQ(form->state().links[0].total, 100);
    EXPECT_EQ(form->state().links[0].unpaid, 100);
    // The link checks speak in the payment's currency too.
    form->linkAmountChanged(s("u1"), s("100.5"));
    // The payment of 200 could cover 100.5, so what stops this save is the row's own balance of
    // 100.
    test::runTask(form->save({s("200"), QString(), s("9")}));
    EXPECT_EQ(form->state().error, s("Invoice U1 only has $ 100.00 left to pay."));
    form->linkAmountChanged(s("u1"), s("100"));
    // Now the row is within its balance, but the linked 100 exceeds the payment of 50, so the
    // check on the sum reports instead.
    test::runTask(form->save({s("50"), QString(), s("9")}));
    EXPECT_EQ(form->state().error, s("The linked amount $ 100.00 is more than the payment of $ 50.00."));

    // No currency means rupees: the rate is emptied and the rupee row returns.
    test::runTask(form->currencyChanged(std::nullopt));
    EXPECT_EQ(form->state().exchangeRate, QString());
    EXPECT_EQ(rowIds(form->state()), QStringList {s("r1")});
}

// An edited payment shows its own allocations: a settled document (no longer open) as its own row, an open
// one with its balance raised by what this payment holds. They belong to its party and its currency only.
TEST_F(PaymentFormTest, EditedPaymentShowsItsOwnAllocationsWhileItsPartyAndCurrencyStand)
{
    // Allocation a carries its number and total because no open document will supply them.
    // Allocation b leaves them out, as b is still among the party's unpaid documents.
    const QJsonObject stored = test::paymentJson(
        {{s("allocations"),
          QJsonArray {
              QJsonObject {
                  {s("invoiceId"), s("a")}, {s("amount"), 700}, {s("number"), s("A-1")}, {s("total"), 700}},
              QJsonObject {{s("invoiceId"), s("b")}, {s("amount"), 300}}}}});
    rig.rig.service.on("GET", s("/payments/pay1"), FakeAnswer::json(stored));
    rig.rig.service.on(
        "GET", s("/currencies"),
        FakeAnswer::json(QJsonArray {QJsonObject {
            {s("id"), s("c1")}, {s("code"), s("USD")}, {s("symbol"), s("$")}, {s("rate"), 80}}}));
    rig.rig.service.on("GET", s("/parties"),
                       FakeAnswer::json(QJsonArray {test::partyJson(s("p1"), s("Asha Stores")),
                                                    test::partyJson(s("p2"), s("Ravi Traders"))}));
    rig.givenUnpaid(s("sale"), s("p1"), {test::docJson(s("b"), s("sale"), s("2024-04-02"), 200)});
    // No party is passed in; the edited payment brings its own.
    auto form = rig.loaded(PaymentKind::paymentIn(), std::nullopt, Payment::fromJson(stored));

    ASSERT_EQ(rowIds(form->state()), (QStringList {s("a"), s("b")}));
    // Document a is absent from the unpaid list, so its payable amount is just the 700 this
    // payment already holds.
    EXPECT_EQ(form->state().links[0].unpaid, 700);
    EXPECT_EQ(rowAmounts(form->state()), (QStringList {s("700"), s("300")}));
    // The service reports 200 still open on b, and this payment holds 300 of it. Editing may
    // reassign that share, so the limit is 200 + 300 = 500.
    EXPECT_EQ(form->state().links[1].unpaid, 500);

    // Rupee allocations are no amounts of a dollar payment.
    test::runTask(form->currencyChanged(s("USD")));
    EXPECT_TRUE(form->state().links.isEmpty());
    // Going back to rupees restores both rows, so the form must keep the stored allocations while
    // another currency hides them.
    test::runTask(form->currencyChanged(std::nullopt));
    EXPECT_EQ(rowIds(form->state()), (QStringList {s("a"), s("b")}));

    // The second party is p2. The stored allocations belong to p1 and must not follow the payment
    // to its new party.
    test::runTask(form->partySelected(form->state().parties[1]));
    EXPECT_TRUE(form->state().links.isEmpty());
    test::runTask(form->save({s("1000"), QString(), s("12")}));
    ASSERT_EQ(form->state().submitStatus,
              SubmitStatus::failure); // no PUT answer set: the body was still sent
    EXPECT_EQ(rig.lastBody("PUT", s("/payments/pay1")).value(s("allocations")).toArray(), QJsonArray());
}

TEST_F(PaymentFormTest, LateLinkAnswerForAPartyNoLongerChosenIsDropped)
{
    rig.rig.service.on("GET", s("/parties"),
                       FakeAnswer::json(QJsonArray {test::partyJson(s("p1"), s("Asha Stores")),
                                                    test::partyJson(s("p2"), s("Ravi Traders"))}));
    auto form = rig.loaded(PaymentKind::paymentIn());
    // This answer is set after loading and delayed, so it applies to the party choice below and
    // leaves time for the choice to be undone.
    rig.rig.service.on(
        "GET", s("/invoices?type=sale&partyId=p2&unpaid=true"),
        FakeAnswer::json(QJsonArray {test::docJson(s("x"), s("sale"), s("2024-04-01"), 10)}).after(300));
    // The task is kept instead of being run to its end here, which lets the next event come in
    // between.
    auto slow = form->partySelected(form->state().parties[1]);
    // Typing in the party field drops the chosen party, even when the text is the start of a
    // listed name.
    form->partyTextChanged(s("Ravi"));
    // The delayed answer is awaited only now. If the form applied it without comparing parties,
    // row x would show up with no party chosen.
    test::runTask(std::move(slow));
    EXPECT_FALSE(form->state().partyId.has_value());
    EXPECT_TRUE(form->state().links.isEmpty());
}

// ---- loading ----

struct LoadFailureCase
{
    // Becomes the test's name suffix through the lambda given at instantiation. GoogleTest needs
    // it unique within the suite and made of letters, digits or underscores.
    const char *name;
    QString path; // the one request that fails
};

// Combining both bases gives a test the rig and GetParam() together.
class LoadFailure : public PaymentFormTest, public testing::WithParamInterface<LoadFailureCase>
{ };

TEST_P(LoadFailure, ShowsTheFailedRequestsOwnMessage)
{
    // The path is part of the message, so the assertion also proves which request the shown error
    // came from.
    rig.rig.service.on("GET", GetParam().path,
                       FakeAnswer::error(422, QString(s("Nope from ") + GetParam().path)));
    // The form is built without loading and load is run here, because this load is expected to
    // fail. A party is preset so that its unpaid documents belong to the load.
    auto form = rig.form(PaymentKind::paymentIn(), s("p1"));
    test::runTask(form->load());
    EXPECT_EQ(form->state().loadStatus, LoadStatus::failure);
    EXPECT_EQ(form->state().error, s("Nope from ") + GetParam().path);
}

// These are the requests whose failure fails the whole load. Currencies are left out on purpose:
// their failure is tolerated, as the next test checks.
INSTANTIATE_TEST_SUITE_P(Cases, LoadFailure,
                         testing::Values(LoadFailureCase {"Parties", s("/parties")},
                                         LoadFailureCase {"Accounts", s("/bank-accounts")},
                                         LoadFailureCase {"NextNumber", s("/payments/next-number")},
                                         LoadFailureCase {"Unpaid", s("/invoices")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PaymentFormTest, CurrencyFailureStillLoadsWithoutCurrencies)
{
    // Even a server error here leaves a usable form, merely with an empty currency list.
    rig.rig.service.on("GET", s("/currencies"), FakeAnswer::error(500, s("down")));
    auto form = rig.loaded(PaymentKind::paymentIn());
    EXPECT_TRUE(form->state().currencies.isEmpty());
}

// ---- auto link ----

struct AutoLinkCase
{
    const char *name;
    double amount;
    // One text per row, oldest first; an empty string marks a row the amount did not reach.
    QStringList expected;
};

class AutoLink : public PaymentFormTest, public testing::WithParamInterface<AutoLinkCase>
{ };

TEST_P(AutoLink, SettlesOldestFirst)
{
    rig.givenUnpaid(s("sale"), s("p1"),
                    {test::docJson(s("a"), s("sale"), s("2024-04-01"), 600),
                     test::docJson(s("b"), s("sale"), s("2024-04-02"), 300),
                     test::docJson(s("c"), s("sale"), s("2024-04-03"), 500)});
    auto form = rig.loaded(PaymentKind::paymentIn(), s("p1"));
    // The typed 5 shows that auto link overwrites earlier entries: in the LessThanFirst case this
    // row must end up empty.
    form->linkAmountChanged(s("c"), s("5"));
    // Typing leaves the revision alone, whereas autoLink and clearLinks, which write the amounts
    // themselves, each raise it by one.
    EXPECT_EQ(form->state().linksRev, 1);
    form->autoLink(GetParam().amount);
    EXPECT_EQ(rowAmounts(form->state()), GetParam().expected);
    EXPECT_EQ(form->state().linksRev, 2);
    form->clearLinks();
    EXPECT_EQ(rowAmounts(form->state()), (QStringList {QString(), QString(), QString()}));
    EXPECT_EQ(form->state().linksRev, 3);
}

// With rows of 600, 300 and 500, an amount of 1000 fills the first two and leaves 100 for the
// third. 200 does not even fill the first. 900.255 leaves 0.255 after the first two, which is
// rounded to 0.26.
INSTANTIATE_TEST_SUITE_P(Cases, AutoLink,
                         testing::Values(AutoLinkCase {"MoreThanTwo", 1000, {s("600"), s("300"), s("100")}},
                                         AutoLinkCase {
                                             "LessThanFirst", 200, {s("200"), QString(), QString()}},
                                         AutoLinkCase {"Paise", 900.255, {s("600"), s("300"), s("0.26")}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The service lists one day's documents latest written first; the earliest of the day is settled first.
TEST_F(PaymentFormTest, AutoLinkSettlesTheEarliestOfOneDayFirst)
{
    rig.givenUnpaid(s("sale"), s("p1"),
                    {test::docJson(s("third"), s("sale"), s("2024-04-02"), 300),
                     test::docJson(s("second"), s("sale"), s("2024-04-02"), 200),
                     test::docJson(s("first"), s("sale"), s("2024-04-02"), 100),
                     test::docJson(s("older"), s("sale"), s("2024-04-01"), 50)});
    auto form = rig.loaded(PaymentKind::paymentIn(), s("p1"));
    // A stable sort by date alone would keep third ahead of first, so the served order within a
    // day has to be reversed as well.
    EXPECT_EQ(rowIds(form->state()), (QStringList {s("older"), s("first"), s("second"), s("third")}));
    // 50 and 100 settle the first two rows, the remaining 100 pays half of the 200 on second, and
    // third gets nothing.
    form->autoLink(250);
    EXPECT_EQ(rowAmounts(form->state()), (QStringList {s("50"), s("100"), s("100"), QString()}));
}

// ---- save checks, in order; nothing is sent ----

struct CheckCase
{
    const char *name;
    // Puts the loaded form into the faulty state just before saving; it may run tasks of its own,
    // as the Rate case does.
    std::function<void(PaymentFormCubit &)> arrange;
    double amount;
    QString message;
};

class SaveCheck : public PaymentFormTest, public testing::WithParamInterface<CheckCase>
{ };

TEST_P(SaveCheck, StopsAtTheFirstProblem)
{
    // With two accounts none is preselected, which the MainBank and PartBank cases depend on.
    rig.givenAccounts({test::bankJson(s("k1"), s("HDFC")), test::bankJson(s("k2"), s("SBI"))});
    rig.givenUnpaid(s("sale"), s("p1"),
                    {test::docJson(s("a"), s("sale"), s("2024-04-01"), 600),
                     test::docJson(s("b"), s("sale"), s("2024-04-02"), 300)});
    auto form = rig.loaded(PaymentKind::paymentIn(), s("p1"));
    GetParam().arrange(*form);
    // QString::number keeps six significant digits by default and turns 1000000 into "1e+06", so a
    // new case should stay with short amounts.
    test::runTask(form->save({QString::number(GetParam().amount), QString(), s("31")}));
    EXPECT_EQ(form->state().submitStatus, SubmitStatus::failure);
    EXPECT_EQ(form->state().error, GetParam().message);
    // The checks run before anything is sent, so a refused save must leave no POST behind.
    EXPECT_TRUE(rig.rig.service.requestsTo("POST", s("/payments")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCheck,
    testing::Values(
        CheckCase {"NoParty",
                   [](PaymentFormCubit &f) {
                       // This case has two faults, no party and a bank payment without an account;
                       // the party must be reported first.
                       f.partyTextChanged(s("Ash"));
                       f.paymentModeChanged(s("bank"));
                   },
                   100, s("Select a party from the list.")},
        CheckCase {"MainBank",
                   [](PaymentFormCubit &f) {
                       // UPI needs a bank account too, and that is checked before the unreadable
                       // link amount set on the next line.
                       f.paymentModeChanged(s("upi"));
                       f.linkAmountChanged(s("a"), s("abc"));
                   },
                   100, s("Select the bank account.")},
        CheckCase {"LinkNotANumber", [](PaymentFormCubit &f) { f.linkAmountChanged(s("a"), s("abc")); }, 100,
                   s("Invoice A: enter a valid amount.")},
        CheckCase {"LinkNegative",
                   [](PaymentFormCubit &f) {
                       // A blank text counts as not linked rather than as an invalid amount, so
                       // the message names B and not A.
                       f.linkAmountChanged(s("a"), s(" "));
                       f.linkAmountChanged(s("b"), s("-5"));
                   },
                   100, s("Invoice B: enter a valid amount.")},
        CheckCase {"LinkAboveUnpaid", [](PaymentFormCubit &f) { f.linkAmountChanged(s("b"), s("300.01")); },
                   1000, s("Invoice B only has ₹ 300.00 left to pay.")},
        CheckCase {"LinkedAbovePayment",
                   [](PaymentFormCubit &f) {
                       // The comma is skipped, so this reads as 100. With 1.004 rounded to 1.00
                       // the links add up to 101.00, just above the payment of 100.50.
                       f.linkAmountChanged(s("a"), s("1,00"));
                       f.linkAmountChanged(s("b"), s("1.004"));
                   },
                   100.5, s("The linked amount ₹ 101.00 is more than the payment of ₹ 100.50.")},
        CheckCase {"EmptyPart",
                   [](PaymentFormCubit &f) {
                       f.addPart();
                       f.partModeChanged(0, s("cheque"));
                       // This second part never gets an amount, while the first one is completed
                       // on the next line.
                       f.addPart();
                       f.partAmountChanged(0, s("10"));
                   },
                   100, s("Enter the amount of each payment type, or remove the empty one.")},
        CheckCase {"PartBank",
                   [](PaymentFormCubit &f) {
                       f.addPart(); // bank, none chosen among two accounts
                       f.partAmountChanged(0, s("10"));
                   },
                   100, s("Select the bank account.")},
        CheckCase {"PartsCoverAll",
                   [](PaymentFormCubit &f) {
                       f.addPart();
                       // A cheque needs no bank account, which keeps the bank check from answering
                       // first.
                       f.partModeChanged(0, s("cheque"));
                       // Rounded to paise this is 100.00, the whole payment, so nothing is left
                       // for the main part. Compared unrounded, 0.004 would remain and the case
                       // would pass the check.
                       f.partAmountChanged(0, s("99.996"));
                   },
                   100, s("The other payment types add up to the whole amount; remove one or lower them.")},
        CheckCase {"Rate",
                   [](PaymentFormCubit &f) {
                       test::runTask(f.currencyChanged(s("EUR")));
                       // The rate is typed after the currency is chosen, because choosing a
                       // currency sets the rate itself. Zero is refused as a rate.
                       f.exchangeRateChanged(s("0"));
                   },
                   100, s("Enter the exchange rate for EUR.")}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the request body: every typed amount read once with the money rounding ----

struct BodyCase
{
    const char *name;
    double amount;
    QStringList parts; // typed extra amounts, each a cheque
    QJsonArray sentParts; // amounts of the parts sent, main first
};

class SaveBody : public PaymentFormTest, public testing::WithParamInterface<BodyCase>
{ };

TEST_P(SaveBody, PartsAddUpToTheAmount)
{
    auto form = rig.loaded(PaymentKind::paymentIn(), s("p1"));
    for (int i = 0; i < GetParam().parts.size(); ++i) {
        // New parts go to the end, so part i exists at index i once this call returns. The two
        // edits below must follow it.
        form->addPart();
        form->partModeChanged(i, s("cheque"));
        form->partAmountChanged(i, GetParam().parts[i]);
    }
    // The padding around the description and the number checks that both are trimmed before they
    // are sent.
    test::runTask(form->save({QString::number(GetParam().amount), s("  rent  "), s(" 31 ")}));
    // Stops here on failure and prints the form's error, since there would be no meaningful body
    // to examine.
    ASSERT_EQ(form->state().submitStatus, SubmitStatus::success)
        << form->state().error.value_or(QString()).toStdString();
    const QJsonObject body = rig.lastBody("POST", s("/payments"));
    QJsonArray sent;
    double sum = 0;
    for (const auto &part : body.value(s("parts")).toArray()) {
        sent.append(part.toObject().value(s("amount")));
        sum += part.toObject().value(s("amount")).toDouble();
    }
    EXPECT_EQ(sent, GetParam().sentParts);
    // An unsplit payment sends no parts at all, so there is no sum to compare with the amount.
    if (!sent.isEmpty()) {
        EXPECT_DOUBLE_EQ(sum, body.value(s("amount")).toDouble());
    }
    EXPECT_EQ(body.value(s("number")).toString(), s("31"));
    EXPECT_EQ(body.value(s("description")).toString(), s("rent"));
    EXPECT_EQ(body.value(s("allocations")).toArray(), QJsonArray());
    EXPECT_EQ(form->state().saved->id, s("new1"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveBody,
    testing::Values(BodyCase {"Split", 1000, {s("250.50"), s("100")}, {649.5, 250.5, 100}},
                    BodyCase {"ThirdOfHundred", 100, {s("33.333")}, {66.67, 33.33}},
                    BodyCase {"TypedPaise", 100, {s("12.3456"), s("0.019")}, {87.63, 12.35, 0.02}},
                    BodyCase {"NoSplit", 100, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PaymentFormTest, AllocationsAreSentRoundedInRowOrder)
{
    rig.givenUnpaid(s("sale"), s("p1"),
                    {test::docJson(s("a"), s("sale"), s("2024-04-01"), 600),
                     test::docJson(s("b"), s("sale"), s("2024-04-02"), 300)});
    auto form = rig.loaded(PaymentKind::paymentIn(), s("p1"));
    // Row b is filled in before row a, yet a is expected first in the body: the order follows the
    // rows, not the typing.
    form->linkAmountChanged(s("b"), s("33.333"));
    form->linkAmountChanged(s("a"), s("1,00"));
    test::runTask(form->save({s("200"), QString(), s("31")}));
    ASSERT_EQ(form->state().submitStatus, SubmitStatus::success);
    EXPECT_EQ(rig.lastBody("POST", s("/payments")).value(s("allocations")).toArray(),
              (QJsonArray {QJsonObject {{s("invoiceId"), s("a")}, {s("amount"), 100}},
                           QJsonObject {{s("invoiceId"), s("b")}, {s("amount"), 33.33}}}));
}

// ---- idempotency ----

// A payment whose answer was lost is sent again as the same record, and only a stored one makes the next
// save a new record.
TEST_F(PaymentFormTest, ARetryKeepsThePaymentsKeyUntilItIsStored)
{
    // The first POST fails and the second is stored, which gives one retry followed by a success
    // on the same form.
    rig.rig.service.onSequence("POST", s("/payments"),
                               {FakeAnswer::error(500, s("The server had a problem.")),
                                FakeAnswer::json(test::paymentJson({{s("id"), s("new1")}}), 201)});
    auto form = rig.loaded(PaymentKind::paymentIn(), s("p1"));
    test::runTask(form->save({s("200"), QString(), s("31")}));
    ASSERT_EQ(form->state().submitStatus, SubmitStatus::failure);
    // The same input is sent again after the failure; this request has to reuse the first one's
    // key.
    test::runTask(form->save({s("200"), QString(), s("31")}));
    ASSERT_EQ(form->state().submitStatus, SubmitStatus::success);
    // The previous save was stored, so this one counts as a new payment although the form is the
    // same.
    test::runTask(form->save({s("300"), QString(), s("32")}));

    const auto posts = rig.rig.service.requestsTo("POST", s("/payments"));
    ASSERT_EQ(posts.size(), 3);
    // Checking the length as well keeps the equality below from passing on two missing headers.
    EXPECT_EQ(posts[0].header("Idempotency-Key").size(), 16);
    EXPECT_EQ(posts[1].header("Idempotency-Key"), posts[0].header("Idempotency-Key"));
    EXPECT_EQ(posts[2].header("Idempotency-Key").size(), 16);
    EXPECT_NE(posts[2].header("Idempotency-Key"), posts[1].header("Idempotency-Key"));
    // Another form is another record.
    auto other = rig.loaded(PaymentKind::paymentIn(), s("p1"));
    test::runTask(other->save({s("300"), QString(), s("33")}));
    // The requests are fetched again to include the one from the second form, which follows the
    // three already checked.
    const auto after = rig.rig.service.requestsTo("POST", s("/payments"));
    ASSERT_EQ(after.size(), 4);
    EXPECT_NE(after[3].header("Idempotency-Key"), after[2].header("Idempotency-Key"));
}

} // namespace
} // namespace orvane
