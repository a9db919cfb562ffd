/*
 * Checks the requests AuthRepository sends and the session it leaves behind. The table covers
 * single calls; the fixture tests follow the two stored halves of a session, the token in the
 * token store and the user's JSON under "last-user" in the preferences. Signing in writes both,
 * restoring needs the token and may fall back on the stored user, and logging out removes both.
 * The failure tests check that a broken step does not leave a new token beside an old or missing
 * user.
 */
#include "data/repositories/auth_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace auth_repository_cases {

using Repo = AuthRepository;
using AuthTable = RepoTable<Repo>;

// Firm 42 here matches the default firm of signInAnswer and the token of the offline restore test;
// changing one means changing the others.
const char *kUser =
    R"({"id":"u1","email":"asha@shop.in","fullName":"Asha","firm":{"id":"42","name":"Asha Stores"},
    "role":"owner"})";
const char *kMember = R"({"id":"u2","fullName":"Vik","email":"vik@shop.in","role":"salesman"})";

// Only the token follows firmId. The user is kUser with firm 42 in every case, so an answer for 43
// differs from the default in its token alone.
QJsonObject signInAnswer(const QString &firmId = QStringLiteral("42"))
{
    QJsonObject answer;
    answer.insert(QStringLiteral("accessToken"), Harness::tokenFor(firmId));
    answer.insert(QStringLiteral("user"), parse(kUser));
    return answer;
}

const std::vector<RepoCase<Repo>> kCases = {
    {"LoginTrimsTheEmailButNotThePassword", "POST", "/auth/login", "",
     parse(R"({"email":"asha@shop.in","password":" pw "})"), signInAnswer(),
     [](Repo &r) {
         // The spaces around the address are dropped, but " pw " is sent with both of its spaces,
         // since they may be part of the password.
         EXPECT_EQ(runTask(r.login(QStringLiteral("  asha@shop.in "), QStringLiteral(" pw "))).id,
                   QStringLiteral("u1"));
     }},
    {"MasterLogin", "POST", "/auth/master-login", "", parse(R"({"email":"root@svc.in","password":"pw"})"),
     signInAnswer(),
     [](Repo &r) {
         runTask(r.masterLogin(QStringLiteral("root@svc.in"), QStringLiteral("pw")));
     }},
    {"Register", "POST", "/auth/register", "",
     parse(
         R"({"firmName":"Asha Stores","stateCode":"29","fullName":"Asha","email":"asha@shop.in","password":"pw"})"),
     signInAnswer(),
     [](Repo &r) {
         // The arguments come as email, firm name, full name, password and state code, which is
         // not the order of the body keys. All are plain strings, so a swapped pair would compile
         // and only the expected body would show it.
         runTask(r.registerBusiness(QStringLiteral("asha@shop.in "), QStringLiteral(" Asha Stores"),
                                    QStringLiteral("Asha "), QStringLiteral("pw"), QStringLiteral("29")));
     }},
    {"SwitchCompany", "POST", "/auth/switch-firm", "", parse(R"({"firmId":"43"})"),
     signInAnswer(QStringLiteral("43")),
     [](Repo &r) {
         runTask(r.switchCompany(QStringLiteral("43")));
     }},
    {"Companies", "GET", "/firms", "", std::nullopt, listOf({R"({"id":"42","name":"Asha Stores"})"}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.companies()).size(), 1);
     }},
    {"CreateCompanyDoesNotSwitch", "POST", "/firms", "", parse(R"({"firmName":"Second","stateCode":"29"})"),
     parse(R"({"id":"44","name":"Second"})"),
     [](Repo &r) {
         // The answer holds just the new company's id and name, with no token that a session could
         // move to.
         EXPECT_EQ(runTask(r.createCompany(QStringLiteral(" Second "), QStringLiteral("29"))).id,
                   QStringLiteral("44"));
     }},
    {"DeleteFirmSendsTheTypedName", "DELETE", "/firms/44", "", parse(R"({"name":"Second"})"), parse("{}"),
     [](Repo &r) {
         runTask(r.deleteFirm(QStringLiteral("44"), QStringLiteral("Second")));
     }},
    {"Members", "GET", "/users", "", std::nullopt, listOf({kMember}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.members()).first().role, QStringLiteral("salesman"));
     }},
    {"AddMember", "POST", "/users", "",
     parse(R"({"fullName":"Vik","email":"vik@shop.in","password":" secret","role":"salesman"})"),
     parse(kMember),
     [](Repo &r) {
         // The email and the name are trimmed, while the password keeps its leading space.
         runTask(r.addMember(QStringLiteral(" vik@shop.in"), QStringLiteral("Vik "),
                             QStringLiteral(" secret"), QStringLiteral("salesman")));
     }},
    {"RemoveMember", "DELETE", "/users/u2", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.removeMember(QStringLiteral("u2")));
     }},
    {"SetMemberRole", "PATCH", "/users/u2", "", parse(R"({"role":"admin"})"), parse(kMember),
     [](Repo &r) {
         runTask(r.setMemberRole(QStringLiteral("u2"), QStringLiteral("admin")));
     }},
    {"ChangePassword", "POST", "/auth/change-password", "",
     parse(R"({"currentPassword":"a ","newPassword":" b"})"), parse("{}"),
     [](Repo &r) {
         // Both passwords go out untouched, with the trailing space of the old one and the leading
         // space of the new one.
         runTask(r.changePassword(QStringLiteral("a "), QStringLiteral(" b")));
     }},
};

