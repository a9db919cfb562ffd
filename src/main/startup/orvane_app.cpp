/*
 * Turns the router's current entry and the session into the one page the main window shows.
 * Changes of either end in render(), which notes the focus, builds, reuses or drops widgets, then
 * sets the title and gives the focus back. Of two nested stacks, the outer holds the content or
 * the lock around it, the inner the shell and a full-screen page. A key stored beside each tells
 * whether the built widget still serves the current entry. Pages navigate through go() and push(),
 * which are queued, so render() runs after the caller has returned.
 */
#include "main/startup/orvane_app.h"

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/keyboard_prefs_cubit.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/keyboard_shortcuts.h"
#include "core/routing/location.h"
#include "core/routing/router.h"
#include "data/repositories/reports_repository.h"
#include "features/keyboard_guide/shortcut_overlay.h"
#include "features/lock/app_lock.h"
#include "features/search/quick_search.h"
#include "features/search/search_area.h"
#include "features/sync/sync_banner.h"
#include "features/tracking/tracking_cubit.h"
#include "features/tracking/tracking_indicator.h"
#include "main/startup/app_pages.h"
#include "main/startup/app_redirect.h"
#include "main/startup/app_routes.h"
#include "main/startup/app_services.h"
#include "main/startup/placeholder_page.h"
#include "main/startup/shared_dialogs_install.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "session/lock_cubit.h"
#include "session/report_catalog_cubit.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_theme.h"
#include "shared/design/theme_cubit.h"
#include "shared/native_file_dialogs.h"
#include "shared/notices.h"
#include "shared/open_dialog.h"
#include "shared/paste_guard.h"
#include "shell/app_context.h"
#include "shell/app_shell.h"
#include "shell/firm_holders.h"
#include "shell/nav_cubit.h"
#include "shell/nav_for.h"
#include "shell/page_registry.h"
#include "shell/sidebar_cubit.h"

#include <QApplication>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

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

// AppServices::start() must have run before: it creates the session, theme and keyboard holders
// that are dereferenced here, and sets the sign-in page that the redirect copies.
OrvaneApp::OrvaneApp(AppServices &services, QWidget *parent, const QString &start)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("orvaneApp"));
    setWindowTitle(QStringLiteral("Orvane"));
    // The root scope answers what every screen shares (the shortcut help), wherever the focus is.
    auto *rootLayout = new QVBoxLayout(this);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    auto *host = new QWidget;
    m_rootScope = new KeyboardScope(QStringLiteral("App"),
                                    {{AppCommand::shortcutHelp,
                                      [this] {
                                          showShortcuts();
                                      }}},
                                    host, this);
    rootLayout->addWidget(m_rootScope);
    // m_root switches between the bare content and the lock that wraps it; m_pages, inside the
    // content, switches between the shell and a full-screen page. The content can so move in and
    // out of the lock with its pages untouched.
    m_root = new QStackedLayout(host);
    m_content = new QWidget(this);
    m_pages = new QStackedLayout(m_content);
    m_root->addWidget(m_content);

    m_dialogs = std::make_unique<NativeFileDialogs>(this);
    m_context = std::make_unique<AppContext>(AppContext::Parts {
        m_services.client(), m_services.bus(), m_services.prefs(), *m_dialogs, m_services.authRepository(),
        m_services.session(), m_services.firm(), m_services.sync(),
        [this] { return m_services.signInNotice(); }, m_services.tally(), &m_services.secrets(),
        m_services.keyboard(),
        [tracking = std::weak_ptr<TrackingCubit>(m_services.tracking())](const QString &context,
                                                                         const QString &id) {
            // The context holds the tracking weakly and does not prolong its life; a save reported
            // after the tracking has gone is dropped.
            if (auto t = tracking.lock())
                t->recordSaved(context, id);
        },
        &m_services.locationRepository(), nullptr, nullptr, m_services.theme(), m_services.lock()});
    installSharedDialogs(*m_context);
    m_shortcuts = new KeyboardShortcuts(this);
    m_enter = new EnterKeyNavigation(this);
    m_shortcuts->setEnterNavigation(m_enter);
    m_shortcuts->install();
    new PasteGuard(this);

    auto session = m_services.session();
    m_router = new Router(
        appRoutes(),
        [session, signInPage = m_services.signInPage()](const RouteMatch &m) {
            return appRedirect(session->state(), m.fullLocation(), signInPage);
        },
        this);
    connect(m_router, &Router::changed, this, &OrvaneApp::render);
    connect(session.get(), &HolderBase::changed, this, &OrvaneApp::sessionChanged);
    connect(session.get(), &AuthBloc::logoutFailed, this,
            [this](const QString &message) { showError(this, message); });
    connect(m_services.theme().get(), &HolderBase::changed, this, &OrvaneApp::applyTheme);
    connect(m_services.keyboard().get(), &HolderBase::changed, this, &OrvaneApp::applyKeyboard);
    // applyKeyboard() goes first because it settles m_strongFocus, which the theme is built from.
    // It applies the theme itself only when that flag flips, so the call after it covers the other
    // case.
    applyKeyboard();
    applyTheme();
    // The first navigation comes last, when render() is connected and the shortcuts, theme and
    // context it relies on are in place.
    m_router->go(start);
}

