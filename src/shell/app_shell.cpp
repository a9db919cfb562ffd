#include "shell/app_shell.h"

#include "core/keyboard/app_command.h"
#include "core/keyboard/focus_first_field.h"
#include "core/keyboard/focus_section.h"
#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/ordered_focus.h"
#include "core/keyboard/shortcut_label.h"
#include "session/auth_bloc.h"
#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shell/sidebar_cubit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int wideFrom = 1000;
constexpr int searchButtonFrom = 760;
constexpr int quickAddFrom = 600;
constexpr int railWidth = 72;
constexpr int columnWidth = 232;

const QString notYet = QStringLiteral("Quick search is not available yet");

QToolButton *barButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// An arrow key pressed in the page never carries the focus out of it into the sidebar: a button that takes no
// arrow of its own passes it on, and the toolkit would step to the previous Tab stop, the sidebar's last
// control (Log out, which the next Enter would press). Such a move is undone at once; the focus stays put.
class ArrowsStayInPage : public QObject
{
public:
    ArrowsStayInPage(AppShell *shell)
        : QObject(shell)
        , m_shell(shell)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (!m_from || old != m_from || !now || !m_shell->page())
                return;
            const auto holds = [now](const QWidget *part) {
                return part && part->isAncestorOf(now);
            };
            const bool intoSidebar = holds(m_shell->sidebarColumn()) || holds(m_shell->drawer());
            if (m_shell->page()->isAncestorOf(old) && intoSidebar) {
                QPointer<QWidget> back = old;
                m_from = nullptr;
                back->setFocus(Qt::OtherFocusReason);
            }
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const bool arrow =
                key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
            // The press goes on to the parents of the focus when the focus takes no such key.
            if (QWidget *focus = QApplication::focusWidget(); watched == focus)
                m_from = arrow ? focus : nullptr;
        } else if (type == QEvent::KeyRelease || type == QEvent::MouseButtonPress) {
            m_from = nullptr;
        }
        return false;
    }

private:
    AppShell *m_shell;
    QPointer<QWidget> m_from; // where an arrow key being handled was pressed
};

} // namespace

