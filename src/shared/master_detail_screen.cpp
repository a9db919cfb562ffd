/*
 * Switches a screen between a loading view, a failure with retry and the content a derived screen
 * builds, and arranges list and detail in that content by the window's width. `setUp` comes first,
 * since it makes the switcher that `showContent` shows pages through. A render asks `showContent`
 * for the content, fills it, then has `placeDetail` show or hide the parts that the builder
 * methods recorded in members. Those members are valid only while that content stands, so they are
 * cleared with it. A resize across the wide limit drops the content and renders again.
 */
#include "shared/master_detail_screen.h"

#include "core/keyboard/focus_traversal.h"
#include "core/keyboard/keyboard_scope.h"
#include "core/state/holder_base.h"
#include "shared/design/app_text.h"
#include "shared/error_retry.h"
#include "shared/is_wide.h"
#include "shared/loading_view.h"
#include "shared/refresh_scope.h"
#include "shared/reload_and_wait.h"
#include "shared/state_switcher.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

MasterDetailScreen::MasterDetailScreen(QWidget *parent)
    : QWidget(parent)
{ }

MasterDetailScreen::~MasterDetailScreen() = default;

// Call it once, before the first render: it installs the widget's layout and creates the switcher.
// With an empty scope name the collected keys are not used. Otherwise the scope wraps the switcher
// rather than one page, so the keys outlast a change of content.
void MasterDetailScreen::setUp(Setup setup)
{
    m_setup = std::move(setup);
    m_switcher = new StateSwitcher(this);
    KeyboardScope::Handlers keys = m_setup.keys;
    keys.insert(AppCommand::newRecord, [add = m_setup.addRecord] {
        if (add)
            add();
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_setup.scopeName.isEmpty())
        layout->addWidget(m_switcher);
    else
        layout->addWidget(new KeyboardScope(m_setup.scopeName, std::move(keys), m_switcher, this));
}

// Compares with the revision seen last, which starts at 0: revisions 0, 1, 1, 2 give false, true,
// false, true. Asking uses the news up, so ask once per state.
bool MasterDetailScreen::takeNewError(int errorRev)
{
    const bool fresh = errorRev != m_lastErrorRev;
    m_lastErrorRev = errorRev;
    return fresh;
}

bool MasterDetailScreen::showContent(LoadStatus status, bool held, const std::optional<QString> &error)
{
    // Only `m_content` is a guarded pointer; the others would dangle once the old page is deleted.
    // The parts go too, because their slots hold plain widget pointers.
    const auto forget = [this] {
        m_content = nullptr;
        m_backBar = nullptr;
        m_backTitle = nullptr;
        m_listCard = nullptr;
        m_detailColumn = nullptr;
        m_parts.reset();
    };
    // These two states drop the content even when `held` is true; only a failure looks at `held`,
    // and with records held it falls through to the content.
    if (status == LoadStatus::initial || status == LoadStatus::loading) {
        forget();
        // Repeated loading states keep the view already shown instead of starting a new one.
        if (m_switcher->key() != u"loading"_s)
            m_switcher->show(u"loading"_s, new LoadingView);
        return false;
    }
    if (status == LoadStatus::failure && !held) {
        forget();
        m_switcher->show(u"failure"_s,
                         new ErrorRetry(error.value_or(u"Could not load"_s), [reload = m_setup.reload] {
                             if (reload)
                                 reload();
                         }));
        return false;
    }
    if (!m_content) {
        // Noted together with the build, because `listCard` fixes its width for the arrangement of
        // that moment; `resizeEvent` compares against it.
        m_builtWide = isWide(this);
        m_content = buildContent();
        m_switcher->show(u"content"_s, m_content);
    }
    return true;
}

void MasterDetailScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_content || !m_renderAgain || isWide(this) == m_builtWide || m_rebuildQueued)
        return;
    // The list beside the detail, or the list alone at the window's width: built again, after the resize,
    // as a window of this width opens it.
    m_rebuildQueued = true;
    // Many resize events may come before the timer fires, but the flag lets one rebuild wait at a
    // time. The width is tested again inside, since a window that went narrow and came back needs
    // none. With `this` as context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        if (!m_content || isWide(this) == m_builtWide)
            return;
        // Read before the render, which swaps the page and so moves the focus.
        const bool hadFocus = m_content->isAncestorOf(QApplication::focusWidget());
        // A null content is what makes `showContent` build a new one during the render below.
        m_content = nullptr;
        m_backBar = nullptr;
        m_backTitle = nullptr;
        m_listCard = nullptr;
        m_detailColumn = nullptr;
        renderAgain();
        // The keyboard stays on the page: on its first stop when what held it has gone.
        if (hadFocus && m_content && !m_content->isAncestorOf(QApplication::focusWidget())) {
            if (QWidget *first = firstTabStopIn(m_content))
                first->setFocus(Qt::OtherFocusReason);
        }
    });
}

// Needs the bar, card and column already made by `backBar`, `listCard` and `detailColumn`. Wide
// shows list and detail without the bar; narrow shows one of them. With `any` false a narrow
// window falls back to the list, even after an account was opened.
void MasterDetailScreen::placeDetail(bool any, const std::optional<QString> &chosenName)
{
    const bool wide = isWide(this);
    const bool narrowDetail = m_narrowDetail && !wide && any;
    m_backBar->setVisible(narrowDetail);
    m_backTitle->setText(chosenName.value_or(m_openedName));
    m_listCard->setVisible(wide || !narrowDetail);
    m_detailColumn->setVisible(wide || narrowDetail);
}

