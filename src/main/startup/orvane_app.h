#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QStackedLayout;

namespace orvane {

class AppContext;
class AppLock;
class AppServices;
class AppShell;
class EnterKeyNavigation;
class FirmHolders;
class FileDialogs;
class KeyboardScope;
class KeyboardShortcuts;
class NavCubit;
class ReportCatalogCubit;
class ReportsRepository;
class Router;
struct AppUser;

// The root view: owns the router, applies the theme and the user's accent colour, installs the keyboard
// layer, shows the routed page (inside one shell per firm for the pages of the shell) and, while a user is
// signed in, puts the app lock around it.
class OrvaneApp : public QWidget
{
    Q_OBJECT

public:
    // `start` is the first location asked for ("/", or "/master" when started with --master).
    explicit OrvaneApp(AppServices &services, QWidget *parent = nullptr,
                       const QString &start = QStringLiteral("/"));
    ~OrvaneApp() override;

    Router &router() const { return *m_router; }
    AppShell *shell() const { return m_shell; }
    // The page showing now (inside the shell or full-screen), or null while locked.
    QWidget *currentPage() const;
    AppLock *appLock() const { return m_lock; }

    // Navigations asked for by pages run after the step that asked, so a page never deletes itself
    // inside its own handler.
    void go(const QString &location);
    void push(const QString &location);

private:
    void render();
    void renderPages();
    void sessionChanged();
    void applyTheme();
    void applyKeyboard();
    void wrapInLock(bool signedIn);
    void dropPages();
    void dropFullPage();
    QWidget *buildPage();
    void showTitle();
    void forgotPin();
    // The shortcut overlay for the scopes around the focus.
    void showShortcuts();
    // Notes where the focus was in a page that another page now covers, and gives it back when that page is
    // uncovered again.
    void followStack();
    void returnFocus(const QPointer<QWidget> &target);

    AppServices &m_services;
    Router *m_router;
    KeyboardScope *m_rootScope;
    QStackedLayout *m_root;
    QWidget *m_content;
    QStackedLayout *m_pages;
    AppLock *m_lock = nullptr;
    AppShell *m_shell = nullptr;
    QString m_shellFirm;
    QString m_shellPageKey;
    std::shared_ptr<NavCubit> m_nav;
    std::unique_ptr<FirmHolders> m_firmHolders; // beside the navigation, one set per firm shell
    // The report catalogue of the shell's firm (the sidebar's report groups), made with each shell.
    std::unique_ptr<ReportsRepository> m_reportsRepository;
    std::shared_ptr<ReportCatalogCubit> m_reports;
    QWidget *m_full = nullptr;
    QString m_fullKey;
    KeyboardShortcuts *m_shortcuts;
    EnterKeyNavigation *m_enter;
    bool m_strongFocus = false;
    std::unique_ptr<FileDialogs> m_dialogs;
    std::unique_ptr<AppContext> m_context;
    // One mark per page of the router's stack under the top one, bottom first: the page and the widget that
    // had the focus when a page was pushed over it.
    struct FocusMark
    {
        QString page;
        QPointer<QWidget> widget;
    };
    QList<FocusMark> m_covered;
    QStringList m_stackShown; // the stack's pages at the last render
    QPointer<QWidget> m_uncovered; // the focus to give back after this render
    bool m_returnFocus = false;
    // The focus the shell had when a full-screen page (an editor, a preview) took its place, given back
    // when the shell is shown again, whichever way the full page was left.
    QPointer<QWidget> m_shellFocus;
};

} // namespace orvane
