/*
 * Shows a splash page at once and replaces it with the app when the preference store has been
 * opened. startApp() makes the StartupRoot, starts its boot() coroutine and returns without
 * waiting for it to finish. boot() opens the store, builds the AppServices, starts them and puts
 * OrvaneApp in the layout; when there is no store it leaves an error message instead and builds
 * neither.
 */
#include "main/startup/startup.h"

#include "core/sqlite_prefs_store.h"
#include "main/app_entry.h"
#include "main/startup/app_services.h"
#include "main/startup/motion_feed.h"
#include "main/startup/orvane_app.h"
#include "main/startup/placeholder_page.h"
#include "platform/keychain_secure_store.h"
#include "platform/motion_source.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace orvane {

namespace {

// The root handed to the host: shows the splash page until the device stores are open, then the app.
class StartupRoot : public QWidget
{
public:
    explicit StartupRoot(QString start)
        : m_start(std::move(start))
    {
        setObjectName(QStringLiteral("orvaneRoot"));
        setAutoFillBackground(true);
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_splash = makeSplashPage(this);
        m_layout->addWidget(m_splash);
    }

    // Qt would delete the children in the order they were added, the services first, so the app is
    // deleted here by hand.
    ~StartupRoot() override
    {
        // The root view goes before the services it was built on.
        delete m_app.data();
    }

    QCoro::Task<> boot()
    {
        QPointer<StartupRoot> self(this);
        std::unique_ptr<SqlitePrefsStore> prefs;
        QString failure;
        try {
            prefs = co_await SqlitePrefsStore::open(SqlitePrefsStore::defaultPath());
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        }
        // The root may have been destroyed while the store was opening; no member may be touched
        // then.
        if (!self)
            co_return;
        if (!prefs) {
            m_splash->hide();
            auto *message = new QLabel(
                QStringLiteral("Orvane could not open its settings on this device: ") + failure, this);
            message->setWordWrap(true);
            message->setAlignment(Qt::AlignCenter);
            m_layout->addWidget(message);
            co_return;
        }
        auto secrets = std::make_unique<KeychainSecureStore>(QStringLiteral("Orvane"));
        // Taken before the move below, since the signal is connected only after the services own
        // the store.
        KeychainSecureStore *store = secrets.get();
        auto *services =
            new AppServices(std::move(prefs), std::move(secrets), ApiClient::defaultBase(), {}, this);
        // No keychain: said once, on the sign-in page, not as an error.
        connect(store, &KeychainSecureStore::fallbackStarted, services,
                [services](const QString &notice) { services->setSignInNotice(notice); });
        // The connection above comes first, so a notice emitted while the services start is not
        // lost.
        services->start(m_start);
        m_splash->hide();
        m_splash->deleteLater();
        m_app = new OrvaneApp(*services, this, m_start);
        m_layout->addWidget(m_app);
    }

private:
    QString m_start;
    QVBoxLayout *m_layout;
    QWidget *m_splash;
    // Null until boot() has built the app, and again if the app is deleted elsewhere, so the
    // destructor's delete is valid in each case.
    QPointer<OrvaneApp> m_app;
};

} // namespace

// The match is exact: "--master" in any position gives "/master", while "--master=1" gives "/".
QString startLocation(const std::vector<std::string> &arguments)
{
    for (const std::string &argument : arguments) {
        if (argument == "--master")
            return QStringLiteral("/master");
    }
    return QStringLiteral("/");
}

QWidget *startApp(const AppStart &start)
{
    auto *root = new StartupRoot(startLocation(start.arguments));
    // The desktop's reduced-motion setting, followed while the program runs.
    feedReduceMotion(createSystemMotionSource(root));
    root->boot();
    return root;
}

} // namespace orvane
