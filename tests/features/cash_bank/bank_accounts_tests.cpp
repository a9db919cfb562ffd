/*
 * Drives the bank accounts bloc, the search filter of its state and the helpers of the account
 * form. A fake service answers requests by method and path. The fixture registers two accounts
 * with one transaction apiece and then builds the bloc; a test swaps single answers, adds events
 * and waits on the bloc's state, because answers come back later than the events that ask for
 * them. The search and form tests work on plain values, with no bloc and no requests.
 */
#include "features/cash_bank/bank_account_body.h"
#include "features/cash_bank/bank_accounts_bloc.h"
#include "money_backend.h"
#include "shared/validators.h"
#include "support/run_task.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::MoneyBackend;

class BankAccountsTest : public testing::Test
{
protected:
    // The answers are registered before the bloc is built, so its requests find them in place. The
    // two transaction rows have different ids, a1 and b1, which is how the tests tell whose rows
    // are on show.
    BankAccountsTest()
    {
        backend.service.on("GET", QStringLiteral("/bank-accounts"),
                           FakeAnswer::json(QJsonArray {
                               MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC Current")),
                               MoneyBackend::account(QStringLiteral("b"), QStringLiteral("SBI Savings"))}));
        backend.service.on("GET", QStringLiteral("/bank-accounts/a/transactions"),
                           FakeAnswer::json(QJsonArray {
                               MoneyBackend::txn(QStringLiteral("sale"), QStringLiteral("a1"), 100)}));
        backend.service.on("GET", QStringLiteral("/bank-accounts/b/transactions"),
                           FakeAnswer::json(QJsonArray {
                               MoneyBackend::txn(QStringLiteral("sale"), QStringLiteral("b1"), 200)}));
        bloc = std::make_shared<BankAccountsBloc>(backend.cashBank, backend.bus);
    }
    // Runs before the members are destroyed, so the bloc is closed while the backend it was built
    // on still exists.
    ~BankAccountsTest() override { bloc->close(); }

    void loaded()
    {
        // The wait is on txnStatus and not on status: the transactions can only be asked for once
        // the accounts are known, so success there means that both loads are through.
        bloc->add(BankAccountsRequested {});
        ASSERT_TRUE(test::waitUntil([&] { return bloc->state().txnStatus == LoadStatus::success; }));
    }

    MoneyBackend backend;
    std::shared_ptr<BankAccountsBloc> bloc;
};

// ---- selection ----

TEST_F(BankAccountsTest, LoadChoosesTheFirstAccountAndItsTransactions)
{
    loaded();
    EXPECT_EQ(bloc->state().selectedId, QStringLiteral("a"));
    // The size is asserted first because first() must not be called on an empty list.
    ASSERT_EQ(bloc->state().txns.size(), 1);
    EXPECT_EQ(bloc->state().txns.first().id, QStringLiteral("a1"));
}

// A is chosen, then B before A's answer arrives: only B's rows show, whatever A's request comes to.
class LateFirstAnswer : public BankAccountsTest, public testing::WithParamInterface<bool>
{ };

TEST_P(LateFirstAnswer, OnlyTheLastChosenAccountShows)
{
    loaded();
    const bool aFails = GetParam();
    // Replaces the fixture's answer for this one path. The delay holds A's answer back until B's
    // has come in, and A's empty list differs from B's single row, so an answer wrongly applied
    // would be seen in txns.
    backend.service.on(
        "GET", QStringLiteral("/bank-accounts/a/transactions"),
        (aFails ? FakeAnswer::error(500, QStringLiteral("A broke")) : FakeAnswer::json(QJsonArray {}))
            .after(300));
    // There is no wait between the two events, so B is chosen before A's delayed answer can
    // arrive.
    bloc->add(BankAccountSelected {QStringLiteral("a")});
    bloc->add(BankAccountSelected {QStringLiteral("b")});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().txnStatus == LoadStatus::success; }));
    // Read before A's answer lands: the same count afterwards shows that A's failure was not
    // reported.
    const int errorsBefore = bloc->state().errorRev;
    ASSERT_TRUE(backend.service.settle()); // A's answer arrives and must be dropped
    EXPECT_EQ(bloc->state().selectedId, QStringLiteral("b"));
    ASSERT_EQ(bloc->state().txns.size(), 1);
    EXPECT_EQ(bloc->state().txns.first().id, QStringLiteral("b1"));
    EXPECT_EQ(bloc->state().errorRev, errorsBefore);
    EXPECT_FALSE(bloc->state().error.has_value());
}