OrvaneApp::~OrvaneApp()
{
    // The shortcuts are taken off first, while the widgets they serve still exist; the navigation
    // and firm holders are closed before the pages that use them are deleted.
    m_shortcuts->uninstall();
    if (m_nav)
        m_nav->close();
    if (m_firmHolders)
        m_firmHolders->close();
    // The pages go before the area services and dialogs they were built on.
    while (auto *child = findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
}

void OrvaneApp::go(const QString &location)
{
    // Queued, so a page's own click handler finishes before render() can take that page down. With
    // the window as context object, a call still waiting when the window is destroyed is
    // discarded.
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
    // While the lock is closed there is no current page, whatever the inner stack holds.
    if (m_lock && !m_lock->open())
        return nullptr;
    QWidget *top = m_pages->currentWidget();
    // An empty stack gives a null `top`, which equals a null m_shell; the second test keeps that
    // case from being dereferenced.
    if (top == m_shell && m_shell)
        return m_shell->page();
    return top;
}

void OrvaneApp::showShortcuts()
{
    // The overlay opens over the window that has the focus, which can be a dialog, and over this
    // window when nothing has it.
    QWidget *focus = QApplication::focusWidget();
    QWidget *over = focus ? focus->window() : this;
    showShortcutOverlay(over, activeKeyboardScopes(focus), m_services.keyboard()->state(),
                        [this](const QString &location) { go(location); });
}

void OrvaneApp::applyTheme()
{
    AppColors::applyAccent(m_services.theme()->state());
    // The free function needs its namespace here, since the member of the same name hides it.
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
    // Rebuilding the theme repaints all widgets, so it happens only when keyboardOnly is entered
    // or left; other preference changes stop at the shortcuts and the Enter handling.
    if (strong != m_strongFocus) {
        m_strongFocus = strong;
        applyTheme();
    }
}

void OrvaneApp::sessionChanged()
{
    // The redirect is asked again first, as the new session may not stay on this location.
    // render() then runs in any case, because the lock and the shell depend on the user even when
    // the location stays the same.
    m_router->refresh();
    render();
}

void OrvaneApp::forgotPin()
{
    // Nothing waits for this coroutine. It takes both holders by value, so its frame keeps them
    // alive until the sign-out has ended.
    signOutThenForgetPin(m_services.session(), m_services.lock());
}

// Keeps one rule: a lock exists exactly while a user is signed in. Calling it again with the same
// answer changes nothing, so renderPages() can call it on each run.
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
        // m_lock is cleared before the widgets move, so code that runs meanwhile no longer sees a
        // lock. The content gets its new parent before the lock is deleted, because a Qt parent
        // deletes its children. Deletion is deferred, as this may run inside a signal of the lock
        // itself.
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

// Takes down what the lock must hide. The cleared keys and null pointers make the first
// renderPages() after unlocking build the shell and its page anew.
void OrvaneApp::dropPages()
{
    // Dialogs open over the pages close first, running none of their actions.
    closeDialogsWithin(m_shell);
    closeDialogsWithin(m_full);
    if (m_shell) {
        m_pages->removeWidget(m_shell);
        m_shell->hide();
        // Hidden at once but deleted later, since the call may come from a signal sent by a widget
        // inside it.
        m_shell->deleteLater();
        m_shell = nullptr;
    }
    if (m_nav) {
        m_nav->close();
        m_nav.reset();
        if (m_reports) {
            m_reports->close();
            m_reports.reset();
        }
    }
    m_firmHolders.reset();
    m_shellFirm.clear();
    m_shellPageKey.clear();
    dropFullPage();
}

void OrvaneApp::dropFullPage()
{
    if (m_full) {
        m_pages->removeWidget(m_full);
        m_full->hide();
        m_full->deleteLater();
        m_full = nullptr;
    }
    // Without its key cleared, a later entry with the same key could pass for the page just
    // dropped.
    m_fullKey.clear();
}

// The order matters: followStack() has to read the focus while the old page is still up, and the
// focus can go back only once renderPages() has made the new page current.
void OrvaneApp::render()
{
    followStack();
    renderPages();
    showTitle();
    if (m_returnFocus) {
        m_returnFocus = false;
        returnFocus(m_uncovered);
        m_uncovered.clear();
    }
}

namespace {

// What tells one page of the stack from another: its identity and its location.
QString pageOf(const Router::Entry &entry)
{
    // An entry without a match has no resolved location, so the requested text stands in for it.
    return entry.key + QLatin1Char('\n') + (entry.match ? entry.match->fullLocation() : entry.requested);
}

} // namespace

// Remembers for each page below the top which widget had the focus when it was covered. With stack
// A and focus f, pushing B gives the mark (A, f); going back to A finds that mark at index 0 and
// sets m_uncovered to f. A page that came to lie below the top without having been shown last gets
// a null mark, which later means its first tab stop.
void OrvaneApp::followStack()
{
    QStringList now;
    for (const Router::Entry &entry : m_router->stack())
        now << pageOf(entry);
    const QStringList before = std::exchange(m_stackShown, now);
    // An unchanged stack, as after a plain session change, must leave the marks alone.
    if (now == before)
        return;
    QWidget *focus = QApplication::focusWidget();
    // The application has no focus widget while its windows are inactive; the window still knows
    // which of its widgets had it last.
    if (!focus)
        focus = window()->focusWidget();
    QList<FocusMark> covered;
    for (qsizetype i = 0; i + 1 < now.size(); ++i) {
        if (i < m_covered.size() && m_covered.at(i).page == now.at(i))
            covered << m_covered.at(i);
        else if (i + 1 == before.size() && before.constLast() == now.at(i))
            covered << FocusMark {now.at(i), focus}; // the page shown until now, covered by the new one
        else
            covered << FocusMark {now.at(i), nullptr};
    }
    // A page that was under the top one is shown again: its focus comes back.
    const qsizetype top = now.size() - 1;
    // A shorter stack means pages were taken off; the mark counts only when it belongs to the very
    // page now on top. An empty stack gives -1 and is ruled out first.
    if (top >= 0 && now.size() < before.size() && top < m_covered.size()
        && m_covered.at(top).page == now.at(top)) {
        m_returnFocus = true;
        m_uncovered = m_covered.at(top).widget;
    }
    m_covered = std::move(covered);
}

// A remembered widget also counts when it lies in the shell outside the page, so focus that was in
// the sidebar returns there. One that is hidden, disabled or in another window is passed over.
void OrvaneApp::returnFocus(const QPointer<QWidget> &target)
{
    QWidget *page = currentPage();
    if (!page)
        return;
    // The widget that had the focus, while it is still there; else the page's first stop.
    QWidget *to = target && target->isVisible() && target->isEnabled() && target->window() == window()
            && (page->isAncestorOf(target) || (m_shell && m_shell->isAncestorOf(target)))
        ? target.data()
        : firstTabStopIn(page);
    if (to)
        to->setFocus(Qt::OtherFocusReason);
}

void OrvaneApp::showTitle()
{
    // "Sale Invoices — Demo Traders — Orvane": the page, the firm, the program.
    QStringList parts;
    const Router::Entry &entry = m_router->current();
    // A locked window does not name its page; the firm and the program still appear.
    if (!(m_lock && !m_lock->open()) && entry.route) {
        if (const PageSpec *page = appPages().find(entry.route->pattern)) {
            // The page as the sidebar names it ("Sale Invoices"), else its own title.
            QString name = page->title;
            const QString location = entry.match ? entry.match->fullLocation() : QString();
            for (const SidebarEntry &e : page->sidebar) {
                const QString at = e.location.isEmpty() ? page->pattern : e.location;
                // Several sidebar entries can share one page and differ in their query, so the
                // first that navActive() accepts gives the name. The path is compared as well, so
                // that an entry for another path cannot name this page.
                if (!e.title.isEmpty() && Location::parse(at).path == Location::parse(location).path
                    && navActive(location, at)) {
                    name = e.title;
                    break;
                }
            }
            if (!name.isEmpty())
                parts << name;
        }
    }
    const AppUser *user = m_services.session()->state().currentUser();
    // A master administrator, a signed-out session or a blank firm name leaves this part out, as
    // in "Sale Invoices — Orvane".
    if (user && !user->master && !user->firmName.trimmed().isEmpty())
        parts << user->firmName.trimmed();
    parts << QStringLiteral("Orvane");
    const QString title = parts.join(QStringLiteral(" \u2014 "));
    setWindowTitle(title);
    // When this widget is embedded, the title bar belongs to the outer window, which needs the
    // title too.
    if (QWidget *top = window(); top != this)
        top->setWindowTitle(title);
}

// Ends in one of four states: nothing built behind a closed lock, an error label, the shell with
// its page, or a full-screen page. A shell stays in the stack beneath an error or a full-screen
// page, so going back can find its page as it was left.
void OrvaneApp::renderPages()
{
    const AuthState &session = m_services.session()->state();
    const AppUser *user = session.currentUser();
    // This can create the lock that the next line tests, so a user who has just signed in does not
    // see pages before it opens.
    wrapInLock(user != nullptr);
    if (m_lock && !m_lock->open()) {
        // Locked or still loading: nothing of the books stays built.
        dropPages();
        return;
    }

    const Router::Entry &entry = m_router->current();
    if (!entry.route || !entry.match) {
        dropFullPage();
        auto *error = new QLabel(entry.error, m_content);
        error->setAlignment(Qt::AlignCenter);
        m_full = error;
        // The prefix sets the label's key apart from an entry's own key; the label itself is made
        // again on each run.
        m_fullKey = QStringLiteral("error#") + entry.requested;
        m_pages->addWidget(m_full);
        m_pages->setCurrentWidget(m_full);
        return;
    }
    const QString location = entry.match->fullLocation();

    // The shell lives as long as the firm id of the session stays the same.
    const QString firmKey = user ? QStringLiteral("company-") + user->firmId : QString();
    // A user of firm 7 gives "company-7", a user without a firm "company-", and no user an empty
    // key. Signing in or out thus changes the key even when the firm id is empty.
    if (m_shell && firmKey != m_shellFirm) {
        closeDialogsWithin(m_shell);
        m_pages->removeWidget(m_shell);
        m_shell->hide();
        m_shell->deleteLater();
        m_shell = nullptr;
        m_nav->close();
        m_nav.reset();
        m_firmHolders.reset();
        if (m_reports) {
            m_reports->close();
            m_reports.reset();
        }
        // The old firm's navigation, holders and report catalogue went with its shell; clearing
        // the page key makes the new shell build a page even for the same router entry.
        m_shellPageKey.clear();
    }

    if (entry.route->inShell) {
        if (!m_shell) {
            m_shellFirm = firmKey;
            m_nav = std::make_shared<NavCubit>(location, navSections(appPages()));
            m_firmHolders = std::make_unique<FirmHolders>();
            // Reports are the firm's: the master administrator has none, and a salesman may not open them.
            if (user && !user->master && !user->isSalesman()) {
                // The repository needs only the client and is kept for later shells, while the
                // catalogue is made anew for each one.
                if (!m_reportsRepository)
                    m_reportsRepository = std::make_unique<ReportsRepository>(m_services.client());
                m_reports = std::make_shared<ReportCatalogCubit>(*m_reportsRepository);
                m_reports->load();
                // The reports page offers Retry on the same catalogue the sidebar lists.
                m_firmHolders->get<ReportCatalogCubit>([this] { return m_reports; });
            }
            AppShell::Actions actions;
            actions.go = [this](const QString &l) {
                go(l);
            };
            actions.push = [this](const QString &l) {
                push(l);
            };
            // m_shell is still null at this point; the lambda reads it when the search is opened,
            // by which time the shell exists.
            actions.quickSearch = [this] {
                showQuickSearch(
                    m_shell, m_context->area<SearchArea>().utilities, [this](const QString &l) { go(l); },
                    [this](const QString &l) { push(l); });
            };
            // Bills and the daily sync belong to a firm's till; the master administrator has neither.
            if (!user || !user->master) {
                actions.syncBanner = [this](QWidget *parent) -> QWidget * {
                    return new SyncBanner(
                        m_services.sync(), [this] { go(QStringLiteral("/sync")); }, parent);
                };
            }
            if (m_services.tracking()) {
                actions.trackingIndicator = [this](QWidget *parent) -> QWidget * {
                    return new TrackingIndicator(m_services.tracking(), parent);
                };
            }
            m_shell = new AppShell(
                {m_services.session(), m_services.firm(), m_services.lock(), m_nav, &appPages(), m_reports},
                m_services.sidebar(), m_services.keyboard().get(), actions, m_content);
            m_pages->addWidget(m_shell);
        }
        // Back from a full-screen page: the focus goes into the shell's page (to the control that had it,
        // else the page's first stop), never to whatever the toolkit picks when the full page goes (the
        // sync banner's button, where an Enter would start a sync).
        const bool backFromFull = m_full && m_pages->currentWidget() == m_full;
        // The same key with another location, such as a changed query, keeps the built page and
        // its contents and only passes the new location on.
        if (m_shellPageKey != entry.key) {
            m_shellPageKey = entry.key;
            m_shell->setPage(buildPage(), location);
        } else {
            m_shell->setLocation(location);
        }
        dropFullPage();
        m_pages->setCurrentWidget(m_shell);
        // When followStack() has already chosen a widget, its choice stands; otherwise the focus
        // stored on leaving the shell is used, and cleared so that it serves once.
        if (backFromFull && !m_returnFocus) {
            m_returnFocus = true;
            m_uncovered = std::exchange(m_shellFocus, nullptr);
        }
        return;
    }

    // Noted before the full-screen page takes over. Focus outside the shell is stored as null,
    // which later leads to the page's first tab stop.
    if (m_shell && m_pages->currentWidget() == m_shell) {
        QWidget *focus = QApplication::focusWidget();
        m_shellFocus = focus && m_shell->isAncestorOf(focus) ? focus : nullptr;
    }

    // Both tests are needed: dropFullPage() empties the key, and an entry whose key is empty would
    // otherwise match with no page built.
    if (m_fullKey != entry.key || !m_full) {
        dropFullPage();
        m_full = buildPage();
        m_fullKey = entry.key;
        m_pages->addWidget(m_full);
    }
    m_pages->setCurrentWidget(m_full);
}

// Needs a current entry with both a route and a match, which renderPages() has checked. A pattern
// that is not registered, a page without a factory and a factory that returns null all end in the
// placeholder, titled with the page's title or, failing a page, the pattern.
QWidget *OrvaneApp::buildPage()
{
    const Router::Entry &entry = m_router->current();
    const PageSpec *page = appPages().find(entry.route->pattern);
    if (page && page->factory) {
        // The request lives only for the factory call, so a page must not keep a reference to it.
        // A full-screen page gets no firm holders, as those come and go with the shell.
        const PageRequest request {*entry.match, *m_context, *m_router, [this](const QString &l) { go(l); },
                                   entry.route->inShell ? m_firmHolders.get() : nullptr};
        if (QWidget *built = page->factory(request))
            return built;
    }
    return new PlaceholderPage(page ? page->title : entry.route->pattern);
}

} // namespace orvane

#include "moc_orvane_app.cpp"
