/*
 * Checks the cubit behind a tenant's list of logins against a fake service that answers set
 * routes. The fixture registers a list of two logins, builds the cubit and records the state after
 * each change signal, so a case can look at the path taken as well as at the end result. Cases
 * register the answers they need, run the cubit's tasks to their end with runTask, then compare
 * the state and the requests the service received. A successful change takes its list from the
 * server's answer, a refused one keeps the old list, and one of unknown outcome causes a second
 * read.
 */
#include "console_backend.h"
#include "features/platform/tenant_users_cubit.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

const QString kUsersPath = u"/platform/tenants/t1/users"_s;

class TenantUsersCubitTest : public ::testing::Test
{
protected:
    // The list route is in place before the cubit exists, and recording starts before a case makes
    // its first call. The cubit is also the context object of the connection, so the connection
    // ends with it.
    void SetUp() override
    {
        backend.service.on("GET", kUsersPath,
                           FakeAnswer::json(QJsonArray {loginJson(u"u1"_s, u"owner@x.in"_s, u"owner"_s),
                                                        loginJson(u"u2"_s, u"clerk@x.in"_s, u"salesman"_s)}));
        cubit = std::make_shared<TenantUsersCubit>(backend.platform, u"t1"_s);
        QObject::connect(cubit.get(), &HolderBase::changed, cubit.get(),
                         [this] { states.append(cubit->state()); });
    }

    // Stands for the second login of the served list. Its id ends up in the request paths and its
    // email in the password handed over, so both must match the answer set in SetUp.
    TenantUser clerk() const
    {
        return TenantUser {u"u2"_s, u"clerk@x.in"_s, u"Name u2"_s, u"salesman"_s, false};
    }

    // The messages and passwords a screen reacting to each new state would show.
    QStringList errorsShown() const
    {
        QStringList shown;
        std::optional<QString> previous;
        for (const auto &s : states) {
            // An error counts when it differs from the one in the state just before. Errors of
            // none, "Not allowed", none, "Not allowed" give two entries, while two neighbouring
            // states with the same text give one. A repeated failure therefore shows twice only if
            // a state without it comes between.
            if (s.error && s.error != previous)
                shown << *s.error;
            previous = s.error;
        }
        return shown;
    }

    // Declared before the cubit, which is built on its platform, so that it is destroyed after it.
    ConsoleBackend backend;
    std::shared_ptr<TenantUsersCubit> cubit;
    QList<TenantUsersState> states;
};

TEST_F(TenantUsersCubitTest, LoadListsTheLoginsOrTheFailure)
{
    runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::success);
    ASSERT_EQ(cubit->state().users.size(), 2);
    EXPECT_EQ(cubit->state().users.at(0).role, u"owner"_s);

    // A failed load empties the list, unlike a failed change, which keeps it.
    backend.service.on("GET", kUsersPath, FakeAnswer::error(404, u"No such business"_s));
    runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::failure);
    EXPECT_TRUE(cubit->state().users.isEmpty());
    EXPECT_EQ(cubit->state().error, u"No such business"_s);
}

TEST_F(TenantUsersCubitTest, ChangesShowExactlyTheListTheServerAnswers)
{
    runTask(cubit->load());
    const QJsonArray afterOwner {loginJson(u"u1"_s, u"owner@x.in"_s, u"admin"_s),
                                 loginJson(u"u2"_s, u"clerk@x.in"_s, u"owner"_s)};
    backend.service.on("POST", u"/platform/tenants/t1/owner"_s, FakeAnswer::json(afterOwner));
    // This answer leaves out the owner on purpose: the list going from two logins to one shows
    // that the answer replaces the whole list and is not merged into it.
    const QJsonArray afterDisable {loginJson(u"u2"_s, u"clerk@x.in"_s, u"owner"_s, true)};
    backend.service.on("PATCH", u"/platform/tenants/t1/users/u2"_s, FakeAnswer::json(afterDisable));
    states.clear();

    runTask(cubit->makeOwner(clerk()));
    ASSERT_EQ(cubit->state().users.size(), 2);
    EXPECT_EQ(cubit->state().users.at(1).role, u"owner"_s);
    EXPECT_EQ(backend.service.requests().last().json(), QJsonValue(QJsonObject {{u"userId"_s, u"u2"_s}}));
    // Guards first() and last() below, and asks for a busy state and a later one that ends it.
    ASSERT_GE(states.size(), 2);
    EXPECT_TRUE(states.first().busy);
    EXPECT_FALSE(states.last().busy);

    runTask(cubit->setDisabled(clerk(), true));
    ASSERT_EQ(cubit->state().users.size(), 1);
    EXPECT_TRUE(cubit->state().users.first().disabled);
    EXPECT_EQ(backend.service.requests().last().json(), QJsonValue(QJsonObject {{u"disabled"_s, true}}));

    // The route still answers with the disabled login, so what counts here is the flag in the
    // request body.
    runTask(cubit->setDisabled(clerk(), false));
    EXPECT_EQ(backend.service.requests().last().json(), QJsonValue(QJsonObject {{u"disabled"_s, false}}));
}

