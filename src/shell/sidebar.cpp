/*
 * Shows the navigation column in one of two forms: a scrolling list of sections that open and
 * close, or a narrow rail of icon buttons with menus. Both are built from sections(). A change in
 * a holder, the theme or the collapsed state leads to rebuild(), which replaces the whole content
 * widget and carries focus and scroll place over to the new one. A new location only runs
 * highlight(), which picks one active path and recolours the rows already there. Clicks on entries
 * leave through go(), while eventFilter() handles the keyboard for the rows and rail buttons it is
 * installed on.
 */
#include "shell/sidebar.h"

#include "core/keyboard/focus_traversal.h"
#include "core/routing/location.h"
#include "session/auth_bloc.h"
#include "session/firm_cubit.h"
#include "session/lock_cubit.h"
#include "session/report_catalog_cubit.h"
#include "session/roles.h"
#include "shared/app_icons.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_follow.h"
#include "shell/nav_cubit.h"
#include "shell/nav_for.h"
#include "shell/page_registry.h"
#include "shell/sidebar_row.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

const char *const entryProperty = "sidebarEntry"; // a row that leads somewhere and can be highlighted
const char *const pathsProperty = "sidebarPaths"; // the locations a rail button stands for
// Identifies a tool button across rebuilds; a SidebarRow has its own key() for this, and keyOf()
// reads whichever applies.
const char *const keyProperty = "sidebarKey";

// The icon of the kit that draws a section's icon.
QString iconName(const QString &icon)
{
    // "box" becomes "inventory_2", while a name missing from this table is returned unchanged and
    // so is taken as the kit's own name.
    static const QHash<QString, QString> names {{QStringLiteral("home"), QStringLiteral("home")},
                                                {QStringLiteral("people"), QStringLiteral("people")},
                                                {QStringLiteral("box"), QStringLiteral("inventory_2")},
                                                {QStringLiteral("receipt"), QStringLiteral("receipt")},
                                                {QStringLiteral("cart"), QStringLiteral("shopping_cart")},
                                                {QStringLiteral("bank"), QStringLiteral("account_balance")},
                                                {QStringLiteral("book"), QStringLiteral("menu_book")},
                                                {QStringLiteral("bell"), QStringLiteral("notifications")},
                                                {QStringLiteral("chart"), QStringLiteral("bar_chart")},
                                                {QStringLiteral("wrench"), QStringLiteral("build")},
                                                {QStringLiteral("gear"), QStringLiteral("settings")},
                                                {QStringLiteral("apartment"), QStringLiteral("apartment")},
                                                {QStringLiteral("history"), QStringLiteral("history")}};
    return names.value(icon, icon);
}

int leftPadding(int indent)
{
    // Indent 0 gives 8 pixels, 1 gives 24 and 2 gives 40: sections, then their leaves and group
    // heads, then the leaves of groups.
    return 8 + indent * 16;
}

// The look of a row: the page shown, or a white (strong) or faint row.
AppSurface::Kind rowSurface(bool highlighted, bool strong)
{
    if (highlighted)
        return AppSurface::Kind::sidebarRowOn;
    return strong ? AppSurface::Kind::sidebarRowOpen : AppSurface::Kind::sidebarRow;
}

// The round avatar of the firm with its first letter.
QIcon avatar(const QString &firmName)
{
    // A blank name gives "?", and " acme" is trimmed first and gives "A" rather than a space.
    const QString letter =
        firmName.trimmed().isEmpty() ? QStringLiteral("?") : firmName.trimmed().left(1).toUpper();
    // Twice the 28 pixels at which both the footer row and the rail button show it.
    QPixmap pm(56, 56);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::primary());
    p.drawEllipse(pm.rect());
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, letter);
    // The painter must be finished with the pixmap before the icon takes its copy.
    p.end();
    return QIcon(pm);
}

// The object name doubles as the key by which rebuild() finds the button again and gives it back
// the focus, so it must differ from every other key in the column.
QToolButton *footerButton(const QString &name, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(AppIcons::named(icon, AppColors::faint()));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setProperty(keyProperty, name);
    // The theme's focus ring is drawn for light pages; on the dark panel the rail's white ring shows it.
    AppSurface::set(button, AppSurface::Kind::sidebarRail);
    return button;
}

