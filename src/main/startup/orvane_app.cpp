#include "main/startup/orvane_app.h"

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "core/routing/router.h"
#include "features/auth/auth_bloc.h"
#include "features/auth/login_screen.h"
#include "features/auth/register_screen.h"
#include "features/company/company_screen.h"
#include "features/company/firm_cubit.h"
#include "features/lock/app_lock.h"
#include "features/lock/lock_cubit.h"
#include "features/platform/audit_screen.h"
#include "features/platform/platform_screen.h"
#include "features/sync/sync_banner.h"
#include "features/sync/sync_screen.h"
#include "features/team/companies_screen.h"
#include "features/team/switch_to_company.h"
#include "features/team/users_screen.h"
#include "main/startup/app_redirect.h"
#include "main/startup/app_routes.h"
#include "main/startup/app_services.h"
#include "main/startup/placeholder_page.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_theme.h"
#include "shared/design/theme_cubit.h"
#include "shared/native_file_dialogs.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "shell/app_shell.h"
#include "shell/nav_cubit.h"
#include "shell/sidebar_cubit.h"

#include <QApplication>
#include <QLabel>
#include <QStackedLayout>

namespace orvane {

namespace {

// Signs out first; only once the session is gone from this device is the PIN removed. When signing out
// fails, the PIN and the lock stay.
QCoro::Task<> signOutThenForgetPin(std::shared_ptr<AuthBloc> session, std::shared_ptr<LockCubit> lock)
{
    const bool signedOut = co_await session->logout();
    if (signedOut)
        co_await lock->forgot();
}

} // namespace

OrvaneApp::OrvaneApp(AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("orvaneApp"));
    setWindowTitle(QStringLiteral("Orvane"));
    m_root = new QStackedLayout(this);
    m_content = new QWidget(this);
    m_pages = new QStackedLayout(m_content);
    m_root->addWidget(m_content);

    m_dialogs = std::make_unique<NativeFileDialogs>(this);
    m_shortcuts = new KeyboardShortcuts(this);
    m_enter = new EnterKeyNavigation(this);
    m_shortcuts->setEnterNavigation(m_enter);
    m_shortcuts->install();

    auto session = m_services.session();
    m_router = new Router(
        appRoutes(),
        [session](const RouteMatch &m) { return appRedirect(session->state(), m.fullLocation()); }, this);
    connect(m_router, &Router::changed, this, &OrvaneApp::render);
    connect(session.get(), &HolderBase::changed, this, &OrvaneApp::sessionChanged);
    connect(session.get(), &AuthBloc::logoutFailed, this,
            [this](const QString &message) { showError(this, message); });
    connect(m_services.theme().get(), &HolderBase::changed, this, &OrvaneApp::applyTheme);
    connect(m_services.keyboard().get(), &HolderBase::changed, this, &OrvaneApp::applyKeyboard);
    applyKeyboard();
    applyTheme();
    m_router->go(QStringLiteral("/"));
}

OrvaneApp::~OrvaneApp()
{
    m_shortcuts->uninstall();
    if (m_nav)
        m_nav->close();
}

void OrvaneApp::go(const QString &location)
{
    QMetaObject::invokeMethod(
        this, [this, location] { m_router->go(location); }, Qt::QueuedConnection);
}

void OrvaneApp::push(const QString &location)
{
    QMetaObject::invokeMethod(
        this, [this, location] { m_router->push(location); }, Qt::QueuedConnection);
}

QWidget *OrvaneApp::currentPage() const
{
    if (m_lock && !m_lock->open())
        return nullptr;
    QWidget *top = m_pages->currentWidget();
    if (top == m_shell && m_shell)
        return m_shell->page();
    return top;
}

void OrvaneApp::applyTheme()
{
    AppColors::applyAccent(m_services.theme()->state());
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        orvane::applyTheme(*app, buildTheme(m_strongFocus));
    // Controls that read the accent directly draw again.
    for (QWidget *w : findChildren<QWidget *>())
        w->update();
}

void OrvaneApp::applyKeyboard()
{
    const KeyboardPrefs &prefs = m_services.keyboard()->state();
    m_shortcuts->setPrefs(prefs);
    m_enter->apply(prefs.enter);
    const bool strong = prefs.mode == KeyboardMode::keyboardOnly;
    if (strong != m_strongFocus) {
        m_strongFocus = strong;
        applyTheme();
    }
}

void OrvaneApp::sessionChanged()
{
    m_router->refresh();
    render();
}

void OrvaneApp::forgotPin()
{
    signOutThenForgetPin(m_services.session(), m_services.lock());
}

void OrvaneApp::wrapInLock(bool signedIn)
{
    if (signedIn && !m_lock) {
        m_root->removeWidget(m_content);
        m_lock = new AppLock(
            m_services.lock(), m_content, [this] { forgotPin(); }, this);
        connect(m_lock, &AppLock::openChanged, this, &OrvaneApp::render);
        m_root->addWidget(m_lock);
        m_root->setCurrentWidget(m_lock);
    } else if (!signedIn && m_lock) {
        AppLock *lock = m_lock;
        m_lock = nullptr;
        m_content->setParent(this);
        m_root->addWidget(m_content);
        m_root->setCurrentWidget(m_content);
        m_root->removeWidget(lock);
        lock->hide();
        lock->deleteLater();
    }
}

