/*
 * Runs the program's services inside the test process against the local service, and drives its
 * window with key events. Starting fills fresh memory stores from the kept maps and stopping
 * copies them back, which is how a sign-in or setting survives a restart. The services own the
 * stores while the fixture holds plain pointers to them, valid only between a start and the next
 * stop. A test starts the service first, then the program, then signs in and shows the window.
 */
#include "support/e2e/e2e_fixture.h"

#include "core/api_client.h"
#include "core/routing/router.h"
#include "data/repositories/auth_repository.h"
#include "features/tally/tally_connector_cubit.h"
#include "session/auth_bloc.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTest>

#include <chrono>

namespace orvane::test {

// Takes things down from the outside in: the window uses the program's services, and those talk to
// the local service, which the base class stops last.
void E2eFixture::TearDown()
{
    m_app.reset();
    stopProgram();
    ServiceFixture::TearDown();
}

void E2eFixture::startProgram(const std::function<void(AppServices &)> &beforeStart)
{
    auto prefs = std::make_unique<MemoryPrefsStore>();
    auto secrets = std::make_unique<MemorySecureStore>();
    prefs->values = m_keptPrefs;
    secrets->values = m_keptSecrets;
    // Taken before the stores are moved into the services, so that stopProgram() can still read
    // their values.
    m_programPrefs = prefs.get();
    m_programSecrets = secrets.get();
    m_services = std::make_unique<AppServices>(
        std::move(prefs), std::move(secrets),
        m_programBase.isEmpty() ? QUrl(m_service->baseUrl()) : m_programBase,
        // Neither time-out is what a test waits for: a stopped service refuses the connection at once, and on
        // a machine loaded far beyond its cores a request can take seconds to be sent.
        m_programTimeouts.value_or(
            ApiClient::Timeouts {std::chrono::milliseconds(kRigWait), std::chrono::milliseconds(kRigWait)}));
    // The services exist but have not started yet, so parts replaced here are in place before
    // start() runs.
    if (beforeStart)
        beforeStart(*m_services);
    m_services->start();
    test::waitOrStop([&] { return m_services->session()->state().status != AuthStatus::unknown; },
                     "the stored session to be read", kRigWait);
}

// Does nothing when no program is running, so TearDown() may call it after a test has already
// stopped it.
void E2eFixture::stopProgram()
{
    if (!m_services)
        return;
    // The values are copied out first, because the stores are owned by the services and go with
    // them.
    m_keptPrefs = m_programPrefs->values;
    m_keptSecrets = m_programSecrets->values;
    // The window was built on a reference to the services, so it has to go before them.
    m_app.reset();
    // Requests under way end with the services; the tasks that awaited them (the Tally connector's check
    // holds its connector until it ends) finish from the event loop before the next start.
    const std::weak_ptr<TallyConnectorCubit> connector = m_services->tally();
    // The weak pointer does not keep the connector alive; it expires once the last task holding
    // the connector lets go.
    m_services.reset();
    waitUntil([&] { return connector.expired(); }, kRigWait);
    m_programPrefs = nullptr;
    m_programSecrets = nullptr;
}

// Needs a started program. The repository's login finishes first, then the session is told of the
// user; returning only once the session shows the same id lets the caller open pages as that user.
AppUser E2eFixture::signIn(const QString &email, const QString &password, bool master)
{
    AuthRepository &auth = m_services->authRepository();
    AppUser signedIn =
        runTask(master ? auth.masterLogin(email, password) : auth.login(email, password), kRigWait);
    AuthBloc &session = *m_services->session();
    session.add(AuthSignedIn {signedIn});
    test::waitOrStop(
        [&] {
            const AppUser *user = session.state().currentUser();
            return user && user->id == signedIn.id;
        },
        "the session to take the signed-in user");
    return signedIn;
}

void E2eFixture::startSignedIn(const ServiceSetup &setup)
{
    startService(setup);
    // A failed ASSERT in startService() leaves only that function, so without this check the
    // program would start against a service that is not there.
    if (HasFatalFailure())
        return;
    startProgram();
    signInOwner();
}

void E2eFixture::showApp(int width, int height)
{
    m_app = std::make_unique<OrvaneApp>(*m_services);
    m_app->resize(width, height);
    m_app->show();
    QApplication::setActiveWindow(m_app.get());
}

void E2eFixture::showHome(int width, int height)
{
    showApp(width, height);
    ASSERT_TRUE(
        waitUntil([&] { return m_app->router().currentLocation() == QStringLiteral("/"); }, kRigWait));
}

// Backspace removes the selection by itself, so an empty `text` still leaves the box cleared.
void E2eFixture::retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void E2eFixture::typeIntoFocus(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void E2eFixture::afterPopup()
{
    // Activating the window can move the focus, so the focused widget is remembered and given it
    // back; the QPointer turns null if the widget is deleted meanwhile.
    QPointer<QWidget> kept = focus();
    QApplication::setActiveWindow(m_app.get());
    if (kept)
        kept->setFocus(Qt::OtherFocusReason);
}

// Looks through the network managers below the client and the replies below each. A finished reply
// can stay a child until it is deleted, so its presence alone does not count.
bool E2eFixture::requestsUnderWay() const
{
    if (!m_services)
        return false;
    for (const auto *network : m_services->client().findChildren<QNetworkAccessManager *>()) {
        for (const QNetworkReply *reply : network->findChildren<QNetworkReply *>()) {
            if (!reply->isFinished())
                return true;
        }
    }
    return false;
}

// The focus is looked up anew for each key step, and the closing afterPopup() keeps whichever
// widget the pick moved it to.
void E2eFixture::pick(const QString &text)
{
    afterPopup();
    QTest::keyClicks(focus(), text);
    QTest::keyClick(focus(), Qt::Key_Return);
    QApplication::setActiveWindow(m_app.get()); // before the pick moves focus on, after the next frame
    EXPECT_TRUE(waitForQueuedWork()) << "the pick's move of the focus did not come";
    afterPopup();
}

} // namespace orvane::test
