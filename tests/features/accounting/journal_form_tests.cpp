/*
 * Tests the journal form's state and rules without widgets, by calling the form's edit methods and
 * reading its state, its first problem and the request body. formWith builds an unloaded form line
 * by line, while loadedEntry and the loading tests go through load against the fake service.
 * runTask carries load and save through to their end, so their results can be checked on the next
 * line. Lines are addressed by id; without a load the ids start at 0 and match the positions until
 * a line is removed.
 */
#include "accounting_backend.h"

#include "features/accounting/journal_form_cubit.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// No account means that none was selected, and an empty amount means that nothing was typed on
// that side.
struct LineSpec
{
    std::optional<QString> account;
    QString debit;
    QString credit;
};

class JournalFormTest : public testing::Test
{
protected:
    // The date handed in is fixed, so the expected dates do not depend on the day the tests run.
    // Without an id the form makes a new entry, with one it edits that entry.
    std::shared_ptr<JournalFormCubit> makeForm(std::optional<QString> entryId = std::nullopt)
    {
        return std::make_shared<JournalFormCubit>(backend.accounting, backend.cashBank, std::move(entryId),
                                                  u"2026-12-14"_s);
    }

    // A form, not loaded, holding `number` and one line per spec, each edited the way the dialog edits it.
    std::shared_ptr<JournalFormCubit> formWith(const QString &number, const QList<LineSpec> &lines)
    {
        // A form that was not loaded has no lines yet, so it ends up with exactly the lines of the
        // specs; load would put two blank ones in.
        auto form = makeForm();
        form->numberChanged(number);
        for (const LineSpec &spec : lines) {
            form->addLine();
            // addLine appends, so the new line is the last one, and its id is what the edit
            // methods ask for.
            const int id = form->state().lines.last().id;
            form->accountChanged(id, spec.account);
            // An empty side is skipped rather than set. A spec with both sides would end up with
            // the credit alone, since typing one side empties the other; a line with both has to
            // come from a stored entry.
            if (!spec.debit.isEmpty())
                form->debitChanged(id, spec.debit);
            if (!spec.credit.isEmpty())
                form->creditChanged(id, spec.credit);
        }
        return form;
    }

    // Registers the stored entry before loading, because load fetches it by its id. The account
    // lists it needs as well come from the backend's default answers.
    std::shared_ptr<JournalFormCubit> loadedEntry(const QJsonArray &lines)
    {
        backend.service.on("GET", u"/journals/j1"_s,
                           FakeAnswer::json(QJsonObject {{u"id"_s, u"j1"_s},
                                                         {u"number"_s, u"12"_s},
                                                         {u"date"_s, u"2026-11-30"_s},
                                                         {u"amount"_s, 1500},
                                                         {u"lines"_s, lines}}));
        auto form = makeForm(u"j1"_s);
        runTask(form->load());
        return form;
    }

    AccountingBackend backend;
};

// ---- totals, read with the money rounding -------------------------------------------------------------

struct TotalsCase
{
    const char *name;
    QList<LineSpec> lines;
    double debit;
    double credit;
    std::optional<FormIssue> issue;
};