void OrvaneApp::dropPages()
{
    // Dialogs open over the pages close first, running none of their actions.
    closeDialogsWithin(m_shell);
    closeDialogsWithin(m_full);
    if (m_shell) {
        m_pages->removeWidget(m_shell);
        m_shell->hide();
        m_shell->deleteLater();
        m_shell = nullptr;
    }
    if (m_nav) {
        m_nav->close();
        m_nav.reset();
    }
    m_shellFirm.clear();
    m_shellPageKey.clear();
    if (m_full) {
        m_pages->removeWidget(m_full);
        m_full->hide();
        m_full->deleteLater();
        m_full = nullptr;
    }
    m_fullKey.clear();
}

void OrvaneApp::render()
{
    const AuthState &session = m_services.session()->state();
    const AppUser *user = session.currentUser();
    wrapInLock(user != nullptr);
    if (m_lock && !m_lock->open()) {
        // Locked or still loading: nothing of the books stays built.
        dropPages();
        return;
    }

    const Router::Entry &entry = m_router->current();
    if (!entry.route || !entry.match) {
        if (m_full) {
            m_pages->removeWidget(m_full);
            m_full->deleteLater();
        }
        auto *error = new QLabel(entry.error, m_content);
        error->setAlignment(Qt::AlignCenter);
        m_full = error;
        m_fullKey = QStringLiteral("error#") + entry.requested;
        m_pages->addWidget(m_full);
        m_pages->setCurrentWidget(m_full);
        return;
    }
    const QString location = entry.match->fullLocation();

    // The shell lives as long as the firm id of the session stays the same.
    const QString firmKey = user ? QStringLiteral("company-") + user->firmId : QString();
    if (m_shell && firmKey != m_shellFirm) {
        closeDialogsWithin(m_shell);
        m_pages->removeWidget(m_shell);
        m_shell->hide();
        m_shell->deleteLater();
        m_shell = nullptr;
        m_nav->close();
        m_nav.reset();
        m_shellPageKey.clear();
    }

    if (entry.route->inShell) {
        if (!m_shell) {
            m_shellFirm = firmKey;
            m_nav = std::make_shared<NavCubit>(location);
            AppShell::Actions actions;
            actions.go = [this](const QString &l) {
                go(l);
            };
            actions.push = [this](const QString &l) {
                push(l);
            };
            m_shell = new AppShell({m_services.session(), m_services.firm(), m_services.lock(), m_nav},
                                   m_services.sidebar(), m_services.keyboard().get(), actions, m_content);
            m_pages->addWidget(m_shell);
        }
        if (m_shellPageKey != entry.key) {
            m_shellPageKey = entry.key;
            m_shell->setPage(buildPage(), location);
        } else {
            m_shell->setLocation(location);
        }
        if (m_full) {
            m_pages->removeWidget(m_full);
            m_full->hide();
            m_full->deleteLater();
            m_full = nullptr;
            m_fullKey.clear();
        }
        m_pages->setCurrentWidget(m_shell);
        return;
    }

    if (m_fullKey != entry.key || !m_full) {
        if (m_full) {
            m_pages->removeWidget(m_full);
            m_full->hide();
            m_full->deleteLater();
        }
        m_full = buildPage();
        m_fullKey = entry.key;
        m_pages->addWidget(m_full);
    }
    m_pages->setCurrentWidget(m_full);
}

QWidget *OrvaneApp::buildPage()
{
    const Router::Entry &entry = m_router->current();
    const QString pattern = entry.route->pattern;
    const auto goTo = [this](const QString &l) {
        go(l);
    };
    if (pattern == QLatin1String("/splash"))
        return makeSplashPage();
    if (pattern == QLatin1String("/login") || pattern == QLatin1String("/master"))
        return new LoginScreen(m_services.authRepository(), m_services.session(),
                               pattern == QLatin1String("/master"), goTo);
    if (pattern == QLatin1String("/register"))
        return new RegisterScreen(m_services.authRepository(), m_services.session(), goTo);
    if (pattern == QLatin1String("/sync"))
        return new SyncScreen(m_services.sync());
    if (pattern == QLatin1String("/company"))
        return new CompanyScreen(m_services.firmRepository(), m_services.session());
    if (pattern == QLatin1String("/companies"))
        return new CompaniesScreen(
            m_services.authRepository(), m_services.utilitiesRepository(), *m_dialogs,
            SessionSwitch {&m_services.authRepository(), m_services.session(), m_router});
    if (pattern == QLatin1String("/users")) {
        // The redirect lets only a signed-in owner or admin reach this page.
        const AppUser *me = m_services.session()->state().currentUser();
        if (me) {
            const std::shared_ptr<FirmCubit> firm = m_services.firm();
            return new UsersScreen(m_services.authRepository(), *me, *m_dialogs, [firm] {
                return firm && firm->state() ? firm->state()->name : QString();
            });
        }
    }
    if (pattern == QLatin1String("/platform"))
        return new PlatformScreen(m_services.platformRepository(), m_services.authRepository(), *m_router);
    if (pattern == QLatin1String("/platform-audit"))
        return new AuditScreen(m_services.platformRepository(),
                               entry.match ? entry.match->queryValue(QStringLiteral("firm")) : std::nullopt,
                               *m_router);
    return new PlaceholderPage(PlaceholderPage::screenFor(pattern));
}

} // namespace orvane