// How closely an entry matches a location: the length of its path (a leaf with a tab one more), or -1.
int matchOf(const QString &location, const QString &navPath)
{
    if (!navActive(location, navPath))
        return -1;
    const Location nav = Location::parse(navPath);
    // Doubling the length keeps the tab's bonus below the worth of one more character: "/company"
    // scores 16, "/company?tab=x" scores 17, and a path of nine characters already scores 18.
    return int(nav.path.size()) * 2 + (nav.queryValue(QStringLiteral("tab")) ? 1 : 0);
}

} // namespace

// The session and the page registry must be set, because sections() uses them unchecked. The other
// holders are tested for null before their signal is connected.
Sidebar::Sidebar(Holders holders, Go go, bool inDrawer, QWidget *parent)
    : QWidget(parent)
    , m_holders(std::move(holders))
    , m_go(std::move(go))
    , m_inDrawer(inDrawer)
{
    setObjectName(inDrawer ? QStringLiteral("sidebarDrawer") : QStringLiteral("sidebar"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::sidebar());
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (HolderBase *holder :
         {static_cast<HolderBase *>(m_holders.session.get()), static_cast<HolderBase *>(m_holders.firm.get()),
          static_cast<HolderBase *>(m_holders.lock.get()), static_cast<HolderBase *>(m_holders.nav.get()),
          static_cast<HolderBase *>(m_holders.reports.get())}) {
        // Queued, because a click on a section's head changes the nav holder from inside that
        // row's own handler: the rebuild that discards the row must wait until the handler has
        // returned.
        if (holder)
            connect(holder, &HolderBase::changed, this, &Sidebar::rebuild, Qt::QueuedConnection);
    }
    rebuild();
    // The highlighted entry and the firm's avatar are in the accent: a new theme builds the rows again (the
    // focused row and the scroll place survive it).
    onThemeChanged(this, [this] { rebuild(); });
}

// Worked out from the holders' current state on each call and not kept, so there is no stored list
// to refresh when the user, the settings or the reports change.
QList<NavSection> Sidebar::sections() const
{
    const AppUser *user = m_holders.session->state().currentUser();
    const FirmSettings settings = settingsOf(m_holders.firm.get());
    if (!m_holders.reports)
        return navFor(*m_holders.pages, user, settings);
    return navFor(*m_holders.pages, user, settings, m_holders.reports->state().reports);
}

void Sidebar::setLocation(const QString &location)
{
    if (location == m_location)
        return;
    // highlight() reads m_location, so it is stored first, and the look-up below then uses the
    // m_active that highlight() has just set. A page inside a closed section has no row, and then
    // nothing scrolls.
    m_location = location;
    highlight();
    // The entry of the new page stays in view; the column keeps its scroll place otherwise.
    if (SidebarRow *active = row(m_active); active && m_scroll)
        m_scroll->ensureWidgetVisible(active, 0, 8);
}

void Sidebar::setCollapsed(bool collapsed)
{
    // A drawer keeps its full form whatever is asked. An unchanged value returns early and spares
    // a rebuild.
    if (m_inDrawer || collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    rebuild();
}

void Sidebar::go(const QString &path)
{
    // The drawer is told to close before the navigation callback runs, so its owner sees the two
    // in that order.
    if (m_inDrawer)
        Q_EMIT closeDrawer();
    m_go(path);
}

// Only the destination depends on the role. The company row itself is keyed "/company" for every
// user, and that is the path highlight() matches it by.
QString Sidebar::footerTarget() const
{
    const AppUser *user = m_holders.session->state().currentUser();
    return user && user->isSalesman() ? QStringLiteral("/companies") : QStringLiteral("/company");
}

SidebarRow *Sidebar::row(const QString &key) const
{
    if (key.isEmpty() || !m_content)
        return nullptr;
    // The search starts at m_content and not at the sidebar: after a rebuild the old rows live on
    // as hidden children until the event loop deletes them, and one of those could be found
    // instead.
    for (auto *r : m_content->findChildren<SidebarRow *>()) {
        if (r->key() == key)
            return r;
    }
    return nullptr;
}

QWidget *Sidebar::firstStop() const
{
    if (!m_content)
        return nullptr;
    for (auto *b : m_content->findChildren<QAbstractButton *>()) {
        // isVisibleTo() gives a useful answer even while the sidebar itself is hidden. List rows
        // that rove() has set to ClickFocus are passed over, so the list offers its one Tab stop
        // here.
        if (b->isVisibleTo(this) && b->focusPolicy() & Qt::TabFocus)
            return b;
    }
    return nullptr;
}

// An empty result stands for a null widget as well as for one without a key; rebuild() takes it to
// mean that there is no focus to restore.
QString Sidebar::keyOf(const QWidget *widget) const
{
    if (auto *r = qobject_cast<const SidebarRow *>(widget))
        return r->key();
    return widget ? widget->property(keyProperty).toString() : QString();
}

void Sidebar::showRow(QWidget *row)
{
    if (!m_scroll || !row || !m_scroll->isAncestorOf(row))
        return;
    // The end of the opened group is scrolled to first and the row itself last. When both do not
    // fit in the view, the later call wins and the row stays visible.
    if (QWidget *end = m_groupEnds.value(keyOf(row)); end && m_scroll->isAncestorOf(end))
        m_scroll->ensureWidgetVisible(end, 0, 8);
    m_scroll->ensureWidgetVisible(row, 0, 8);
}

QList<SidebarRow *> Sidebar::listRows() const
{
    QWidget *list = m_scroll ? m_scroll->widget() : nullptr;
    if (!list)
        return {};
    QList<SidebarRow *> rows;
    for (auto *r : list->findChildren<SidebarRow *>()) {
        // Rows with ClickFocus still count, since rove() gives that policy to all rows but one and
        // the arrows must reach them. The footer's company row lies outside the scroll area and is
        // not in this list.
        if (r->isVisibleTo(list) && r->isEnabled() && r->focusPolicy() != Qt::NoFocus)
            rows << r;
    }
    // Sorted by position in the list, which needs a layout that has been activated. Rows at the
    // same height keep the order in which they were found.
    std::stable_sort(rows.begin(), rows.end(), [list](const QWidget *a, const QWidget *b) {
        return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y();
    });
    return rows;
}

// Keeps one row of the list in the Tab chain. A null row, or one outside the list such as the
// footer's company row, falls back to the first row; in the rail there are no rows and nothing
// happens.
void Sidebar::rove(SidebarRow *current)
{
    const QList<SidebarRow *> rows = listRows();
    if (!rows.contains(current))
        current = rows.isEmpty() ? nullptr : rows.first();
    for (SidebarRow *r : rows)
        r->setFocusPolicy(r == current ? Qt::StrongFocus : Qt::ClickFocus);
}

namespace {

// Where Up, Down, Home or End moves from `at` in a column of `count` entries; -1 for any other key.
qsizetype steppedTo(qsizetype at, qsizetype count, int key)
{
    // With five entries, Up at 0 stays at 0, Down at 4 stays at 4 and End gives 4. The callers
    // pass an index they have found in the list, so `count` is at least 1.
    switch (key) {
    case Qt::Key_Up:
        return std::max<qsizetype>(0, at - 1);
    case Qt::Key_Down:
        return std::min<qsizetype>(count - 1, at + 1);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    default:
        return -1;
    }
}

} // namespace

// Returns true when the key was used up, which includes an arrow at either end that leaves the
// focus where it is. A widget that is no row of the list, or another key, gives false and the
// event goes on to its usual handling.
bool Sidebar::moveInList(QWidget *from, int key)
{
    const QList<SidebarRow *> rows = listRows();
    const qsizetype at = rows.indexOf(qobject_cast<SidebarRow *>(from));
    if (at < 0)
        return false;
    const qsizetype to = steppedTo(at, rows.size(), key);
    if (to < 0)
        return false;
    SidebarRow *target = rows.at(to);
    // The target becomes the Tab stop before it takes the focus, so the FocusIn branch of
    // eventFilter() finds it already set and does not rove a second time.
    rove(target);
    target->setFocus(Qt::OtherFocusReason);
    m_scroll->ensureWidgetVisible(target, 0, 8);
    return true;
}

bool Sidebar::moveInRail(QToolButton *from, int key)
{
    QList<QToolButton *> rail;
    for (QToolButton *b : m_content->findChildren<QToolButton *>()) {
        // Only section buttons carry this property, so the company button at the foot of the rail
        // is not part of the arrow movement.
        if (b->property("sidebarIcon").isValid() && b->isVisible())
            rail << b;
    }
    // The buttons are all direct children of m_content, so their y values compare without mapping.
    std::sort(rail.begin(), rail.end(),
              [](const QToolButton *a, const QToolButton *b) { return a->y() < b->y(); });
    const qsizetype at = rail.indexOf(from);
    if (at < 0)
        return false;
    const qsizetype to = steppedTo(at, rail.size(), key);
    if (to < 0)
        return false;
    rail.at(to)->setFocus(Qt::OtherFocusReason);
    return true;
}

bool Sidebar::eventFilter(QObject *watched, QEvent *event)
{
    // The row the keyboard reaches is never out of sight, and is the list's stop in the Tab chain.
    if (event->type() == QEvent::FocusIn && m_scroll) {
        if (auto *row = qobject_cast<QWidget *>(watched); row && m_scroll->isAncestorOf(row)) {
            m_scroll->ensureWidgetVisible(row, 0, 8);
            // A row focused by a mouse click still has ClickFocus at this point; roving to it lets
            // a later Tab or Shift+Tab start from the row the user is on.
            if (auto *entry = qobject_cast<SidebarRow *>(row);
                entry && entry->focusPolicy() != Qt::StrongFocus)
                rove(entry);
        }
    }
    // Enter opens a rail button as Space does (its menu, for a section with leaves).
    if (event->type() == QEvent::KeyPress) {
        // The keypad flag is masked out in the tests below because Qt sets it for keypad keys,
        // Enter among them, and for the arrow keys on macOS. With Shift, Ctrl or Alt held the key
        // is left to its normal handling.
        auto *key = static_cast<QKeyEvent *>(event);
        // The list is one Tab stop: Up and Down go from entry to entry, Home and End to the first and the
        // last, as in every list.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_scroll && m_scroll->widget()
            && m_scroll->widget()->isAncestorOf(qobject_cast<QWidget *>(watched))
            && moveInList(qobject_cast<QWidget *>(watched), key->key()))
            return true;
        auto *button = qobject_cast<QToolButton *>(watched);
        // The rail is a list too: the arrows, Home and End go from button to button, without wrapping.
        if (button && m_collapsed && button->property("sidebarIcon").isValid()
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && moveInRail(button, key->key()))
            return true;
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A held key acts once: the repeats are swallowed, so they neither open the menu again
            // nor click again.
            if (!key->isAutoRepeat()) {
                if (button->menu())
                    button->showMenu();
                else
                    button->click();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Builds the current form from nothing. The steps depend on their order: remember focus and scroll
// place, swap the content, highlight, activate the layouts, then rove and restore the focus.
void Sidebar::rebuild()
{
    // The focused row and the scroll place survive: keyboard users stay where they were. Only a row that
    // has the focus now: the window's focus, not the sidebar's last focused row, left for the page since.
    QString focused;
    if (QWidget *f = window()->focusWidget(); f && isAncestorOf(f))
        focused = keyOf(f);
    // Read while m_scroll still points to the old area, since the build below replaces that
    // pointer or, for the rail, clears it.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    if (m_content) {
        // Hidden at once so that it takes no room beside the new content, but deleted only from
        // the event loop, when no handler of an old row can still be running. Hiding can move the
        // focus, which is why the focused key was read earlier.
        m_content->hide();
        m_content->deleteLater();
    }
    ++m_builds;
    // The map points to rows of the old content and is filled again by buildExpanded().
    m_groupEnds.clear();
    m_content = new QWidget(this);
    auto *rows = new QVBoxLayout(m_content);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(2);
    if (m_collapsed)
        buildRail(rows);
    else
        buildExpanded(rows);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_content);
    // Sets m_active, which rove() below needs when no row had the focus.
    highlight();
    // The rows need their real positions before rove(), because listRows() sorts them by height.
    layout()->activate();
    if (m_scroll) {
        if (QWidget *list = m_scroll->widget(); list && list->layout())
            list->layout()->activate();
        m_scroll->verticalScrollBar()->setValue(scrolled);
        // The new column's full height is known only once it is laid out: the place is set again then (it
        // was cut to the first range, and the column moved on a rebuild).
        QPointer<QScrollArea> scroll = m_scroll;
        // The guarded pointer matters because another rebuild may have deleted this scroll area
        // before the frame arrives.
        afterNextFrame(this, [scroll, scrolled] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scrolled);
        });
    }
    // The list's Tab stop: the row that had the keyboard, else the open page's entry, else the first.
    rove(row(focused.isEmpty() ? m_active : focused));
    if (!focused.isEmpty()) {
        for (auto *b : m_content->findChildren<QAbstractButton *>()) {
            // The widgets are new, so only the key links the old focused one to its successor. If
            // the entry is gone, for example because its section was closed, nothing is focused
            // here.
            if (keyOf(b) == focused) {
                b->setFocus(Qt::OtherFocusReason);
                if (m_scroll && m_scroll->isAncestorOf(b)) {
                    showRow(b);
                    // Once the new rows are laid out for good, the focused one is in view (with the rows of
                    // the group it opened).
                    QPointer<Sidebar> self = this;
                    QPointer<QAbstractButton> row = b;
                    afterNextFrame(this, [self, row] {
                        if (self && row)
                            self->showRow(row);
                    });
                }
                break;
            }
        }
    }
}

