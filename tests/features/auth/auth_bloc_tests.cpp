/*
 * Runs the session bloc and the sign-in form against a fake service and in-memory stores. A test
 * first stores a session and scripts answers on the rig, then start() sends AuthStarted, and
 * settled() waits for the restore to leave the unknown status. Later groups send events while the
 * restore's answer is still held back, or let the form hand its user to the same bloc. Results are
 * read from the bloc's state, from the stores and from the requests the service recorded.
 */
#include "features/auth/auth_form_cubit.h"
#include "session/auth_bloc.h"
#include "session_rig.h"
#include "support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::userJson;

class AuthBlocTest : public testing::Test
{
protected:
    // Called by the test rather than by the fixture, because AuthStarted sets off the restore and
    // the stores and answers must be ready by then. goOffline() replaces *rig.auth, so it has to
    // come before this call too.
    std::shared_ptr<AuthBloc> start()
    {
        bloc = std::make_shared<AuthBloc>(*rig.auth);
        bloc->add(AuthStarted {});
        return bloc;
    }
    // True for signed in and signed out alike, so callers still check which one it was.
    bool settled()
    {
        return test::waitUntil([this] { return bloc->state().status != AuthStatus::unknown; });
    }
    // Looks into the store itself, since a signed-out state does not mean that the token is gone:
    // two of the offline cases end signed out with it kept.
    bool tokenKept() const { return rig.secure.values.contains(TokenStore::key()); }

    test::SessionRig rig;
    // Declared after the rig, so it is released first, while the repository it was built on still
    // exists.
    std::shared_ptr<AuthBloc> bloc;
};

// ---- restoring the stored session ----

TEST_F(AuthBlocTest, NoTokenSignsOutWithoutARequest)
{
    start();
    ASSERT_TRUE(settled());
    EXPECT_EQ(bloc->state(), AuthState::signedOut());
    EXPECT_TRUE(rig.service.requests().isEmpty());
}

TEST_F(AuthBlocTest, AValidTokenSignsInAndKeepsTheUser)
{
    rig.givenStoredSession(QStringLiteral("f1"));
    rig.service.on("GET", QStringLiteral("/auth/me"),
                   FakeAnswer::json(userJson(QStringLiteral("u1"), QStringLiteral("f1"))));
    start();
    ASSERT_TRUE(settled());
    ASSERT_EQ(bloc->state().status, AuthStatus::signedIn);
    EXPECT_EQ(bloc->state().user->firmId, QStringLiteral("f1"));
    // No last user was stored beforehand, so this entry comes from the restore. It is what a later
    // start without a connection falls back on.
    EXPECT_TRUE(rig.prefs.values.contains(AuthRepository::lastUserKey()));
}

TEST_F(AuthBlocTest, ARejectedTokenIsDeleted)
{
    // The last user matches the token's firm, so only the 401 stands in the way: the same stores
    // with a 503 end signed in.
    rig.givenStoredSession(QStringLiteral("f1"), userJson(QStringLiteral("u1"), QStringLiteral("f1")));
    rig.service.on("GET", QStringLiteral("/auth/me"),
                   FakeAnswer::error(401, QStringLiteral("Session expired")));
    start();
    ASSERT_TRUE(settled());
    EXPECT_EQ(bloc->state(), AuthState::signedOut());
    EXPECT_FALSE(tokenKept());
}

TEST_F(AuthBlocTest, AServerFaultKeepsTheTokenAndTheLastUserOfItsFirm)
{
    rig.givenStoredSession(QStringLiteral("f1"), userJson(QStringLiteral("u1"), QStringLiteral("f1")));
    rig.service.on("GET", QStringLiteral("/auth/me"),
                   FakeAnswer::error(503, QStringLiteral("Down for maintenance")));
    start();
    ASSERT_TRUE(settled());
    // The 503 brings no user, so the session rests on the stored u1, whose firm f1 is also the
    // token's.
    EXPECT_EQ(bloc->state().status, AuthStatus::signedIn);
    EXPECT_TRUE(tokenKept());
}

