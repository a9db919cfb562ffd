/*
 * Checks how failed sign-ins are slowed down and that sign-ins do not hold up other requests. The
 * first tests call SignInThrottle directly on a clock they move themselves; the next ones go
 * through HTTP, where the same counting shows as 429 with a Retry-After. The last tests are about
 * waiting: one sends sign-ins beside a list read, and those on HeldWriteTest stop a write inside
 * the service through a hook and look at which requests are answered until the test lets it go.
 */
#include "devserver_fixture.h"
#include "http/sign_in_throttle.h"
#include "service/local_service.h"
#include "support/run_task.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSemaphore>

#include <atomic>

#include <memory>
#include <vector>

namespace orvane::test {
namespace {

using devserver::SignInThrottle;
using devserver::ThrottleLimits;

// --- The counting rule, on a clock of our own
// ----------------------------------------------------------------

TEST(SignInThrottle, LocksAfterTheFreeFailuresForLongerEachTimeAndForgetsLater)
{
    // The throttle reads this variable through the lambda, by reference, so adding to it is all it
    // takes to let time pass.
    qint64 now = 1'000'000;
    ThrottleLimits limits;
    // Three means that two failures pass and the third one locks. The address limit of 100 is out
    // of reach, so each lock in this test comes from the e-mail.
    limits.freePerEmail = 3;
    limits.freePerAddress = 100;
    // The lock doubles with each further failure, 1, 2, 4 and 8 seconds, and then stays at the 8
    // second cap.
    limits.firstLockMs = 1000;
    limits.maxLockMs = 8000;
    limits.forgetMs = 60'000;
    SignInThrottle throttle(limits, [&now] { return now; });
    const QString email = QStringLiteral("owner@demo.local");
    const QString address = QStringLiteral("10.0.0.1");

    // One row: let time pass, perhaps fail once, then ask. The answer is in whole seconds, 0
    // meaning that a sign-in may be tried.
    struct Step
    {
        const char *name;
        qint64 advanceMs; // before the step
        bool fail; // the step records a failure
        int retryAfter; // what is asked afterwards
    };
    // The rows share one throttle, so their order counts. Half a second into the one-second lock,
    // 500 ms are left and the answer is rounded up to 1; 600 ms later it is over. The 2100, 4100
    // and 8100 ms each just outlast the lock before them, and 70,000 ms exceeds the 60,000 after
    // which the count is dropped.
    const Step steps[] = {
        {"first failure is free", 0, true, 0},
        {"second failure is free", 0, true, 0},
        {"third failure locks one second", 0, true, 1},
        {"still locked half a second later", 500, false, 1},
        {"free again after the lock", 600, false, 0},
        {"fourth failure locks two seconds", 0, true, 2},
        {"fifth four seconds", 2100, true, 4},
        {"sixth eight seconds", 4100, true, 8},
        {"seventh stays at the cap", 8100, true, 8},
        {"forgotten after the quiet time", 70'000, false, 0},
        {"a failure after forgetting is free again", 0, true, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        now += step.advanceMs;
        if (step.fail)
            throttle.failed(email, address);
        EXPECT_EQ(throttle.retryAfter(email, address), step.retryAfter);
    }
    // The e-mail is matched without regard to case or blanks; another e-mail from elsewhere is unaffected.
    throttle.failed(email, address);
    // With the failure of the last row this makes three, so the e-mail is locked. The questions
    // come from an address that has no failures, which leaves the e-mail as the only cause.
    throttle.failed(email, address);
    EXPECT_GT(throttle.retryAfter(QStringLiteral(" OWNER@demo.local"), QStringLiteral("10.0.0.9")), 0);
    EXPECT_EQ(throttle.retryAfter(QStringLiteral("sales@demo.local"), QStringLiteral("10.0.0.9")), 0);
}

// Here the address limit is the one in reach: it locks on its fourth failure, and each guessed
// e-mail fails only once, below its own limit of 2.
TEST(SignInThrottle, CountsAnAddressAcrossEMailsAndASuccessClearsOnlyTheEMail)
{
    qint64 now = 0;
    ThrottleLimits limits;
    limits.freePerEmail = 2;
    limits.freePerAddress = 4;
    SignInThrottle throttle(limits, [&now] { return now; });
    const QString address = QStringLiteral("10.0.0.1");
    for (int i = 0; i < 3; ++i)
        throttle.failed(QStringLiteral("guess%1@x.in").arg(i), address);
    // Three failures from the address are still free. The e-mail asked about has none of its own,
    // so the 1 after the fourth failure can only be the address's.
    EXPECT_EQ(throttle.retryAfter(QStringLiteral("fresh@x.in"), address), 0);
    throttle.failed(QStringLiteral("guess9@x.in"), address);
    EXPECT_EQ(throttle.retryAfter(QStringLiteral("fresh@x.in"), address), 1);
    EXPECT_EQ(throttle.retryAfter(QStringLiteral("fresh@x.in"), QStringLiteral("10.0.0.2")), 0);

    now += 5000;
    // Failure, success, failure: had the success not cleared the count, the second failure would
    // reach the limit of 2 and lock. Asking from a third address keeps the address counts out of
    // the answer.
    throttle.failed(QStringLiteral("owner@x.in"), QStringLiteral("10.0.0.2"));
    throttle.succeeded(QStringLiteral("owner@x.in"));
    throttle.failed(QStringLiteral("owner@x.in"), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(throttle.retryAfter(QStringLiteral("owner@x.in"), QStringLiteral("10.0.0.3")), 0);
}

// --- Through the service
// -------------------------------------------------------------------------------------

class ThrottledSignInTest : public DevServerTest
{
protected:
    // A first lock of a minute cannot run out in the middle of a test, as these run on the real
    // clock. The address limit is twice the e-mail's, so three failures for one login leave others
    // free to sign in from the same address.
    ThrottledSignInTest()
    {
        m_limits.signIn.freePerEmail = 3;
        m_limits.signIn.freePerAddress = 6;
        m_limits.signIn.firstLockMs = 60'000;
    }

    // Signs in without a token and hands back the answer as it is, so that a test can look at 401
    // and 429 alike.
    Answer login(const QString &email, const QString &password)
    {
        return call("POST", QStringLiteral("/auth/login"), {},
                    QJsonObject {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    }
};

TEST_F(ThrottledSignInTest, FailedSignInsLeadTo429WithRetryAfterEvenForTheRightPassword)
{
    // The third failure starts the lock but is itself still answered with 401; only the tries
    // after it get 429.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(login(kOwner, QStringLiteral("wrong-guess")).status, 401);
    // Read after the three failures, which do cost hashing, so that the comparison at the end
    // covers only the locked tries.
    const qint64 jobs = m_service->passwordJobs();
    // The path is part of the case because the master sign-in must meet the same lock as the
    // ordinary one.
    struct Case
    {
        const char *name;
        QString path;
        QString email;
        QString password;
    };
    const Case cases[] = {
        {"another guess", QStringLiteral("/auth/login"), kOwner, QStringLiteral("wrong-guess")},
        {"the right password", QStringLiteral("/auth/login"), kOwner, kDemoPassword},
        {"the e-mail in capitals", QStringLiteral("/auth/login"), kOwner.toUpper(), kDemoPassword},
        {"through the master sign-in", QStringLiteral("/auth/master-login"), kOwner, kDemoPassword},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer =
            call("POST", c.path, {},
                 QJsonObject {{QStringLiteral("email"), c.email}, {QStringLiteral("password"), c.password}});
        EXPECT_EQ(answer.status, 429);
        EXPECT_EQ(answer.errorMessage(),
                  QStringLiteral("Too many requests. Please wait a moment and try again."));
        bool ok = false;
        // The header has to be a number from 1 to 60, the lock being 60,000 ms. The bound holds
        // for the fourth refusal too, so refused tries do not stretch the lock.
        const int seconds = answer.retryAfter.toInt(&ok);
        EXPECT_TRUE(ok && seconds > 0 && seconds <= 60) << answer.retryAfter.constData();
        EXPECT_FALSE(answer.object().contains(QStringLiteral("accessToken")));
    }
    // A locked sign-in costs the service no hashing at all.
    EXPECT_EQ(m_service->passwordJobs(), jobs);
    // Another login from the same address still signs in.
    EXPECT_FALSE(salesmanToken().isEmpty());
}

TEST_F(ThrottledSignInTest, GuessesAcrossManyEMailsFromOneAddressAreStopped)
{
    // Six e-mails with one failure each stay below the e-mail limit of 3 but use up the address's
    // 6, so the right password of a login that never failed is refused as well.
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(login(QStringLiteral("guess%1@demo.local").arg(i), QStringLiteral("wrong-guess")).status,
                  401);
    const Answer answer = login(kSalesman, kDemoPassword);
    EXPECT_EQ(answer.status, 429);
    EXPECT_FALSE(answer.retryAfter.isEmpty());
}

TEST_F(ThrottledSignInTest, ASuccessfulSignInClearsTheEMailsCount)
{
    // Four failures for one e-mail in two rounds of two. Without the success between them the
    // third would lock it and the fourth would get 429 where 401 is expected; the address stays
    // below its 6.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(login(kSalesman, QStringLiteral("wrong-guess")).status, 401);
        EXPECT_FALSE(salesmanToken().isEmpty());
    }
}

// A wrong current password is answered with 400 and not 401, yet it adds to the same count: after
// three, both a further change and an ordinary sign-in with the right password get 429.
TEST_F(ThrottledSignInTest, WrongCurrentPasswordsInAPasswordChangeCountToo)
{
    const QString token = ownerToken();
    const QJsonObject wrong {{QStringLiteral("currentPassword"), QStringLiteral("wrong-guess")},
                             {QStringLiteral("newPassword"), QStringLiteral("brand-new-password")}};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(call("POST", QStringLiteral("/auth/change-password"), token, wrong).status, 400);
    EXPECT_EQ(call("POST", QStringLiteral("/auth/change-password"), token, wrong).status, 429);
    EXPECT_EQ(login(kOwner, kDemoPassword).status, 429);
}

// --- Password hashing off the request thread
// -----------------------------------------------------------------

using PasswordThreadTest = DevServerTest;

TEST_F(PasswordThreadTest, OtherRequestsAreAnsweredWhileSignInsAreBeingChecked)
{
    // Signed in beforehand, so that the read needs no password check of its own.
    const QString token = ownerToken();
    // Four sign-ins that each cost a full password check, then one list read, all at once.
    std::vector<std::unique_ptr<QNetworkReply>> logins;
    const QString base = m_service->baseUrl();
    for (int i = 0; i < 4; ++i) {
        QNetworkRequest request(QUrl(base + QStringLiteral("/auth/login")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // The e-mails differ, so no count for one e-mail builds up. The caller owns the replies
        // that the manager returns, hence the unique_ptr.
        logins.emplace_back(m_network.post(
            request,
            QJsonDocument(QJsonObject {{QStringLiteral("email"), QStringLiteral("p%1@x.in").arg(i)},
                                       {QStringLiteral("password"), QStringLiteral("wrong-guess")}})
                .toJson()));
    }
    // The read goes out only once the service counts two password jobs, so it is not simply sent
    // ahead of the sign-ins.
    ASSERT_TRUE(waitUntil([&] { return m_service->passwordJobs() >= 2; }));
    QNetworkRequest read(QUrl(base + QStringLiteral("/items")));
    read.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    std::unique_ptr<QNetworkReply> items(m_network.get(read));
    ASSERT_TRUE(waitUntil([&] { return items->isFinished(); }));
    EXPECT_EQ(items->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Counted as soon as the read is done: at least one sign-in must still be open, or the read
    // may have been queued behind them all.
    int unfinished = 0;
    for (const auto &reply : logins)
        unfinished += reply->isFinished() ? 0 : 1;
    EXPECT_GT(unfinished, 0) << "the list read waited for every password check";
    // The status is there only once a reply has finished, so all four are waited for before the
    // 401s are checked.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &reply : logins) {
            if (!reply->isFinished())
                return false;
        }
        return true;
    }));
    for (const auto &reply : logins)
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
}

// --- Sign-ins beside the turn to write
// -----------------------------------------------------------------------

// The service with the next write that takes the turn to write held there until the test lets it go.
class HeldWriteTest : public DevServerTest
{
protected:
    HeldWriteTest()
    {
        // Called by the service when a write has taken its turn. The exchange clears the flag as
        // it reads it, so exactly one write is held for each time the test sets it and later ones
        // pass straight through. The 20 second limit ends the hold even if the test never lets go.
        m_limits.writeTurnTaken = [this] {
            if (!m_holdNext.exchange(false))
                return;
            m_holding = true;
            m_letGo.tryAcquire(1, 20000);
            m_holding = false;
        };
    }

    // A failed ASSERT leaves the test early with the write still held; letting go first spares the
    // fixture's own clean-up that wait. If the write was already let go, the extra permit stays
    // unused.
    void TearDown() override
    {
        m_letGo.release();
        DevServerTest::TearDown();
    }

    // For requests that must stay open while the test does other things, which it follows through
    // their replies. An empty token leaves the Authorization header out.
    QNetworkRequest request(const QString &path, const QString &token = {}) const
    {
        QNetworkRequest r(QUrl(m_service->baseUrl() + path));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty())
            r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return r;
    }

    // Gives 0 for a reply that has no status yet.
    static int statusOf(const QNetworkReply &reply)
    {
        return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // Both flags are atomic because the hook runs on a thread of the service while the test reads
    // and sets them on its own.
    std::atomic<bool> m_holdNext {false};
    std::atomic<bool> m_holding {false};
    QSemaphore m_letGo;
};

// A sign-in that writes (the master's, which the audit log records) waits for the turn to write away from the
// thread that takes the requests: the others are answered meanwhile, and the sign-in once the turn is free.
TEST_F(HeldWriteTest, ASignInWaitingForTheTurnToWriteHoldsNoOtherRequest)
{
    const QString owner = ownerToken();
    // Set only after the owner has signed in, so that the write held is the party posted next and
    // not one made by the sign-in.
    m_holdNext = true;
    // A manager of its own keeps the held write on a separate connection, so the reads through
    // m_network cannot be queued behind it on the client's side.
    QNetworkAccessManager writes;
    const std::unique_ptr<QNetworkReply> party(
        writes.post(request(QStringLiteral("/parties"), owner), QByteArrayLiteral("{\"name\":\"Held\"}")));
    ASSERT_TRUE(waitUntil([&] { return m_holding.load(); }));

    QNetworkAccessManager signIns;
    // Lacks the password, so it ends in 400; it is sent along to see that such a request gets its
    // answer too.
    const std::unique_ptr<QNetworkReply> incomplete(signIns.post(
        request(QStringLiteral("/auth/login")), QByteArrayLiteral("{\"email\":\"owner@demo.local\"}")));
    const std::unique_ptr<QNetworkReply> real(
        signIns.post(request(QStringLiteral("/auth/master-login")),
                     QJsonDocument(QJsonObject {{QStringLiteral("email"), kMaster},
                                                {QStringLiteral("password"), kMasterPassword}})
                         .toJson()));
    bool sent = false;
    // True once the whole body of the master's sign-in has been handed over. A total of 0 does not
    // count, as nothing would have been sent by then.
    QObject::connect(real.get(), &QNetworkReply::uploadProgress, real.get(),
                     [&sent](qint64 done, qint64 total) { sent = sent || (total > 0 && done == total); });
    ASSERT_TRUE(waitUntil([&] { return sent; }));
    // Reads one after the other, while the sign-ins reach the service and wait.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::unique_ptr<QNetworkReply> items(m_network.get(request(QStringLiteral("/items"), owner)));
        bool answeredWhileHeld = false;
        // Noted at the moment the reply finishes. Looking after the wait could find the hold
        // already over and blame the read for it.
        QObject::connect(items.get(), &QNetworkReply::finished, items.get(),
                         [&] { answeredWhileHeld = m_holding.load(); });
        ASSERT_TRUE(waitUntil([&] { return items->isFinished(); }));
        EXPECT_EQ(statusOf(*items), 200);
        ASSERT_TRUE(answeredWhileHeld) << "the read waited for the turn to write";
    }
    // Five reads have been answered by now and the master's sign-in has not, so it is waiting for
    // the turn.
    EXPECT_FALSE(real->isFinished()) << "the sign-in did not wait for the turn";

    // One permit is enough: the held write finishes, and the sign-in then takes its turn without
    // being held, as m_holdNext was cleared by the first.
    m_letGo.release();
    ASSERT_TRUE(
        waitUntil([&] { return party->isFinished() && incomplete->isFinished() && real->isFinished(); }));
    EXPECT_EQ(statusOf(*party), 201);
    EXPECT_EQ(statusOf(*incomplete), 400);
    EXPECT_EQ(statusOf(*real), 200);
    EXPECT_FALSE(QJsonDocument::fromJson(real->readAll())
                     .object()
                     .value(QStringLiteral("accessToken"))
                     .toString()
                     .isEmpty());
}

// A sign-in that changes nothing stored (back into the company used last) is no write: it is answered while
// a write (or a part of an import) holds the turn to write, rather than behind it, and its session works.
// One with a wrong password is refused at once too.
TEST_F(HeldWriteTest, ASignInThatChangesNothingIsAnsweredWhileTheTurnToWriteIsHeld)
{
    const QString owner = ownerToken(); // the company used last is now the demo company
    m_holdNext = true;
    QNetworkAccessManager writes;
    const std::unique_ptr<QNetworkReply> party(
        writes.post(request(QStringLiteral("/parties"), owner), QByteArrayLiteral("{\"name\":\"Held\"}")));
    ASSERT_TRUE(waitUntil([&] { return m_holding.load(); }));

    struct Case
    {
        const char *name;
        QString password;
        int status;
    };
    // Both passwords are tried during the same hold; the wrong one needs no turn to write for its
    // 401 either.
    const Case cases[] = {{"the right password", kDemoPassword, 200},
                          {"a wrong one", QStringLiteral("nope"), 401}};
    QString token;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QNetworkReply> signIn(
            m_network.post(request(QStringLiteral("/auth/login")),
                           QJsonDocument(QJsonObject {{QStringLiteral("email"), kOwner},
                                                      {QStringLiteral("password"), c.password}})
                               .toJson()));
        bool answeredWhileHeld = false;
        // As the reply finishes, the write must still be held; an answer that came only after the
        // hold ended leaves this false.
        QObject::connect(signIn.get(), &QNetworkReply::finished, signIn.get(),
                         [&] { answeredWhileHeld = m_holding.load(); });
        ASSERT_TRUE(waitUntil([&] { return signIn->isFinished(); }));
        EXPECT_TRUE(answeredWhileHeld) << "the sign-in waited for the turn to write";
        ASSERT_EQ(statusOf(*signIn), c.status);
        if (c.status == 200)
            token = QJsonDocument::fromJson(signIn->readAll())
                        .object()
                        .value(QStringLiteral("accessToken"))
                        .toString();
    }
    // The write has been open all along, so neither answer was made possible by its finishing.
    EXPECT_TRUE(party->isRunning()) << "the held write was let go";
    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return party->isFinished(); }));
    EXPECT_EQ(statusOf(*party), 201);
    ASSERT_FALSE(token.isEmpty());
    // The session from the sign-in made during the hold is usable, and its token names the same
    // firm as the owner's earlier one.
    EXPECT_EQ(call("GET", QStringLiteral("/firm"), token).status, 200);
    EXPECT_EQ(tokenPayload(token).value(QStringLiteral("firmId")),
              tokenPayload(owner).value(QStringLiteral("firmId")));
}

} // namespace
} // namespace orvane::test