AppShell::AppShell(Sidebar::Holders holders, std::shared_ptr<SidebarCubit> sidebar,
                   KeyboardPrefsCubit *keyboard, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_holders(std::move(holders))
    , m_sidebar(std::move(sidebar))
    , m_keyboard(keyboard)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("appShell"));
    // The "App" scope encloses the whole shell, so a command no page answers (quick search) finds it
    // from anywhere; a page answering the same command itself wins, being nearer the focus.
    m_scope = new KeyboardScope(QStringLiteral("App"), {}, nullptr, this);
    m_scope->setAutofocus(true);
    new ArrowsStayInPage(this);
    m_focusWait = new QTimer(this);
    m_focusWait->setObjectName(QStringLiteral("pageFocusWait"));
    m_focusWait->setInterval(40);
    connect(m_focusWait, &QTimer::timeout, this, &AppShell::settleFocus);
    if (m_actions.quickSearch) {
        m_scope->setHandler(AppCommand::quickSearch, m_actions.quickSearch);
        // Quick search looks in a firm's books: the master administrator, who keeps none, is not offered
        // it, neither by its key nor on the shortcut sheet.
        m_scope->setAvailableWhen({AppCommand::quickSearch}, [this] {
            const AppUser *user = m_holders.session->state().currentUser();
            return !(user && user->master);
        });
    }
    // The master administrator's console has none of a firm's screens, nor their keys.
    m_scope->setOtherScreensWhen([this] {
        const AppUser *user = m_holders.session->state().currentUser();
        return !(user && user->master);
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scope);

    // Tab walks the page first, then the app bar, then the sidebar column.
    auto *frame = new QWidget;
    auto *ordered = new OrderedFocus(frame, m_scope);
    m_scope->setChild(ordered);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_column = new Sidebar(m_holders, m_actions.go, false);
    m_column->setFixedWidth(columnWidth);
    m_columnSection = new FocusSection(3, m_column, frame);
    row->addWidget(m_columnSection);

    m_main = new QWidget(frame);
    auto *mainColumn = new QVBoxLayout(m_main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);

    // The app bar.
    m_bar = new QWidget;
    m_bar->setObjectName(QStringLiteral("appBar"));
    auto *b = new QHBoxLayout(m_bar);
    b->setContentsMargins(8, 6, 8, 6);
    m_toggle = barButton(QStringLiteral("sidebarToggle"), m_bar);
    m_drawerButton = barButton(QStringLiteral("drawerButton"), m_bar);
    m_drawerButton->setIcon(AppIcons::named(QStringLiteral("menu"), AppColors::ink()));
    m_drawerButton->setToolTip(QStringLiteral("Open navigation menu"));
    m_drawerButton->setAccessibleName(m_drawerButton->toolTip());
    m_title = new QLabel(m_bar);
    m_title->setObjectName(QStringLiteral("shellTitle"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(17);
    m_title->setFont(titleFont);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // a long name never widens the bar
    m_search = new QPushButton(m_bar);
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setIcon(AppIcons::search(AppColors::body()));
    m_searchIcon = barButton(QStringLiteral("searchIcon"), m_bar);
    m_searchIcon->setIcon(AppIcons::search(AppColors::body()));
    m_searchIcon->setAccessibleName(QStringLiteral("Search"));
    if (m_actions.quickSearch) {
        // "Search" with the quick-search key in small faded type, whatever the keyboard mode.
        (new ShortcutLabel(QStringLiteral("Search"), AppCommand::quickSearch, m_keyboard, false, true,
                           m_search))
            ->placeIn(m_search);
        // With its text in the label, the button would paint the glass in its middle, over the label.
        m_search->setIcon(QIcon());
        m_searchIcon->setToolTip(QStringLiteral("Search"));
    } else {
        // Nothing answers the quick-search key yet: the control says so instead of promising it.
        m_search->setText(QStringLiteral("Search"));
        m_search->setEnabled(false);
        m_search->setToolTip(notYet);
        m_searchIcon->setEnabled(false);
        m_searchIcon->setToolTip(notYet);
    }
    m_addSale = new QPushButton(QStringLiteral("Add Sale"), m_bar);
    m_addSale->setObjectName(QStringLiteral("addSale"));
    m_addSale->setIcon(AppIcons::named(QStringLiteral("add"), AppColors::body()));
    m_addPurchase = new QPushButton(QStringLiteral("Add Purchase"), m_bar);
    m_addPurchase->setObjectName(QStringLiteral("addPurchase"));
    m_addPurchase->setIcon(AppIcons::named(QStringLiteral("add"), AppColors::body()));
    b->addWidget(m_toggle);
    b->addWidget(m_drawerButton);
    b->addWidget(m_title, 1);
    if (m_actions.trackingIndicator) {
        if (QWidget *indicator = m_actions.trackingIndicator(m_bar))
            b->addWidget(indicator);
    }
    b->addWidget(m_search);
    b->addWidget(m_searchIcon);
    b->addSpacing(8);
    b->addWidget(m_addSale);
    b->addSpacing(8);
    b->addWidget(m_addPurchase);
    b->addSpacing(12);

    // The page column: banners, then the page.
    auto *pageArea = new QWidget;
    m_pageColumn = new QVBoxLayout(pageArea);
    m_pageColumn->setContentsMargins(0, 0, 0, 0);
    m_pageColumn->setSpacing(0);
    if (m_actions.syncBanner) {
        m_banner = m_actions.syncBanner(pageArea);
        if (m_banner)
            m_pageColumn->addWidget(m_banner);
    }
    m_tallyRow = new QWidget(pageArea);
    m_tallyRow->setObjectName(QStringLiteral("tallyBanner"));
    AppSurface::set(m_tallyRow, AppSurface::Kind::infoBanner);
    auto *tally = new QHBoxLayout(m_tallyRow);
    auto *tallyIcon = new QLabel(m_tallyRow);
    tallyIcon->setPixmap(
        AppIcons::named(QStringLiteral("swap_horiz"), QColor(0x07, 0x59, 0x85)).pixmap(18, 18));
    m_tallyBanner =
        new QLabel(QStringLiteral("This company comes from Tally. Sales, purchases, payments and "
                                  "expenses you make or change here go into Tally; parties, items "
                                  "and ledgers are added in Tally."),
                   m_tallyRow);
    m_tallyBanner->setWordWrap(true);
    auto *tallyButton = new QPushButton(QStringLiteral("Tally Connector"), m_tallyRow);
    tallyButton->setFlat(true);
    tally->addWidget(tallyIcon);
    tally->addWidget(m_tallyBanner, 1);
    tally->addWidget(tallyButton);
    m_pageColumn->addWidget(m_tallyRow);

    mainColumn->addWidget(new FocusSection(2, m_bar));
    mainColumn->addWidget(new FocusSection(1, pageArea), 1);
    row->addWidget(m_main, 1);

    // The drawer lies over the page column below the app bar, so its own button stays in reach; it is no
    // focus section of its own.
    m_scrim = new QWidget(m_scope);
    m_scrim->setObjectName(QStringLiteral("drawerScrim"));
    m_scrim->setAttribute(Qt::WA_StyledBackground);
    AppSurface::set(m_scrim, AppSurface::Kind::scrim);
    m_scrim->hide();
    m_drawer = new Sidebar(m_holders, m_actions.go, true, m_scope);
    m_drawer->setFixedWidth(columnWidth);
    m_drawer->hide();

    connect(m_toggle, &QToolButton::clicked, this, [this] { m_sidebar->toggle(); });
    connect(m_drawerButton, &QToolButton::clicked, this, [this] { setDrawerOpen(!drawerOpen()); });
    connect(m_drawer, &Sidebar::closeDrawer, this, [this] { setDrawerOpen(false); });
    const auto search = [this] {
        if (m_actions.quickSearch)
            m_actions.quickSearch();
    };
    connect(m_search, &QPushButton::clicked, this, search);
    connect(m_searchIcon, &QToolButton::clicked, this, search);
    connect(m_addSale, &QPushButton::clicked, this,
            [this] { m_actions.push(QStringLiteral("/sale-invoices/new")); });
    connect(m_addPurchase, &QPushButton::clicked, this,
            [this] { m_actions.push(QStringLiteral("/purchase-bills/new")); });
    connect(tallyButton, &QPushButton::clicked, this,
            [this] { m_actions.go(QStringLiteral("/settings?tab=tally")); });
    connect(m_holders.session.get(), &HolderBase::changed, this, &AppShell::render);
    connect(m_sidebar.get(), &HolderBase::changed, this, [this] {
        if (!m_wide)
            return;
        const int target = m_sidebar->state() ? railWidth : columnWidth;
        if (!m_animation) {
            m_animation = new QPropertyAnimation(m_column, "minimumWidth", this);
            connect(m_animation, &QPropertyAnimation::valueChanged, this,
                    [this](const QVariant &v) { m_column->setMaximumWidth(v.toInt()); });
        }
        m_animation->stop();
        m_animation->setDuration(150);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        m_animation->setStartValue(m_column->width());
        m_animation->setEndValue(target);
        m_column->setCollapsed(m_sidebar->state());
        m_animation->start();
        render();
    });
    if (m_sidebar->state()) {
        m_column->setFixedWidth(railWidth);
        m_column->setCollapsed(true);
    }
    render();
}

QWidget *AppShell::searchControl() const
{
    if (!m_search->isHidden())
        return m_search;
    if (!m_searchIcon->isHidden())
        return m_searchIcon;
    return nullptr;
}

bool AppShell::drawerOpen() const
{
    return !m_drawer->isHidden();
}

void AppShell::placeDrawer()
{
    const int top = m_bar->mapTo(m_scope, QPoint(0, m_bar->height())).y();
    const int height = std::max(0, m_scope->height() - top);
    m_drawer->setGeometry(0, top, columnWidth, height);
    m_scrim->setGeometry(columnWidth, top, std::max(0, m_scope->width() - columnWidth), height);
}

void AppShell::setDrawerOpen(bool open)
{
    if (open && m_wide)
        return;
    if (open == drawerOpen())
        return;
    if (!open) {
        const bool hadFocus = m_drawer->isAncestorOf(QApplication::focusWidget());
        qApp->removeEventFilter(this);
        m_drawer->removeEventFilter(this);
        m_drawer->hide();
        m_scrim->hide();
        if (hadFocus && m_drawerButton->isVisible())
            m_drawerButton->setFocus(Qt::OtherFocusReason);
        return;
    }
    placeDrawer();
    m_scrim->show();
    m_scrim->raise();
    m_drawer->show();
    m_drawer->raise();
    // Escape (from any row of the drawer) and a press anywhere outside it close it.
    m_drawer->installEventFilter(this);
    qApp->installEventFilter(this);
    if (QWidget *first = m_drawer->firstStop())
        first->setFocus(Qt::OtherFocusReason);
}

bool AppShell::eventFilter(QObject *watched, QEvent *event)
{
    if (!drawerOpen())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && watched == m_drawer) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            setDrawerOpen(false);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *target = qobject_cast<QWidget *>(watched);
        if (!target || !isAncestorOf(target) || QApplication::activePopupWidget())
            return false;
        if (target == m_drawer || m_drawer->isAncestorOf(target))
            return false;
        if (target == m_drawerButton)
            return false; // the button closes it itself
        // A press outside closes the drawer and does nothing else.
        setDrawerOpen(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AppShell::setPage(QWidget *page, const QString &location)
{
    // The focus of a new shell, one the user cannot see (on the shell's own scope, or nowhere), one in
    // the page going away, one on the sidebar entry that opened the page and one on a full-screen page that
    // covered the shell move to the new page's first stop, so that the page's keys work at once; one in the
    // app bar stays there.
    QWidget *had = window()->focusWidget();
    const bool inSidebar = had && (m_column->isAncestorOf(had) || m_drawer->isAncestorOf(had));
    const bool carry =
        !m_page || !had || !canTabTo(had) || m_page->isAncestorOf(had) || !isAncestorOf(had) || inSidebar;
    if (m_page) {
        if (had && m_page->isAncestorOf(had))
            had->clearFocus(); // else hiding the page hands it to the next stop of the window
        m_page->hide();
        m_page->deleteLater();
    }
    auto *focus = new FocusFirstField(m_keyboard, page, this);
    focus->setRefocusKey(location);
    m_page = focus;
    m_inner = page;
    m_pageColumn->addWidget(m_page, 1);
    // Shown at once, not on the layout's next turn: until then its keys reach it from nowhere, neither from
    // the app bar nor from the sidebar the focus may stay on.
    m_page->show();
    // Page commands (new, save, print...) reach the page from the sidebar and the app bar too.
    m_scope->setCommandSource(m_page);
    setLocation(location);
    m_focusWait->stop();
    if (carry) {
        m_focusWaited = 0;
        // The entry that opened the page is where the focus waits for it; a move of the user's meanwhile
        // stands.
        m_focusNoted = inSidebar;
        m_focusAtSwap = inSidebar ? had : nullptr;
        m_focusWait->start();
        // Until the page has a stop to take it, the focus waits on the page itself, not nowhere: the keys
        // typed meanwhile reach the page's own commands (New among them) through it.
        QWidget *now = window()->focusWidget();
        if (!now || !now->isVisible())
            m_page->setFocus(Qt::OtherFocusReason);
    }
}

void AppShell::settleFocus()
{
    // Steps of 40 ms: a page still loading after 4 s keeps the focus where it is.
    constexpr int patience = 100;
    if (!m_page || ++m_focusWaited > patience) {
        m_focusWait->stop();
        return;
    }
    if (!m_page->isVisible())
        return;
    QWidget *now = window()->focusWidget();
    if (!m_focusNoted) {
        // Where the window put the focus while the pages changed: no choice of the user's.
        m_focusNoted = true;
        m_focusAtSwap = now;
    }
    // Done when the page placed the focus itself, a window over the shell holds it, or the user moved it. The
    // page holding it itself is where it waits for the page's first stop.
    const bool placed = now && now != m_page && (m_page->isAncestorOf(now) || now != m_focusAtSwap);
    if (placed || (QApplication::activeWindow() && QApplication::activeWindow() != window())) {
        m_focusWait->stop();
        return;
    }
    if (QWidget *first = firstTabStopIn(m_page)) {
        m_focusWait->stop();
        first->setFocus(Qt::OtherFocusReason);
    }
}

void AppShell::setLocation(const QString &location)
{
    m_location = location;
    m_column->setLocation(location);
    m_drawer->setLocation(location);
    if (auto *focus = qobject_cast<FocusFirstField *>(m_page))
        focus->setRefocusKey(location);
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= wideFrom;
    if (wide != m_wide) {
        m_wide = wide;
        if (wide)
            setDrawerOpen(false);
    }
    render();
    if (drawerOpen()) {
        layout()->activate();
        placeDrawer();
    }
}

void AppShell::render()
{
    const AppUser *user = m_holders.session->state().currentUser();
    const bool master = user && user->master;
    const bool salesman = user && user->isSalesman();
    const int w = width();
    m_title->setText(user ? user->firmName : QString());
    m_columnSection->setVisible(m_wide);
    m_toggle->setVisible(m_wide);
    m_drawerButton->setVisible(!m_wide);
    const bool collapsed = m_sidebar->state();
    m_toggle->setIcon(
        AppIcons::named(collapsed ? QStringLiteral("menu") : QStringLiteral("menu_open"), AppColors::ink()));
    m_toggle->setToolTip(collapsed ? QStringLiteral("Expand menu") : QStringLiteral("Collapse menu"));
    m_toggle->setAccessibleName(m_toggle->toolTip());
    m_search->setVisible(!master && w >= searchButtonFrom);
    m_searchIcon->setVisible(!master && w < searchButtonFrom);
    m_addSale->setVisible(!master && w >= quickAddFrom);
    m_addPurchase->setVisible(!master && !salesman && w >= quickAddFrom);
    m_tallyRow->setVisible(user && user->fromTally);
}

} // namespace orvane

#include "moc_app_shell.cpp"