INSTANTIATE_TEST_SUITE_P(Answers, LateFirstAnswer, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "AFails" : "AAnswers"; });

TEST_F(BankAccountsTest, DeletingTheChosenAccountMovesToTheFirstLeft)
{
    loaded();
    bloc->add(BankAccountSelected {QStringLiteral("b")});
    // Waits for b1 itself, since the first load has already left txnStatus at success with A's
    // rows.
    ASSERT_TRUE(test::waitUntil(
        [&] { return bloc->state().txns.size() == 1 && bloc->state().txns[0].id == QStringLiteral("b1"); }));
    backend.service.on("DELETE", QStringLiteral("/bank-accounts/b"), FakeAnswer::bare(204));
    // Registered before the delete event is added, because the reload follows the delete without a
    // further step by the test.
    backend.service.on("GET", QStringLiteral("/bank-accounts"),
                       FakeAnswer::json(QJsonArray {
                           MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC Current"))}));
    bloc->add(BankAccountDeleted {QStringLiteral("b")});
    // The delete announces accounts; the reload finds b gone.
    ASSERT_TRUE(test::waitUntil([&] {
        // The row id is checked along with the selection, so a state that has A chosen but still
        // holds B's rows does not end the wait. isEmpty() comes before txns[0] to keep the index
        // in range.
        return bloc->state().selectedId == QStringLiteral("a")
            && bloc->state().txnStatus == LoadStatus::success && !bloc->state().txns.isEmpty()
            && bloc->state().txns[0].id == QStringLiteral("a1");
    }));
    EXPECT_EQ(bloc->state().accounts.size(), 1);
}

TEST_F(BankAccountsTest, AFailedDeleteKeepsTheListAndReportsOnce)
{
    loaded();
    backend.service.on("DELETE", QStringLiteral("/bank-accounts/a"),
                       FakeAnswer::error(409, QStringLiteral("The account has payments.")));
    // The wait is for one more than this count, so the test does not depend on where the counter
    // starts.
    const int before = bloc->state().errorRev;
    bloc->add(BankAccountDeleted {QStringLiteral("a")});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().errorRev == before + 1; }));
    EXPECT_EQ(bloc->state().error, QStringLiteral("The account has payments."));
    EXPECT_EQ(bloc->state().accounts.size(), 2);
}

TEST_F(BankAccountsTest, AFailedReloadKeepsTheAccountsShown)
{
    loaded();
    backend.service.on("GET", QStringLiteral("/bank-accounts"),
                       FakeAnswer::error(500, QStringLiteral("Down")));
    bloc->add(BankAccountsRequested {});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    EXPECT_EQ(bloc->state().accounts.size(), 2);
}