ORVANE_REPOSITORY_TABLE(AuthTable, kCases);

// Both repositories work on the same harness stores, so a test can sign in through the harness,
// act through either repository and inspect the result with storedToken and lastUser.
class AuthRepositoryTest : public ::testing::Test
{
protected:
    std::optional<QString> storedToken() { return runTask(h.tokens.read()); }
    std::optional<QString> lastUser() const { return h.prefs.read(QStringLiteral("last-user")); }
    void givenLastUser(const char *json)
    {
        // Goes straight into the store's map, past write, so text that is not valid JSON can be
        // planted too.
        h.prefs.values.insert(QStringLiteral("last-user"), QString::fromUtf8(json));
    }

    // Must stay above the repositories: members are initialized in declaration order, and both are
    // built from parts of the harness.
    Harness h;
    AuthRepository repo {h.api, h.prefs};
    AuthRepository offlineRepo {h.offline, h.prefs};
};

// Signing in

TEST_F(AuthRepositoryTest, SignInStoresTheTokenAndTheUserTogether)
{
    h.service.on("POST", QStringLiteral("/auth/login"), FakeAnswer::json(signInAnswer()));
    runTask(repo.login(QStringLiteral("asha@shop.in"), QStringLiteral("pw")));
    EXPECT_EQ(storedToken(), Harness::tokenFor(QStringLiteral("42")));
    ASSERT_TRUE(lastUser());
    // Compared as parsed objects, because the stored text may differ from kUser in spacing and key
    // order.
    EXPECT_EQ(QJsonDocument::fromJson(lastUser()->toUtf8()).object(), parse(kUser).toObject());
}

TEST_F(AuthRepositoryTest, SignInAnswerThatCannotBeReadStoresNothing)
{
    h.signIn(QStringLiteral("7")); // an earlier session's token stays
    const QJsonObject noToken {{QStringLiteral("user"), parse(kUser)}};
    QJsonObject noUser = signInAnswer();
    noUser.remove(QStringLiteral("user"));
    QJsonObject badUser = signInAnswer();
    // This user has an id but lacks the required email and fullName, so it fails later than an
    // answer with no user at all.
    badUser.insert(QStringLiteral("user"), parse(R"({"id":"u1"})"));
    // The whole answer has to be read before anything is stored. If the token were written first,
    // badUser would replace the token of firm 7 with that of firm 42 and then fail.
    for (const QJsonObject &answer : {noToken, noUser, badUser}) {
        h.service.on("POST", QStringLiteral("/auth/login"), FakeAnswer::json(answer));
        EXPECT_ANY_THROW(runTask(repo.login(QStringLiteral("asha@shop.in"), QStringLiteral("pw"))));
        EXPECT_EQ(storedToken(), Harness::tokenFor(QStringLiteral("7")));
        EXPECT_FALSE(lastUser());
    }
}