TEST_F(JournalFormTest, TotalsAreAddedUpFromRoundedLinesAndCompareExactly)
{
    // In doubles 0.1 + 0.2 gives 0.30000000000000004, yet the first case must balance with 0.3.
    // Each amount is rounded to two decimals: 10.004 counts as 10, and 0.004 becomes 0, so that
    // line has no amount on either side and is refused.
    const QList<TotalsCase> cases {
        {"tenths add up",
         {{u"cash"_s, u"0.1"_s, {}}, {u"cash"_s, u"0.2"_s, {}}, {u"ledger:l1"_s, {}, u"0.3"_s}},
         0.3,
         0.3,
         std::nullopt},
        {"a paisa out",
         {{u"cash"_s, u"100"_s, {}}, {u"ledger:l1"_s, {}, u"99.99"_s}},
         100,
         99.99,
         FormIssue {u"totals"_s, u"Debits (₹ 100.00) and credits (₹ 99.99) must be equal."_s}},
        {"beyond paise is dropped",
         {{u"cash"_s, u"10.004"_s, {}}, {u"ledger:l1"_s, {}, u"10"_s}},
         10,
         10,
         std::nullopt},
        {"rounds to nothing",
         {{u"cash"_s, u"0.004"_s, {}}, {u"ledger:l1"_s, {}, u"0.004"_s}},
         0,
         0,
         FormIssue {u"line:0"_s, u"Line 1: enter either a debit or a credit amount."_s}},
    };
    for (const TotalsCase &c : cases) {
        auto form = formWith(u"1"_s, c.lines);
        // EXPECT_DOUBLE_EQ forgives a tiny error in the last digits. The strict comparison is the
        // one inside firstIssue, checked below.
        EXPECT_DOUBLE_EQ(form->state().debitTotal(), c.debit) << c.name;
        EXPECT_DOUBLE_EQ(form->state().creditTotal(), c.credit) << c.name;
        EXPECT_EQ(form->firstIssue(), c.issue) << c.name;
    }
    // Plain subtraction of 99.99 from 100 gives about 0.010000000000005, which this comparison
    // would not accept, so the difference has to be rounded as well.
    EXPECT_DOUBLE_EQ(formWith(u"1"_s, cases.at(1).lines)->state().difference(), 0.01);
}

TEST_F(JournalFormTest, WhatIsSentIsWhatWasChecked)
{
    // Typed 10.004 against 10 passes the check because it is rounded first. The body has to carry
    // that same rounded 10, or the service would receive an entry that does not balance.
    auto form = formWith(u"1"_s, {{u"cash"_s, u"10.004"_s, {}}, {u"ledger:l1"_s, {}, u"10"_s}});
    const QJsonArray lines = form->body().value(u"lines"_s).toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).toObject().value(u"debit"_s).toDouble(), 10.0);
    EXPECT_EQ(lines.at(1).toObject().value(u"credit"_s).toDouble(), 10.0);
}

// ---- the checks, in their order ---------------------------------------------------------------------