// Only the first load shows the loading state: a retry keeps the failure until its answer.
TEST_F(BankAccountsTest, ARetryAfterAFailedFirstLoadKeepsTheFailureUntilAnswered)
{
    // The first request gets the 500 and the second the list. Set before any event is added, so it
    // is the very first load that fails.
    backend.service.onSequence(
        "GET", QStringLiteral("/bank-accounts"),
        {FakeAnswer::error(500, QStringLiteral("Down")),
         FakeAnswer::json(QJsonArray {MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC"))})});
    bloc->add(BankAccountsRequested {});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    bloc->add(BankAccountsRequested {});
    // Checked straight after the event, before the second answer has been waited for.
    EXPECT_EQ(bloc->state().status, LoadStatus::failure);
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().status == LoadStatus::success; }));
    // The failed load gave no account to choose, so the selection is made by the retry.
    EXPECT_EQ(bloc->state().selectedId, QStringLiteral("a"));
}

// ---- search: by name only ----

struct SearchCase
{
    // Ends the name of the generated test, so it must be unique in the suite and made of plain
    // letters and digits.
    const char *name;
    QString text;
    QStringList shown;
};

class AccountSearch : public testing::TestWithParam<SearchCase>
{ };

TEST_P(AccountSearch, MatchesTheNameOnly)
{
    BankAccountsState s;
    BankAccount hdfc =
        BankAccount::fromJson(MoneyBackend::account(QStringLiteral("a"), QStringLiteral("HDFC Current")));
    // Neither text occurs in an account name, so a search that also looked at these fields would
    // wrongly show this account.
    hdfc.bankName = QStringLiteral("State Bank");
    hdfc.accountNumber = QStringLiteral("998877");
    s.accounts = {
        hdfc,
        BankAccount::fromJson(MoneyBackend::account(QStringLiteral("b"), QStringLiteral("SBI Savings")))};
    s.search = GetParam().text;
    QStringList shown;
    for (const BankAccount &a : s.visible())
        shown << a.id;
    EXPECT_EQ(shown, GetParam().shown);
}

// Outer spaces and case do not count: " hdfc " finds "HDFC Current". Three spaces amount to no
// search and keep both accounts, in their order.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountSearch,
    testing::Values(SearchCase {"Blank", QStringLiteral("   "), {QStringLiteral("a"), QStringLiteral("b")}},
                    SearchCase {"NameAnyCase", QStringLiteral(" hdfc "), {QStringLiteral("a")}},
                    SearchCase {"BankNameOnly", QStringLiteral("State"), {}},
                    SearchCase {"AccountNumberOnly", QStringLiteral("9988"), {}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the account form ----

struct BodyCase
{
    const char *name;
    QString opening;
    double sent;
};

class AccountBody : public testing::TestWithParam<BodyCase>
{ };

TEST_P(AccountBody, ReadsTheOpeningBalanceAsItsCheckDoes)
{
    BankAccountTexts texts;
    texts.name = QStringLiteral("  Main  ");
    texts.openingBalance = GetParam().opening;
    const QJsonObject body = bankAccountBody(texts);
    EXPECT_EQ(body.value(QStringLiteral("openingBalance")).toDouble(), GetParam().sent);
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QStringLiteral("Main"));
    // Detail boxes never shown go out as empty texts.
    for (const char *key : {"accountNumber", "ifsc", "bankName", "holderName", "upiId"})
        EXPECT_EQ(body.value(QLatin1String(key)), QJsonValue(QString())) << key;
    // The form's number check must accept the same text that the body reads, or a valid entry
    // could go out as another amount.
    EXPECT_FALSE(Validators::number(QStringLiteral("Amount"))(GetParam().opening).has_value());
}

// The comma and the rupee sign are dropped and the minus is kept, so "-1,500" goes out as -1500.
// An empty box counts as 0.
INSTANTIATE_TEST_SUITE_P(Cases, AccountBody,
                         testing::Values(BodyCase {"NegativeWithCommas", QStringLiteral("-1,500"), -1500},
                                         BodyCase {"RupeeSign", QStringLiteral("₹1,500"), 1500},
                                         BodyCase {"Empty", QString(), 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AccountIfsc, FifthCharacterMustBeZeroLettersOfEitherCase)
{
    const Validator ifsc =
        Validators::pattern(QStringLiteral("IFSC code"), ifscPattern(),
                            QStringLiteral("11 characters: 4 letters, a zero, then 6 letters or digits"));
    EXPECT_FALSE(ifsc(QStringLiteral("abcd0001234")).has_value());
    // Empty text passes, so the pattern alone does not make the box compulsory.
    EXPECT_FALSE(ifsc(QString()).has_value());
    EXPECT_EQ(ifsc(QStringLiteral("ABCD1001234")),
              QStringLiteral("IFSC code must be 11 characters: 4 letters, a zero, then 6 letters or digits"));
    // The first eleven characters are valid and a twelfth follows: the whole text has to match,
    // not just its start.
    EXPECT_TRUE(ifsc(QStringLiteral("ABCD0001234X")).has_value());
}

} // namespace
} // namespace orvane