// The token is for f1 in each row; what varies is the firm of the stored last user.
struct OfflineCase
{
    const char *name;
    const char *lastUserFirm; // "" for no last user
    AuthStatus expected;
};

// Found by gtest through argument-dependent lookup, so a failure prints the row's name instead of
// its bytes.
void PrintTo(const OfflineCase &c, std::ostream *os)
{
    *os << c.name;
}

class AuthBlocOfflineTest : public AuthBlocTest, public testing::WithParamInterface<OfflineCase>
{ };

TEST_P(AuthBlocOfflineTest, RestoresOnlyTheLastUserOfTheTokensFirm)
{
    const OfflineCase &c = GetParam();
    const QString lastFirm = QString::fromLatin1(c.lastUserFirm);
    // For "" an empty object is passed, which givenStoredSession() does not write, so the row has
    // no last user rather than one with an empty firm.
    rig.givenStoredSession(QStringLiteral("f1"),
                           lastFirm.isEmpty() ? QJsonObject() : userJson(QStringLiteral("u1"), lastFirm));
    rig.goOffline();
    start();
    ASSERT_TRUE(settled());
    EXPECT_EQ(bloc->state().status, c.expected);
    EXPECT_TRUE(tokenKept());
}

INSTANTIATE_TEST_SUITE_P(Table, AuthBlocOfflineTest,
                         testing::Values(OfflineCase {"same_firm", "f1", AuthStatus::signedIn},
                                         OfflineCase {"other_firm", "f2", AuthStatus::signedOut},
                                         OfflineCase {"no_last_user", "", AuthStatus::signedOut}),
                         [](const testing::TestParamInfo<OfflineCase> &info) {
                             // gtest builds the test's name from this, so the names must be unique
                             // and hold just letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// ---- events racing a restore ----

TEST_F(AuthBlocTest, ALogoutDuringARestoreIsNotUndoneByItsAnswer)
{
    rig.givenStoredSession(QStringLiteral("f1"));
    // The delay keeps the restore open long enough for the logout to overtake it.
    rig.service.on("GET", QStringLiteral("/auth/me"),
                   FakeAnswer::json(userJson(QStringLiteral("u1"), QStringLiteral("f1"))).after(200));
    start();
    bloc->add(AuthLogoutRequested {});
    ASSERT_TRUE(test::waitUntil([this] { return bloc->state().status == AuthStatus::signedOut; }));
    // Without a request under way there would be no late answer, and the last check would prove
    // nothing.
    ASSERT_TRUE(test::waitUntil([this] { return rig.service.requests().size() == 1; }));
    ASSERT_TRUE(rig.service.settle()); // the restore's answer arrives meanwhile
    EXPECT_EQ(bloc->state(), AuthState::signedOut());
}

TEST_F(AuthBlocTest, ACompanySwitchDuringARestoreKeepsTheNewCompany)
{
    rig.givenStoredSession(QStringLiteral("f1"));
    rig.service.on("GET", QStringLiteral("/auth/me"),
                   FakeAnswer::json(userJson(QStringLiteral("u1"), QStringLiteral("f1"))).after(200));
    start();
    // Same user, other firm, so the firm id at the end tells which of the two won.
    bloc->add(AuthSignedIn {AppUser::fromJson(userJson(QStringLiteral("u1"), QStringLiteral("f2")))});
    ASSERT_TRUE(rig.service.settle()); // the restore's answer arrives meanwhile
    ASSERT_EQ(bloc->state().status, AuthStatus::signedIn);
    EXPECT_EQ(bloc->state().user->firmId, QStringLiteral("f2"));
}

// ---- renaming and logging out ----

TEST_F(AuthBlocTest, RenamingChangesOnlyASignedInFirmName)
{
    start();
    ASSERT_TRUE(settled());
    // Checked without waiting, like the events below, so the test also relies on add() having
    // handled the event when it returns.
    bloc->add(AuthFirmRenamed {QStringLiteral("New Name")});
    EXPECT_EQ(bloc->state(), AuthState::signedOut());

    const AppUser user = AppUser::fromJson(userJson(QStringLiteral("u1"), QStringLiteral("f1")));
    bloc->add(AuthSignedIn {user});
    bloc->add(AuthFirmRenamed {QStringLiteral("New Name")});
    EXPECT_EQ(bloc->state().user->firmName, QStringLiteral("New Name"));
    EXPECT_EQ(bloc->state().user->id, user.id);
}

TEST_F(AuthBlocTest, ALogoutTheDeviceRefusesLeavesTheSessionAndSaysSo)
{
    rig.givenStoredSession(QStringLiteral("f1"));
    start();
    ASSERT_TRUE(settled());
    // No answer is scripted for /auth/me, so the signed-in state is set by this event and not left
    // to the restore.
    bloc->add(AuthSignedIn {AppUser::fromJson(userJson(QStringLiteral("u1"), QStringLiteral("f1")))});
    QSignalSpy failures(bloc.get(), &AuthBloc::logoutFailed);
    // With the token still on the device the next start could sign the user in again, so logout()
    // must report failure and not show a signed-out session.
    rig.secure.refuseRemoves = true;
    EXPECT_FALSE(test::runTask(bloc->logout()));
    EXPECT_EQ(bloc->state().status, AuthStatus::signedIn);
    EXPECT_EQ(failures.size(), 1);

    rig.secure.refuseRemoves = false;
    EXPECT_TRUE(test::runTask(bloc->logout()));
    EXPECT_EQ(bloc->state(), AuthState::signedOut());
    EXPECT_FALSE(tokenKept());
    EXPECT_FALSE(rig.prefs.values.contains(AuthRepository::lastUserKey()));
}

// ---- the sign-in form ----

TEST_F(AuthBlocTest, SignInSendsOneRequestAndHandsTheUserToTheSession)
{
    start();
    ASSERT_TRUE(settled());
    rig.service.on(
        "POST", QStringLiteral("/auth/login"),
        FakeAnswer::json(
            QJsonObject {{QStringLiteral("accessToken"), test::tokenFor(QStringLiteral("f1"))},
                         {QStringLiteral("user"), userJson(QStringLiteral("u1"), QStringLiteral("f1"))}})
            .after(50));
    auto form = std::make_shared<AuthFormCubit>(*rig.auth, bloc);
    // Held unfinished while a second login runs to its end, as with a double click; the two
    // together may send one request.
    auto first = form->login(QStringLiteral("  asha@example.in "), false, QStringLiteral(" pw "));
    test::runTask(form->login(QStringLiteral("asha@example.in"), false, QStringLiteral(" pw ")));
    test::runTask(std::move(first));
    ASSERT_EQ(rig.service.requestsTo("POST", QStringLiteral("/auth/login")).size(), 1);
    const QJsonObject body = rig.service.requests().constLast().json().toObject();
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), QStringLiteral("asha@example.in"));
    // The email goes out trimmed, but spaces can be part of a password, so " pw " must arrive as
    // typed.
    EXPECT_EQ(body.value(QStringLiteral("password")).toString(), QStringLiteral(" pw "));
    EXPECT_EQ(form->state().status, SubmitStatus::success);
    EXPECT_EQ(bloc->state().status, AuthStatus::signedIn);
}

TEST_F(AuthBlocTest, AFailedSignInShowsTheServersMessageAndKeepsTheSessionOut)
{
    start();
    ASSERT_TRUE(settled());
    rig.service.on("POST", QStringLiteral("/auth/master-login"),
                   FakeAnswer::error(401, QStringLiteral("Wrong email or password")));
    auto form = std::make_shared<AuthFormCubit>(*rig.auth, bloc);
    form->togglePasswordVisibility();
    // The second argument picks the path: true posts to /auth/master-login, false to /auth/login.
    test::runTask(form->login(QStringLiteral("root@example.in"), true, QStringLiteral("nope")));
    EXPECT_EQ(form->state().status, SubmitStatus::failure);
    EXPECT_EQ(form->state().error, QStringLiteral("Wrong email or password"));
    EXPECT_FALSE(form->state().obscurePassword) << "visibility survives a failure";
    EXPECT_EQ(bloc->state(), AuthState::signedOut());
}

} // namespace
} // namespace orvane