TEST_F(JournalFormTest, TheFirstProblemIsReportedInTheFixedOrder)
{
    struct Case
    {
        const char *name;
        QString number;
        QList<LineSpec> lines;
        std::optional<FormIssue> issue;
    };
    // A line with neither account nor amount. The checks pass over it, and it does not count
    // towards the two lines an entry needs.
    const LineSpec blank {};
    const QList<Case> cases {
        {"no number before anything else",
         u"  "_s,
         {},
         FormIssue {u"number"_s, u"Enter the journal number."_s}},
        {"one filled line",
         u"1"_s,
         {{u"cash"_s, u"5"_s, {}}, blank},
         FormIssue {u"lines"_s, u"A journal entry needs at least two lines."_s}},
        {"no account, counted after a blank line",
         u"1"_s,
         {blank, {std::nullopt, u"5"_s, {}}, {u"cash"_s, {}, u"5"_s}},
         FormIssue {u"line:1"_s, u"Line 2: select an account."_s}},
        {"letters",
         u"1"_s,
         {{u"cash"_s, u"5a"_s, {}}, {u"ledger:l1"_s, {}, u"5"_s}},
         FormIssue {u"line:0"_s, u"Line 1: enter a valid amount."_s}},
        {"a lone comma",
         u"1"_s,
         {{u"cash"_s, {}, u","_s}, {u"ledger:l1"_s, u"5"_s, {}}},
         FormIssue {u"line:0"_s, u"Line 1: enter a valid amount."_s}},
        {"zero",
         u"1"_s,
         {{u"cash"_s, u"0"_s, {}}, {u"ledger:l1"_s, {}, u"5"_s}},
         FormIssue {u"line:0"_s, u"Line 1: enter either a debit or a credit amount."_s}},
        {"negative",
         u"1"_s,
         {{u"cash"_s, {}, u"5"_s}, {u"ledger:l1"_s, u"-5"_s, {}}},
         FormIssue {u"line:1"_s, u"Line 2: enter either a debit or a credit amount."_s}},
        {"grouped digits read as one number",
         u"1"_s,
         {{u"cash"_s, u"1,500"_s, {}}, blank, {u"ledger:l1"_s, {}, u"1500"_s}},
         std::nullopt},
        {"balanced and blank lines left out",
         u"1"_s,
         {blank, {u"bank:b1"_s, u"250"_s, {}}, blank, {u"ledger:l1"_s, {}, u"250"_s}, blank},
         std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formWith(c.number, c.lines)->firstIssue(), c.issue) << c.name;
}

TEST_F(JournalFormTest, AFailedCheckSendsNothingAndAnEditClearsTheProblem)
{
    auto form = formWith(u"1"_s, {{u"cash"_s, u"100"_s, {}}, {u"ledger:l1"_s, {}, u"99.99"_s}});
    // The entry is 0.01 out, so save stops at its own check: it sets the failure status and the
    // problem, and no request goes out.
    runTask(form->save());
    EXPECT_EQ(form->state().status, SubmitStatus::failure);
    ASSERT_TRUE(form->state().issue);
    EXPECT_EQ(form->state().issue->key, u"totals"_s);
    EXPECT_EQ(form->state().error, form->state().issue->message);
    EXPECT_TRUE(backend.service.requestsTo("POST", u"/journals"_s).isEmpty());

    // The edit takes away both the problem and the error text, so no message about the old amounts
    // stays beside the new ones.
    form->creditChanged(form->state().lines.at(1).id, u"100"_s);
    EXPECT_FALSE(form->state().issue);
    EXPECT_FALSE(form->state().error);
    EXPECT_EQ(form->state().status, SubmitStatus::failure) << "the status stays until the next attempt";
}

// ---- editing ------------------------------------------------------------------------------------------

TEST_F(JournalFormTest, TypingOneSideEmptiesTheOtherOnlyWhenSomethingIsTyped)
{
    auto form = formWith(u"1"_s, {{u"cash"_s, {}, u"200"_s}});
    const int id = form->state().lines.first().id;

    // Spaces alone count as nothing typed, so the 200 on the other side stays and rev does not
    // move.
    form->debitChanged(id, u"   "_s);
    EXPECT_EQ(form->state().lines.first().credit, u"200"_s);
    EXPECT_EQ(form->state().lines.first().rev, 0);

    // A real amount empties the other side. rev goes up by one when the form itself clears a text
    // in the line, and not for the text being typed.
    form->debitChanged(id, u"500"_s);
    EXPECT_EQ(form->state().lines.first().credit, QString());
    EXPECT_EQ(form->state().lines.first().rev, 1);

    // The 500 is cleared by the first digit, taking rev from 1 to 2. The second digit finds the
    // debit already empty and leaves rev at 2.
    form->creditChanged(id, u"7"_s);
    EXPECT_EQ(form->state().lines.first().debit, QString());
    EXPECT_EQ(form->state().lines.first().rev, 2);
    form->creditChanged(id, u"75"_s);
    EXPECT_EQ(form->state().lines.first().rev, 2) << "an empty other side is not cleared again";
}

TEST_F(JournalFormTest, RemovingALineKeepsTwoAndIdsAreNeverReused)
{
    auto form = formWith(u"1"_s, {{u"cash"_s, u"5"_s, {}}, {u"ledger:l1"_s, {}, u"5"_s}});
    // The lines have ids 0 and 1. One would be left, so a blank line is added, and it gets id 2
    // although 0 is free again; an id held from earlier can thus not hit a different line.
    form->removeLine(0);
    ASSERT_EQ(form->state().lines.size(), 2);
    EXPECT_EQ(form->state().lines.at(0).id, 1);
    EXPECT_EQ(form->state().lines.at(1).id, 2);
    EXPECT_TRUE(form->state().lines.at(1).isBlank());

    // Now there are ids 1, 2 and 3. Removing 1 leaves two lines, which is enough, so no blank one
    // is added.
    form->addLine();
    form->removeLine(1);
    EXPECT_EQ(form->state().lines.size(), 2) << "three lines less one";
}

// ---- loading ------------------------------------------------------------------------------------------

TEST_F(JournalFormTest, ANewEntryStartsWithTheNextNumberTodayAndTwoBlankLines)
{
    auto form = makeForm();
    runTask(form->load());
    const JournalFormState &s = form->state();
    EXPECT_EQ(s.loadStatus, LoadStatus::success);
    // The number is the one answered by /journals/next-number and the date is the one handed to
    // the constructor.
    EXPECT_EQ(s.number, u"7"_s);
    EXPECT_EQ(s.date, u"2026-12-14"_s);
    EXPECT_EQ(s.description, QString());
    ASSERT_EQ(s.lines.size(), 2);
    EXPECT_TRUE(s.lines.at(0).isBlank() && s.lines.at(1).isBlank());
    EXPECT_EQ(s.formRev, 1);
    // The order counts in this comparison: cash, then the bank accounts, then the ledger accounts.
    // The first text of each pair is the key a line stores, with a prefix that tells bank and
    // ledger ids apart.
    const QList<std::pair<QString, QString>> options {{u"cash"_s, u"Cash in hand"_s},
                                                      {u"bank:b1"_s, u"Bank: HDFC"_s},
                                                      {u"ledger:l1"_s, u"Capital  (Equity / Capital)"_s}};
    EXPECT_EQ(s.accountOptions(), options);
}

TEST_F(JournalFormTest, AStoredEntryLoadsItsLinesAsKeysAndTexts)
{
    // The first line names both a ledger account and a bank, and the ledger account wins. The
    // third has a credit of 0, which becomes an empty text and not "0". The last names no account
    // at all and is read as cash.
    auto form = loadedEntry(QJsonArray {
        QJsonObject {{u"ledgerAccountId"_s, u"l1"_s}, {u"moneyAccount"_s, u"bank"_s}, {u"credit"_s, 1500.5}},
        QJsonObject {{u"moneyAccount"_s, u"bank"_s}, {u"bankAccountId"_s, u"b1"_s}, {u"debit"_s, 1500}},
        QJsonObject {{u"moneyAccount"_s, u"cash"_s}, {u"debit"_s, 0.5}, {u"credit"_s, 0}},
        QJsonObject {{u"debit"_s, 2}, {u"credit"_s, 2}},
    });
    const JournalFormState &s = form->state();
    ASSERT_EQ(s.loadStatus, LoadStatus::success);
    EXPECT_EQ(s.number, u"12"_s);
    EXPECT_EQ(s.date, u"2026-11-30"_s);
    ASSERT_EQ(s.lines.size(), 4);
    // The fields are id, account key, debit text, credit text and rev. Filling the lines from the
    // service is not an edit, so rev is 0 throughout.
    const QList<JournalLineDraft> expected {{0, u"ledger:l1"_s, u""_s, u"1500.5"_s, 0},
                                            {1, u"bank:b1"_s, u"1500"_s, u""_s, 0},
                                            {2, u"cash"_s, u"0.5"_s, u""_s, 0},
                                            {3, u"cash"_s, u"2"_s, u"2"_s, 0}};
    EXPECT_EQ(s.lines, expected);

    // The stored line with both sides fails until one side is cleared.
    EXPECT_EQ(form->firstIssue(),
              (FormIssue {u"line:3"_s, u"Line 4: enter either a debit or a credit amount."_s}));
    // With both sides filled, the totals were equal at 1502.50. Without this credit of 2 the lines
    // are in order, but 1502.50 debit stands against 1500.50 credit, so the problem moves on to
    // the totals.
    form->creditChanged(3, u""_s);
    ASSERT_TRUE(form->firstIssue());
    EXPECT_EQ(form->firstIssue()->key, u"totals"_s);
}

TEST_F(JournalFormTest, AFailedLoadShowsTheFailingRequestsOwnMessageAndRetryCountsOn)
{
    backend.service.on("GET", u"/bank-accounts"_s, FakeAnswer::error(500, u"Bank accounts are resting"_s));
    auto form = makeForm();
    runTask(form->load());
    EXPECT_EQ(form->state().loadStatus, LoadStatus::failure);
    EXPECT_EQ(form->state().error, u"Bank accounts are resting"_s);
    // The next number is asked for after the accounts have arrived, so a failure there ends the
    // load before that request.
    EXPECT_TRUE(backend.service.requestsTo("GET", u"/journals/next-number"_s).isEmpty());

    backend.service.on("GET", u"/bank-accounts"_s, FakeAnswer::json(QJsonArray {}));
    // The same form is loaded again, as a retry would do it. An empty list of bank accounts is a
    // valid answer and does not stop the load.
    runTask(form->load());
    ASSERT_EQ(form->state().loadStatus, LoadStatus::success);
    EXPECT_EQ(form->state().lines.at(0).id, 0) << "nothing was made by the failed load";
}

// ---- the body and the save ----------------------------------------------------------------------------

TEST_F(JournalFormTest, EachAccountKeyIsSentAsItsFieldsWithOneSide)
{
    struct Case
    {
        QString key;
        QJsonObject fields;
    };
    // Each key is turned back into the fields of the request. Cash and bank share moneyAccount,
    // and a bank also needs its id.
    const QList<Case> cases {
        {u"ledger:l1"_s, {{u"ledgerAccountId"_s, u"l1"_s}}},
        {u"cash"_s, {{u"moneyAccount"_s, u"cash"_s}}},
        {u"bank:b1"_s, {{u"moneyAccount"_s, u"bank"_s}, {u"bankAccountId"_s, u"b1"_s}}},
    };
    for (const Case &c : cases) {
        // The number and description have spaces around them, and two of the four lines are blank.
        // The body must come out trimmed and with the two filled lines alone.
        auto form = formWith(u" 9 "_s, {{}, {c.key, u"40"_s, {}}, {}, {c.key, {}, u"40"_s}});
        form->descriptionChanged(u"  Opening  "_s);
        const QJsonObject body = form->body();
        EXPECT_EQ(body.value(u"number"_s), u"9"_s);
        EXPECT_EQ(body.value(u"date"_s), u"2026-12-14"_s);
        EXPECT_EQ(body.value(u"description"_s), u"Opening"_s);
        // The expected lines start from the same account fields and get one side each, so an extra
        // empty or zero side in the body would fail the comparison.
        QJsonObject debit = c.fields;
        debit.insert(u"debit"_s, 40);
        QJsonObject credit = c.fields;
        credit.insert(u"credit"_s, 40);
        EXPECT_EQ(body.value(u"lines"_s), QJsonValue(QJsonArray {debit, credit})) << c.key.toStdString();
    }
}

TEST_F(JournalFormTest, SavingPostsANewEntryAndPutsAnExistingOne)
{
    backend.service.on("POST", u"/journals"_s,
                       FakeAnswer::json(QJsonObject {
                           {u"id"_s, u"j9"_s}, {u"number"_s, u"7"_s}, {u"date"_s, u"2026-12-14"_s}}));
    auto fresh = makeForm();
    runTask(fresh->load());
    // Loading made two blank lines with the ids 0 and 1, which are filled here instead of adding
    // new ones.
    fresh->accountChanged(0, u"cash"_s);
    fresh->debitChanged(0, u"50,000"_s);
    fresh->accountChanged(1, u"ledger:l1"_s);
    fresh->creditChanged(1, u"50000"_s);
    runTask(fresh->save());
    EXPECT_EQ(fresh->state().status, SubmitStatus::success);
    ASSERT_EQ(backend.service.requestsTo("POST", u"/journals"_s).size(), 1);
    // The form keeps its values after a successful save, so body() can be built again and compared
    // with what was sent.
    EXPECT_EQ(backend.service.requestsTo("POST", u"/journals"_s).first().json().toObject(), fresh->body());

    // The stored entry balances at 5 against 5 and passes the form's own checks, so the request
    // goes out and the failure comes from the service. Its message has to end up in the error as
    // it is.
    backend.service.on("PUT", u"/journals/j1"_s, FakeAnswer::error(422, u"Debits and credits differ"_s));
    auto stored = loadedEntry(QJsonArray {QJsonObject {{u"moneyAccount"_s, u"cash"_s}, {u"debit"_s, 5}},
                                          QJsonObject {{u"ledgerAccountId"_s, u"l1"_s}, {u"credit"_s, 5}}});
    runTask(stored->save());
    EXPECT_EQ(backend.service.requestsTo("PUT", u"/journals/j1"_s).size(), 1);
    EXPECT_EQ(stored->state().status, SubmitStatus::failure);
    EXPECT_EQ(stored->state().error, u"Debits and credits differ"_s);
    EXPECT_EQ(stored->state().lines.size(), 2) << "what was typed stays";
}

} // namespace
} // namespace orvane::test