// A wide window leaves the flag alone, so a detail opened while narrow is still the one shown
// after widening and narrowing again.
void MasterDetailScreen::noteOpened(const QString &name)
{
    if (!isWide(this)) {
        m_narrowDetail = true;
        m_openedName = name;
    }
}

void MasterDetailScreen::renderAgain()
{
    if (m_renderAgain)
        m_renderAgain();
}

// Only the flag changes here; the list reappears when the render reaches `placeDetail`.
void MasterDetailScreen::closeNarrowDetail()
{
    m_narrowDetail = false;
    renderAgain();
}

QWidget *MasterDetailScreen::backBar(QWidget *page)
{
    m_backBar = new QWidget(page);
    auto *backLine = new QHBoxLayout(m_backBar);
    backLine->setContentsMargins(0, 0, 0, 0);
    auto *back = new QToolButton(m_backBar);
    back->setArrowType(Qt::LeftArrow);
    back->setToolTip(u"Back"_s);
    back->setAccessibleName(u"Back"_s);
    connect(back, &QToolButton::clicked, this, [this] { closeNarrowDetail(); });
    backLine->addWidget(back);
    m_backTitle = new QLabel(m_backBar);
    AppText::setRole(m_backTitle, AppText::Role::heading);
    backLine->addWidget(m_backTitle, 1);
    m_backBar->hide();
    return m_backBar;
}

QFrame *MasterDetailScreen::listCard(QWidget *parent)
{
    QFrame *listCard = card(parent);
    m_listCard = listCard;
    if (isWide(this))
        listCard->setFixedWidth(320);
    return listCard;
}

QScrollArea *MasterDetailScreen::detailColumn(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to what the detail holds, never to the frame around it, which shows no focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_detailColumn = scroll;
    return scroll;
}

QVBoxLayout *MasterDetailScreen::detailPane(QBoxLayout *master, ContentParts &parts)
{
    QScrollArea *scroll = detailColumn(master->parentWidget());
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The detail has a layout of its own, so a replaced detail, appended at the end of it, still
    // stands above whatever the caller adds to the returned column.
    auto *holder = new QVBoxLayout;
    column->addLayout(holder);
    parts.detail = Slot(holder);
    scroll->setWidget(page);
    master->addWidget(scroll, 1);
    return column;
}

void MasterDetailScreen::attachRefresh(QWidget *page)
{
    RefreshScope::attach(
        page, [weak = m_setup.holder, reload = m_setup.reload] { return reloadIfAlive(weak, reload); });
}

QFrame *MasterDetailScreen::card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("card", true);
    return frame;
}

// The returned line belongs to no layout yet; the caller adds it to the card's. The title's
// stretch pushes later buttons to the right edge.
QBoxLayout *MasterDetailScreen::cardTitle(QWidget *card, const QString &name)
{
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(name, card);
    AppText::setRole(title, AppText::Role::heading);
    top->addWidget(title, 1);
    return top;
}

QToolButton *MasterDetailScreen::toolButton(QBoxLayout *line, QWidget *parent, QStyle::StandardPixmap icon,
                                            const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setIcon(style()->standardIcon(icon));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setObjectName(name);
    line->addWidget(button);
    return button;
}

void MasterDetailScreen::replaceList(QWidget *body, const QString &prefix,
                                     const std::optional<QString> &chosen)
{
    Slot &slot = m_parts->list;
    // Must be read before the replacement, as hiding the old body takes the focus from its row.
    const bool hadFocus = slot.widget() && slot.widget()->isAncestorOf(focusWidget());
    slot.replace(body);
    if (hadFocus && chosen) {
        if (auto *row = body->findChild<QPushButton *>(QString(prefix + *chosen)))
            row->setFocus();
    }
}

QWidget *MasterDetailScreen::detail() const
{
    return m_parts ? m_parts->detail.widget() : nullptr;
}

QList<QPushButton *> MasterDetailScreen::listRows(const QString &prefix) const
{
    QList<QPushButton *> rows;
    QWidget *list = m_parts ? m_parts->list.widget() : nullptr;
    if (!list)
        return rows;
    for (QPushButton *button : list->findChildren<QPushButton *>()) {
        // `isHidden` tells of the row's own state, not its parent's, so rows still count while a
        // narrow detail hides the list card.
        if (button->objectName().startsWith(prefix) && !button->isHidden())
            rows << button;
    }
    // `findChildren` follows the object tree, not the screen, hence the sort by height; rows at
    // equal height keep their found order.
    std::stable_sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    return rows;
}

// Links neighbours pairwise: for a, null, b it sets b after a, because `before` stays on a across
// the gap.
void MasterDetailScreen::chainTabs(const QList<QWidget *> &chain)
{
    QWidget *before = nullptr;
    for (QWidget *next : chain) {
        if (!next)
            continue;
        if (before)
            QWidget::setTabOrder(before, next);
        before = next;
    }
}

MasterDetailScreen::Slot::Slot(QBoxLayout *layout, int stretch, int index)
    : m_layout(layout)
    , m_stretch(stretch)
    , m_index(index)
{ }

// Pass a new widget or null: the held one is deleted even if handed in again. A slot needs its
// layout before it takes a widget.
void MasterDetailScreen::Slot::replace(QWidget *widget)
{
    if (m_widget) {
        m_widget->hide();
        // Deletion waits for the event loop, since the replacement may be running from a click on
        // a button inside the old widget.
        m_widget->deleteLater();
    }
    m_widget = widget;
    if (!widget)
        return;
    m_layout->insertWidget(m_index, widget, m_stretch);
    widget->show(); // shown with its card, also when the card is hidden now (a narrow detail)
}

} // namespace orvane

#include "moc_master_detail_screen.cpp"