void Sidebar::highlight()
{
    // One entry at a time: of the entries the location belongs to, the most precise one.
    QString best;
    // matchOf() also gives -1 for a path that does not match, and the comparison below is strict,
    // so such a path cannot win and the earlier of two equal scores stays. Without a match
    // m_active ends up empty.
    int bestMatch = -1;
    QStringList paths;
    for (const NavSection &section : sections()) {
        if (section.isLink())
            paths << section.path;
        for (const NavLeaf &leaf : section.allLeaves())
            paths << leaf.path;
    }
    // The company row exists only in the expanded form; the rail's company button has no paths to
    // be lit by.
    if (!m_collapsed)
        paths << QStringLiteral("/company");
    for (const QString &path : paths) {
        const int match = matchOf(m_location, path);
        if (match > bestMatch) {
            bestMatch = match;
            best = path;
        }
    }
    m_active = best;
    // A report opened by its address (or before the catalogue came) shows its group open, once per location.
    if (m_holders.nav && !m_active.isEmpty()) {
        for (const NavSection &section : sections()) {
            for (const NavGroup &group : section.groups) {
                // Should revealing the group change the nav state, the rebuild that follows is
                // queued, so the rows are not replaced while this method is still working through
                // them.
                for (const NavLeaf &leaf : group.leaves) {
                    if (leaf.path == m_active)
                        m_holders.nav->reveal(
                            m_location, {section.title, section.title + QLatin1Char('/') + group.title});
                }
            }
        }
    }
    if (!m_content)
        return;
    for (auto *r : m_content->findChildren<SidebarRow *>()) {
        // Section and group heads lack this property. They keep the look they were built with,
        // which shows open or closed and not the current page.
        if (!r->property(entryProperty).toBool())
            continue;
        const bool on = r->key() == m_active;
        const AppSurface::Kind look = rowSurface(on, r->property("sidebarStrong").toBool());
        // The icon's colour changes together with the look, so an unchanged look means there is
        // nothing to redo and the row is not restyled.
        if (AppSurface::of(r) == look)
            continue;
        AppSurface::set(r, look);
        // Only link sections have an icon stored here. The company row has none, so its avatar is
        // not replaced by a tinted icon.
        if (const QString icon = r->property("sidebarIcon").toString(); !icon.isEmpty())
            r->setLeadingIcon(AppIcons::named(icon, on ? QColor(Qt::white) : AppColors::faint()), 20);
    }
    for (auto *b : m_content->findChildren<QToolButton *>()) {
        const QVariant covered = b->property(pathsProperty);
        if (!covered.isValid())
            continue;
        // A section's button covers the paths of all its leaves, those in groups included, so it
        // is lit while any one of them is the active page. Footer buttons have no paths and were
        // skipped above.
        const bool on = covered.toStringList().contains(m_active);
        AppSurface::set(b, on ? AppSurface::Kind::sidebarRailOn : AppSurface::Kind::sidebarRail);
        b->setIcon(AppIcons::named(b->property("sidebarIcon").toString(),
                                   on ? QColor(Qt::white) : AppColors::faint()));
    }
}