TEST_F(AuthRepositoryTest, RefusedSignInKeepsThePreviousToken)
{
    h.signIn(QStringLiteral("7"));
    h.service.on("POST", QStringLiteral("/auth/login"),
                 FakeAnswer::error(401, QStringLiteral("Wrong password")));
    // A try block is used instead of EXPECT_THROW because the message is checked too; ADD_FAILURE
    // reports a login that returns normally.
    try {
        runTask(repo.login(QStringLiteral("asha@shop.in"), QStringLiteral("pw")));
        ADD_FAILURE();
    } catch (const ApiException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Wrong password"));
    }
    EXPECT_EQ(storedToken(), Harness::tokenFor(QStringLiteral("7")));
}

TEST_F(AuthRepositoryTest, SignInThatCannotKeepTheUserLeavesNoToken)
{
    struct RefusingPrefs : MemoryPrefsStore
    {
        // Without co_await or co_return this is an ordinary function, so it throws during the call
        // itself, before any task exists to await.
        QCoro::Task<> write(QString, QString) override { throw std::runtime_error("disk full"); }
    } refusing;
    h.service.on("POST", QStringLiteral("/auth/login"), FakeAnswer::json(signInAnswer()));
    AuthRepository refusingRepo(h.api, refusing);
    // The store's runtime_error must reach the caller as an ApiException.
    EXPECT_THROW(runTask(refusingRepo.login(QStringLiteral("asha@shop.in"), QStringLiteral("pw"))),
                 ApiException);
    // Nobody was signed in before, so going back to the earlier state means having no token,
    // although the token store itself accepts writes here.
    EXPECT_FALSE(storedToken());
}

// A company switch that cannot be stored leaves the session it started from: the old token and the old user,
// whichever of the two writes fails.
TEST_F(AuthRepositoryTest, FailedSwitchKeepsTheOldSession)
{
    struct RefusingSecure : MemorySecureStore
    {
        QCoro::Task<> write(QString, QString) override { throw std::runtime_error("keychain locked"); }
    };
    const char *oldUser = R"({"id":"u1","fullName":"Asha","email":"asha@shop.in","firm":{"id":"42"}})";
    for (const bool refuseToken : {false, true}) {
        SCOPED_TRACE(refuseToken ? "the token cannot be written" : "the user cannot be written");
        h.signIn(QStringLiteral("42"));
        givenLastUser(oldUser);
        RefusingSecure refusingSecure;
        // Copied after signIn, so the refusing store already holds the token of firm 42 and only
        // new writes fail.
        refusingSecure.values = h.secure.values;
        // The token is read back through this store below, so that both rounds look at the store
        // the switch really used.
        TokenStore tokens(refuseToken ? static_cast<SecureStore &>(refusingSecure) : h.secure);
        ApiClient api(tokens, h.cache, h.queue, h.service.base(), ApiClient::Timeouts {});
        AuthRepository switching(api, h.prefs);
        // In the round where the token can be written, one refusal is set up for the write of the
        // user.
        h.prefs.refuseWrites = refuseToken ? 0 : 1;
        h.service.on("POST", QStringLiteral("/auth/switch-firm"),
                     FakeAnswer::json(signInAnswer(QStringLiteral("43"))));

        EXPECT_THROW(runTask(switching.switchCompany(QStringLiteral("43"))), ApiException);
        EXPECT_EQ(runTask(tokens.read()), Harness::tokenFor(QStringLiteral("42")));
        EXPECT_EQ(lastUser(), QString::fromUtf8(oldUser));
        // The refusal has been used up, which shows that the switch did get as far as writing the
        // user.
        EXPECT_EQ(h.prefs.refuseWrites, 0);
    }
}

// Restoring the session

TEST_F(AuthRepositoryTest, RestoreWithoutATokenAsksNothing)
{
    EXPECT_FALSE(runTask(repo.restore()));
    EXPECT_TRUE(h.service.requests().isEmpty());
}

