#include "shell/app_shell.h"

#include "core/keyboard/app_command.h"
#include "core/keyboard/focus_first_field.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/shortcut_label.h"
#include "session/auth_bloc.h"
#include "shared/design/app_colors.h"
#include "shell/sidebar_cubit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr int wideFrom = 1000;
constexpr int searchButtonFrom = 760;
constexpr int quickAddFrom = 600;
constexpr int railWidth = 72;
constexpr int columnWidth = 232;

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
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_column = new Sidebar(m_holders, m_actions.go, false, this);
    m_column->setFixedWidth(columnWidth);
    row->addWidget(m_column);

    m_main = new QWidget(this);
    auto *mainColumn = new QVBoxLayout(m_main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);

    // The app bar.
    auto *bar = new QWidget(m_main);
    bar->setObjectName(QStringLiteral("appBar"));
    auto *b = new QHBoxLayout(bar);
    b->setContentsMargins(8, 6, 8, 6);
    m_toggle = new QToolButton(bar);
    m_toggle->setObjectName(QStringLiteral("sidebarToggle"));
    m_drawerButton = new QToolButton(bar);
    m_drawerButton->setObjectName(QStringLiteral("drawerButton"));
    m_drawerButton->setText(QStringLiteral("\u2630"));
    m_drawerButton->setToolTip(QStringLiteral("Open navigation menu"));
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("shellTitle"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(17);
    m_title->setFont(titleFont);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // a long name never widens the bar
    m_search = new QPushButton(QStringLiteral("Search"), bar);
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    // "Search" with the quick-search key in small faded type, whatever the keyboard mode.
    (new ShortcutLabel(QStringLiteral("Search"), AppCommand::quickSearch, m_keyboard, false, true, m_search))
        ->placeIn(m_search);
    m_searchIcon = new QToolButton(bar);
    m_searchIcon->setObjectName(QStringLiteral("searchIcon"));
    m_searchIcon->setText(QStringLiteral("\U0001F50D"));
    m_searchIcon->setToolTip(QStringLiteral("Search"));
    m_searchIcon->setAccessibleName(QStringLiteral("Search"));
    m_addSale = new QPushButton(QStringLiteral("+ Add Sale"), bar);
    m_addSale->setObjectName(QStringLiteral("addSale"));
    m_addPurchase = new QPushButton(QStringLiteral("+ Add Purchase"), bar);
    m_addPurchase->setObjectName(QStringLiteral("addPurchase"));
    b->addWidget(m_toggle);
    b->addWidget(m_drawerButton);
    b->addWidget(m_title, 1);
    b->addWidget(m_search);
    b->addWidget(m_searchIcon);
    b->addSpacing(8);
    b->addWidget(m_addSale);
    b->addSpacing(8);
    b->addWidget(m_addPurchase);
    b->addSpacing(12);

    // The page column: banners, then the page.
    auto *pageArea = new QWidget(m_main);
    m_pageColumn = new QVBoxLayout(pageArea);
    m_pageColumn->setContentsMargins(0, 0, 0, 0);
    m_pageColumn->setSpacing(0);
    if (m_actions.syncBanner) {
        if (QWidget *banner = m_actions.syncBanner(pageArea))
            m_pageColumn->addWidget(banner);
    }
    m_tallyRow = new QWidget(pageArea);
    m_tallyRow->setStyleSheet(QStringLiteral("background: #E0F2FE;"));
    auto *tally = new QHBoxLayout(m_tallyRow);
    m_tallyBanner =
        new QLabel(QStringLiteral("\u21C4  This company comes from Tally. Sales, purchases, payments and "
                                  "expenses you make or change "
                                  "here go into Tally; parties, items and ledgers are added in Tally."),
                   m_tallyRow);
    m_tallyBanner->setWordWrap(true);
    auto *tallyButton = new QPushButton(QStringLiteral("Tally Connector"), m_tallyRow);
    tallyButton->setFlat(true);
    tally->addWidget(m_tallyBanner, 1);
    tally->addWidget(tallyButton);
    m_pageColumn->addWidget(m_tallyRow);

    // Tab walks the page first, then the app bar, then the sidebar.
    mainColumn->addWidget(pageArea, 1);
    mainColumn->insertWidget(0, bar);
    row->addWidget(m_main, 1);
    setTabOrder(pageArea, bar);

    m_drawer = new Sidebar(m_holders, m_actions.go, true, this);
    m_drawer->setFixedWidth(columnWidth);
    m_drawer->hide();

    // Quick search from anywhere in the shell; a page answering the same command itself wins.
    auto *scope = new KeyboardScope(QStringLiteral("App"), {}, nullptr, this);
    scope->setAutofocus(true);
    if (m_actions.quickSearch)
        scope->setHandler(AppCommand::quickSearch, m_actions.quickSearch);
    scope->hide();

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

void AppShell::setDrawerOpen(bool open)
{
    if (open && m_wide)
        return;
    m_drawer->setGeometry(0, 0, columnWidth, height());
    m_drawer->setVisible(open);
    if (open) {
        m_drawer->raise();
        if (auto *first = m_drawer->findChild<QPushButton *>())
            first->setFocus(Qt::OtherFocusReason);
    }
}

void AppShell::setPage(QWidget *page, const QString &location)
{
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    auto *focus = new FocusFirstField(m_keyboard, page, this);
    focus->setRefocusKey(location);
    m_page = focus;
    m_inner = page;
    m_pageColumn->addWidget(m_page, 1);
    setLocation(location);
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
            m_drawer->hide();
    }
    if (drawerOpen())
        m_drawer->setGeometry(0, 0, columnWidth, height());
    render();
}

void AppShell::render()
{
    const AppUser *user = m_holders.session->state().currentUser();
    const bool master = user && user->master;
    const bool salesman = user && user->isSalesman();
    const int w = width();
    m_title->setText(user ? user->firmName : QString());
    m_column->setVisible(m_wide);
    m_toggle->setVisible(m_wide);
    m_drawerButton->setVisible(!m_wide);
    const bool collapsed = m_sidebar->state();
    m_toggle->setText(collapsed ? QStringLiteral("\u2630") : QStringLiteral("\u2261"));
    m_toggle->setToolTip(collapsed ? QStringLiteral("Expand menu") : QStringLiteral("Collapse menu"));
    m_toggle->setAccessibleName(m_toggle->toolTip());
    m_search->setVisible(!master && w >= searchButtonFrom);
    m_searchIcon->setVisible(!master && w < searchButtonFrom);
    m_addSale->setVisible(!master && w >= quickAddFrom);
    m_addPurchase->setVisible(!master && !salesman && w >= quickAddFrom);
    m_tallyRow->setVisible(user && user->fromTally);
}

} // namespace orvane