// Lays out a header, the scrolling list and a footer, in that order. Rows are made only for what
// is open, so opening a section goes through the nav holder and a rebuild instead of showing
// hidden rows.
void Sidebar::buildExpanded(QVBoxLayout *rows)
{
    auto *header = new QWidget(m_content);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 8, 8, 8);
    headerRow->setSpacing(8);
    auto *logo = new QLabel(header);
    logo->setPixmap(AppIcons::logo(Qt::white).pixmap(22, 22));
    auto *product = new QLabel(QStringLiteral("Orvane"), header);
    AppText::setRoles(product, {AppText::Role::inverse, AppText::Role::heading});
    headerRow->addWidget(logo);
    headerRow->addWidget(product, 1);
    rows->addWidget(header);

    auto *scroll = new QScrollArea(m_content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    AppSurface::set(scroll, AppSurface::Kind::clearScroll);
    // From here on the look-ups and scrolling use the new area, although the old one may still
    // exist.
    m_scroll = scroll;
    auto *list = new QWidget;
    auto *v = new QVBoxLayout(list);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    const AppUser *user = m_holders.session->state().currentUser();
    // Holds the keys of the open sections and groups. Without a nav holder it is empty, so each
    // section that has leaves or groups stays closed.
    const QSet<QString> open = m_holders.nav ? m_holders.nav->state() : QSet<QString>();
    const auto entryRow = [&](const QString &path, const QString &title, const QString &icon, int indent) {
        auto *row = new SidebarRow(path, {title}, list);
        row->installEventFilter(this);
        row->setProperty(entryProperty, true);
        AppSurface::setIndent(row, indent);
        if (!icon.isEmpty()) {
            row->setProperty("sidebarIcon", iconName(icon));
            row->setLeadingIcon(AppIcons::named(iconName(icon), AppColors::faint()), 20);
        }
        row->setPadding(leftPadding(indent), 8);
        // The path is captured by value, because the section list it comes from is a temporary
        // that is gone long before the click. The same holds for the other click handlers here.
        connect(row, &QPushButton::clicked, this, [this, path] { go(path); });
        v->addWidget(row);
        return row;
    };
    // Adds a group's head and returns whether the group is open, so the caller knows whether to
    // add its leaves. The row's key is the nav key behind "section:", as in
    // "section:Reports/Sales", which keeps it apart from the paths that key the entries.
    const auto headRow = [&](const QString &key, const QString &title, const QString &icon, int indent) {
        const bool isOpen = open.contains(key);
        auto *head = new SidebarRow(QStringLiteral("section:") + key, {title}, list);
        head->installEventFilter(this);
        if (!icon.isEmpty())
            head->setLeadingIcon(
                AppIcons::named(iconName(icon), isOpen ? QColor(Qt::white) : AppColors::faint()), 20);
        head->setTrailingIcon(
            AppIcons::named(isOpen ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                            isOpen ? QColor(Qt::white) : AppColors::faint()));
        AppSurface::set(head, rowSurface(false, isOpen));
        AppSurface::setIndent(head, indent);
        head->setPadding(leftPadding(indent), 8);
        connect(head, &QPushButton::clicked, this, [this, key] {
            if (m_holders.nav)
                m_holders.nav->toggle(key);
        });
        v->addWidget(head);
        return isOpen;
    };
    for (const NavSection &section : sections()) {
        if (section.isLink()) {
            entryRow(section.path, section.title, section.icon, 0);
            continue;
        }
        const bool isOpen = open.contains(section.title);
        auto *head = new SidebarRow(QStringLiteral("section:") + section.title, {section.title}, list);
        head->installEventFilter(this);
        head->setLeadingIcon(
            AppIcons::named(iconName(section.icon), isOpen ? QColor(Qt::white) : AppColors::faint()), 20);
        head->setTrailingIcon(
            AppIcons::named(isOpen ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                            isOpen ? QColor(Qt::white) : AppColors::faint()));
        AppSurface::set(head, rowSurface(false, isOpen));
        AppSurface::setIndent(head, 0);
        head->setPadding(leftPadding(0), 8);
        const QString key = section.title;
        connect(head, &QPushButton::clicked, this, [this, key] {
            if (m_holders.nav)
                m_holders.nav->toggle(key);
        });
        v->addWidget(head);
        // The leaves of a closed section get no rows, so when the active page is among them no row
        // in the list is lit.
        if (!isOpen)
            continue;
        // Follows the last row added below the section's head, for m_groupEnds. With group A open
        // with three leaves and group B closed after it, A's end is its third leaf and the
        // section's end is B's head.
        QWidget *last = nullptr;
        for (const NavLeaf &leaf : section.leaves)
            last = entryRow(leaf.path, leaf.title, QString(), 1);
        for (const NavGroup &group : section.groups) {
            const QString groupKey = section.title + QLatin1Char('/') + group.title;
            const bool groupOpen = headRow(groupKey, group.title, QString(), 1);
            // headRow() returns only the open state, so its row is fetched back from the layout.
            // This works because the head was the last item added; the stretch must therefore come
            // after this loop.
            last = v->itemAt(v->count() - 1)->widget(); // the group's head
            if (!groupOpen)
                continue;
            for (const NavLeaf &leaf : group.leaves)
                last = entryRow(leaf.path, leaf.title, QString(), 2);
            if (last)
                m_groupEnds.insert(QStringLiteral("section:") + groupKey, last);
        }
        // showRow() uses this to bring the whole opened block into view and not just its head. A
        // closed section has no entry in the map.
        if (last)
            m_groupEnds.insert(QStringLiteral("section:") + section.title, last);
    }
    v->addStretch();
    // The list has its layout and rows by now, as QScrollArea expects, and from this call the area
    // owns it.
    scroll->setWidget(list);
    rows->addWidget(scroll, 1);

    // Footer: the company and the user over the whole width of the column, so that neither is cut, and
    // under them, at the end, the lock, switch and log-out buttons.
    const QString firmName = user ? user->firmName : QString();
    auto *footer = new QWidget(m_content);
    auto *footerRows = new QVBoxLayout(footer);
    footerRows->setContentsMargins(0, 4, 0, 0);
    footerRows->setSpacing(0);
    auto *h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addStretch(1);
    const std::optional<QString> roleLabel = user ? knownRoleLabel(user->role) : std::nullopt;
    // The role is added only when knownRoleLabel() gives one; otherwise the name stands alone, and
    // without a user the line is empty.
    const QString who = !user ? QString()
        : roleLabel           ? QString(user->fullName + QStringLiteral(" · ") + *roleLabel)
                              : user->fullName;
    // Keyed by "/company" and marked as an entry, so highlight() treats it like a row of the list,
    // while the strong flag gives it the white look when it is not active.
    auto *company = new SidebarRow(QStringLiteral("/company"), {firmName, who}, footer);
    company->setObjectName(QStringLiteral("companyRow"));
    company->setProperty(entryProperty, true);
    company->setProperty("sidebarStrong", true);
    company->setToolTip(firmName + QLatin1Char('\n') + who);
    company->setAccessibleName(firmName);
    company->setLeadingIcon(avatar(firmName), 28);
    company->setPadding(leftPadding(0), 8);
    AppSurface::setIndent(company, 0);
    connect(company, &QPushButton::clicked, this, [this] { go(footerTarget()); });
    footerRows->addWidget(company);
    footerRows->addLayout(h);
    // Shown only while a PIN is set. A change in the lock holder triggers a rebuild, so the button
    // comes and goes with the PIN.
    if (m_holders.lock && m_holders.lock->state().hasPin) {
        auto *lock = footerButton(QStringLiteral("lockNow"), QStringLiteral("lock"),
                                  QStringLiteral("Lock now"), footer);
        connect(lock, &QToolButton::clicked, this, [this] { m_holders.lock->lockNow(); });
        h->addWidget(lock);
    }
    // The master administrator has no companies to switch between.
    if (!(user && user->master)) {
        auto *switcher = footerButton(QStringLiteral("switchCompany"), QStringLiteral("swap_horiz"),
                                      QStringLiteral("Switch company"), footer);
        connect(switcher, &QToolButton::clicked, this, [this] { go(QStringLiteral("/companies")); });
        h->addWidget(switcher);
    }
    auto *logout =
        footerButton(QStringLiteral("logOut"), QStringLiteral("logout"), QStringLiteral("Log out"), footer);
    // Logging out is only an event sent to the session; the sidebar does not navigate and follows
    // when the session's state changes.
    connect(logout, &QToolButton::clicked, this, [this] { m_holders.session->add(AuthLogoutRequested {}); });
    h->addWidget(logout);
    rows->addWidget(footer);
}