TEST_F(AuthRepositoryTest, RestoreOnlineRefreshesTheLastUser)
{
    h.signIn();
    h.service.on("GET", QStringLiteral("/auth/me"), FakeAnswer::json(parse(kUser)));
    const auto user = runTask(repo.restore());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->firmId, QStringLiteral("42"));
    // No user was planted beforehand, so the one found here was stored by restore.
    EXPECT_TRUE(lastUser());
}

TEST_F(AuthRepositoryTest, RestoreRejectedTokenIsDeletedButTheLastUserStays)
{
    h.signIn();
    givenLastUser(kUser);
    // A 401 is the answer that rejects the token itself, so the token goes; the stored user is
    // left alone.
    h.service.on("GET", QStringLiteral("/auth/me"), FakeAnswer::bare(401));
    EXPECT_FALSE(runTask(repo.restore()));
    EXPECT_FALSE(storedToken());
    EXPECT_TRUE(lastUser());
}

TEST_F(AuthRepositoryTest, RestoreWhenTheServerStumblesKeepsTheTokenAndStartsAsTheLastUser)
{
    // None of these answers says that the token is bad: server errors, too many requests, an HTML
    // page with status 200, and a JSON array in place of the user object. Each must leave the
    // session usable.
    const QList<FakeAnswer> stumbles {FakeAnswer::bare(500), FakeAnswer::bare(503), FakeAnswer::bare(429),
                                      FakeAnswer::raw("<html>", 200, "text/html"),
                                      FakeAnswer::json(parse("[]"))};
    for (const FakeAnswer &answer : stumbles) {
        // The session is set up anew in each pass, so one answer cannot affect the check of the
        // next.
        h.signIn();
        givenLastUser(kUser);
        h.service.on("GET", QStringLiteral("/auth/me"), answer);
        const auto user = runTask(repo.restore());
        ASSERT_TRUE(user) << answer.status;
        EXPECT_EQ(user->id, QStringLiteral("u1"));
        EXPECT_TRUE(storedToken());
    }
}

TEST_F(AuthRepositoryTest, RestoreReceiveTimeOutKeepsTheToken)
{
    h.signIn();
    givenLastUser(kUser);
    h.service.on("GET", QStringLiteral("/auth/me"), FakeAnswer::never());
    // The service never answers, so this client gets short limits to end the wait quickly. Running
    // out of time then counts like a server error: the stored user is used and the token stays.
    ApiClient slow(h.tokens, h.cache, h.queue, h.service.base(),
                   ApiClient::Timeouts {std::chrono::milliseconds(2000), std::chrono::milliseconds(200)});
    AuthRepository slowRepo(slow, h.prefs);
    EXPECT_TRUE(runTask(slowRepo.restore()));
    EXPECT_TRUE(storedToken());
}

TEST_F(AuthRepositoryTest, RestoreOfflineNeedsAStoredUserOfTheTokensFirm)
{
    h.signIn(QStringLiteral("42"));
    EXPECT_FALSE(runTask(offlineRepo.restore())) << "no user kept";

    givenLastUser(kUser);
    const auto user = runTask(offlineRepo.restore());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, QStringLiteral("u1"));

    h.signIn(QStringLiteral("43"));
    // The token is for firm 43 and the stored user belongs to firm 42. Accepting the pair would
    // show one firm's user while working with another firm's token.
    EXPECT_FALSE(runTask(offlineRepo.restore())) << "user of another firm";

    h.signIn(QStringLiteral("42"));
    givenLastUser("{not json");
    // Text that cannot be parsed counts as having no user; restore returns nothing instead of
    // throwing.
    EXPECT_FALSE(runTask(offlineRepo.restore())) << "unreadable user";
    EXPECT_TRUE(storedToken());
}

TEST_F(AuthRepositoryTest, LogoutForgetsTokenAndUserWithoutAsking)
{
    h.signIn();
    givenLastUser(kUser);
    // The offline repository is used so that logging out cannot depend on an answer from the
    // service.
    runTask(offlineRepo.logout());
    EXPECT_FALSE(storedToken());
    EXPECT_FALSE(lastUser());
    EXPECT_TRUE(h.service.requests().isEmpty());
}

} // namespace auth_repository_cases
} // namespace orvane::test