TEST_F(TenantUsersCubitTest, TheSameFailureTwiceIsReportedTwiceAndKeepsTheList)
{
    runTask(cubit->load());
    backend.service.on("PATCH", u"/platform/tenants/t1/users/u2"_s, FakeAnswer::error(403, u"Not allowed"_s));
    states.clear();
    runTask(cubit->setDisabled(clerk(), true));
    runTask(cubit->setDisabled(clerk(), true));
    EXPECT_EQ(errorsShown(), (QStringList {u"Not allowed"_s, u"Not allowed"_s}));
    EXPECT_EQ(cubit->state().users.size(), 2);
    EXPECT_EQ(cubit->state().status, LoadStatus::success);
    EXPECT_FALSE(cubit->state().busy);
}

// A change whose answer never came, or that the server failed on, may have been made: the logins read again
// and show what the server holds, with the failure told once. One the server refused leaves the list.
TEST_F(TenantUsersCubitTest, AChangeOfUnknownOutcomeReadsTheLoginsAgain)
{
    struct Case
    {
        const char *name;
        FakeAnswer answer;
        // Whether the clerk ends up disabled on screen, and how many times the list is fetched,
        // the opening load included. A refusal therefore stays at 1 and an unknown outcome makes
        // 2.
        bool disabledShown;
        qsizetype reads;
    };
    const Case cases[] = {
        {"connection lost", FakeAnswer::drop(), true, 2},
        {"server fault", FakeAnswer::error(500, u"Server down"_s), true, 2},
        {"refused", FakeAnswer::error(403, u"Not allowed"_s), false, 1},
    };
    for (const Case &c : cases) {
        // The first read shows the clerk enabled and the second shows the clerk disabled, as if
        // the change had gone through although its answer was a failure. Setting the sequence anew
        // starts it over for each case.
        backend.service.onSequence(
            "GET", kUsersPath,
            {FakeAnswer::json(QJsonArray {loginJson(u"u1"_s, u"owner@x.in"_s, u"owner"_s),
                                          loginJson(u"u2"_s, u"clerk@x.in"_s, u"salesman"_s)}),
             FakeAnswer::json(QJsonArray {loginJson(u"u1"_s, u"owner@x.in"_s, u"owner"_s),
                                          loginJson(u"u2"_s, u"clerk@x.in"_s, u"salesman"_s, true)})});
        backend.service.on("PATCH", u"/platform/tenants/t1/users/u2"_s, c.answer);
        backend.service.clearRequests();
        runTask(cubit->load());
        // Drops the states of the load, so the errors counted below come from the change and the
        // read after it.
        states.clear();
        runTask(cubit->setDisabled(clerk(), true));
        ASSERT_EQ(cubit->state().users.size(), 2) << c.name;
        EXPECT_EQ(cubit->state().users.at(1).disabled, c.disabledShown) << c.name;
        EXPECT_EQ(backend.service.requestsTo("GET", kUsersPath).size(), c.reads) << c.name;
        // The second read succeeds, yet its result must neither wipe the message nor make it
        // appear anew.
        EXPECT_EQ(errorsShown().size(), 1) << c.name << ": the failure is told once";
        EXPECT_TRUE(cubit->state().error.has_value()) << c.name;
        EXPECT_EQ(cubit->state().status, LoadStatus::success) << c.name;
        EXPECT_FALSE(cubit->state().busy) << c.name;
    }
}

TEST_F(TenantUsersCubitTest, AResetPasswordIsHandedOverEachTimeWithoutRefetchingTheList)
{
    runTask(cubit->load());
    backend.service.onSequence("POST", u"/platform/tenants/t1/users/u2/reset-password"_s,
                               {FakeAnswer::json(QJsonObject {{u"password"_s, u"Kx9-first"_s}}),
                                FakeAnswer::json(QJsonObject {{u"password"_s, u"Kx9-second"_s}})});
    // Forgets the opening load, so a GET found at the end could come only from a reset.
    backend.service.clearRequests();
    QList<NewPassword> shown;
    // Acts as the dialog does: it copies the password out first and then tells the cubit to let go
    // of it. If letting go publishes a state as well, the handler runs again inside itself, finds
    // no password and stops.
    QObject::connect(cubit.get(), &HolderBase::changed, cubit.get(), [this, &shown] {
        if (cubit->state().newPassword) {
            shown.append(*cubit->state().newPassword);
            cubit->newPasswordShown();
        }
    });

    runTask(cubit->resetPassword(clerk()));
    runTask(cubit->resetPassword(clerk()));

    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0), (NewPassword {u"clerk@x.in"_s, u"Kx9-first"_s}));
    EXPECT_EQ(shown.at(1).password, u"Kx9-second"_s);
    EXPECT_FALSE(cubit->state().newPassword.has_value()) << "the state stops holding a password once shown";
    EXPECT_TRUE(backend.service.requestsTo("GET", kUsersPath).isEmpty());
    EXPECT_TRUE(backend.service.requests().first().body.isEmpty());
    EXPECT_EQ(cubit->state().users.size(), 2);
}

TEST_F(TenantUsersCubitTest, AResultAfterTheDialogClosedIsDropped)
{
    // The delay keeps the answer outstanding while the cubit is closed. The recorded states are
    // not cleared beforehand, so the load must also publish nothing while it waits.
    backend.service.on("GET", kUsersPath, FakeAnswer::json(QJsonArray {}).after(100));
    auto task = cubit->load();
    cubit->close();
    runTask(std::move(task));
    EXPECT_TRUE(states.isEmpty());
}

} // namespace
} // namespace orvane::test