// Builds one button per section, open or not, with leaves and groups moved into menus. The open
// state of the nav holder plays no part in this form.
void Sidebar::buildRail(QVBoxLayout *rows)
{
    // A null scroll area switches off the parts that work on the list: listRows() returns nothing,
    // showRow() does nothing, and setLocation() does not scroll.
    m_scroll = nullptr;
    auto *header = new QLabel(m_content);
    header->setPixmap(AppIcons::logo(Qt::white).pixmap(24, 24));
    header->setAlignment(Qt::AlignCenter);
    rows->addWidget(header);
    const AppUser *user = m_holders.session->state().currentUser();
    for (const NavSection &section : sections()) {
        auto *button = new QToolButton(m_content);
        button->setProperty("sidebarIcon", iconName(section.icon));
        // The same key as the section's head row in the expanded form, so a focused head hands the
        // focus to its button when the column collapses, and gets it back when it expands.
        button->setProperty(keyProperty, QString(QStringLiteral("section:") + section.title));
        button->setIconSize(QSize(22, 22));
        button->setToolTip(section.title);
        button->setAccessibleName(section.title);
        button->setFixedSize(48, 40);
        button->setFocusPolicy(Qt::StrongFocus);
        button->installEventFilter(this);
        QStringList covered;
        if (section.isLink()) {
            covered << section.path;
            const QString path = section.path;
            connect(button, &QToolButton::clicked, this, [this, path] { go(path); });
        } else {
            // A child of the button, so the menu goes with it at the next rebuild.
            auto *menu = new QMenu(button);
            // A disabled first line that serves as the menu's heading. It has no paths, so it is
            // not set bold below.
            QAction *caption = menu->addAction(sidebarShownTitle(section.title));
            caption->setEnabled(false);
            // Each entry knows the locations it stands for (a group's entry those of its leaves), so that the
            // bold one is the entry of the page shown.
            for (const NavLeaf &leaf : section.leaves) {
                QAction *a = menu->addAction(sidebarShownTitle(leaf.title));
                a->setProperty(pathsProperty, QStringList {leaf.path});
                covered << leaf.path;
                const QString path = leaf.path;
                connect(a, &QAction::triggered, this, [this, path] { go(path); });
            }
            QList<QMenu *> menus {menu};
            for (const NavGroup &group : section.groups) {
                QMenu *sub = menu->addMenu(sidebarShownTitle(group.title));
                QStringList inGroup;
                for (const NavLeaf &leaf : group.leaves) {
                    QAction *a = sub->addAction(sidebarShownTitle(leaf.title));
                    a->setProperty(pathsProperty, QStringList {leaf.path});
                    inGroup << leaf.path;
                    const QString path = leaf.path;
                    connect(a, &QAction::triggered, this, [this, path] { go(path); });
                }
                // The submenu's own entry stands for all leaves of its group, so the way to the
                // current page is bold at both levels.
                sub->menuAction()->setProperty(pathsProperty, inGroup);
                covered << inGroup;
                menus << sub;
            }
            button->setMenu(menu);
            // A press opens the menu straight away, which is why a button with a menu has no
            // clicked handler.
            button->setPopupMode(QToolButton::InstantPopup);
            // The bold entry follows the location, which may change while the rail stays.
            for (QMenu *shown : std::as_const(menus)) {
                // The fonts are worked out each time a menu opens, from the m_active of that
                // moment, so setLocation() need not touch the menus.
                connect(shown, &QMenu::aboutToShow, this, [this, shown] {
                    const auto actions = shown->actions();
                    for (QAction *a : actions) {
                        QFont f = a->font();
                        f.setBold(a->property(pathsProperty).toStringList().contains(m_active));
                        a->setFont(f);
                    }
                });
            }
        }
        // Read by highlight() to light the button; a link section covers just its own path.
        button->setProperty(pathsProperty, covered);
        rows->addWidget(button, 0, Qt::AlignHCenter);
    }
    rows->addStretch();
    const QString firmName = user ? user->firmName : QString();
    // Has neither an icon name nor paths as properties, so highlight() leaves its avatar alone.
    // Its event filter still lets Enter press it.
    auto *firm = new QToolButton(m_content);
    firm->setObjectName(QStringLiteral("companyRow"));
    firm->setProperty(keyProperty, QStringLiteral("companyRow"));
    firm->setIcon(avatar(firmName));
    firm->setIconSize(QSize(28, 28));
    firm->setAutoRaise(true);
    firm->setFocusPolicy(Qt::StrongFocus);
    firm->setToolTip(QString(firmName + QStringLiteral(" · ") + (user ? user->fullName : QString())));
    firm->setAccessibleName(firmName);
    firm->installEventFilter(this);
    connect(firm, &QToolButton::clicked, this, [this] { go(footerTarget()); });
    rows->addWidget(firm, 0, Qt::AlignHCenter);
}

} // namespace orvane

#include "moc_sidebar.cpp"
