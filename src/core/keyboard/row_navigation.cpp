/*
 * Moves the focus by long jumps in a list, whether its rows belong to an item view or are separate
 * widgets. Keys and the two record commands both end in `goTo`, at once or a frame after a page
 * action has run. `goTo` asks `itemView` first and falls back to `rows`, which works out the
 * visual rows from widget positions. A jump asked for during loading waits in a `HeldJump`; a
 * single shared pointer holds the current one, so a page should call `waitsForRows` before
 * `holdJump`.
 */
#include "core/keyboard/row_navigation.h"

#include "core/keyboard/focus_markers.h"
#include "core/keyboard/focus_traversal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace orvane {

namespace {

// Starts at the parent, so a list never counts as its own owner. With one list nested in another,
// a widget belongs to the inner one.
RowNavigation *nearestRowNavigation(const QWidget *widget)
{
    for (auto *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<RowNavigation *>(w))
            return nav;
    }
    return nullptr;
}

// May return an area that lies outside the list, such as the page's own; `goTo` checks for that
// before it scrolls to an end.
QAbstractScrollArea *scrollAreaAround(const QWidget *widget)
{
    for (auto *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return area;
    }
    return nullptr;
}

// The loading placeholders shown under `root`.
QList<QWidget *> loadingUnder(QWidget *root)
{
    QList<QWidget *> out;
    for (auto *w : root->findChildren<QWidget *>()) {
        if (isLoadingRows(w) && w->isVisible())
            out << w;
    }
    return out;
}

// The shown lists under `root` that show rows, the one holding the focus first.
QList<RowNavigation *> listsWithRows(QWidget *root)
{
    QList<RowNavigation *> out;
    for (auto *nav : root->findChildren<RowNavigation *>()) {
        if (nav->isVisible() && nav->hasRows())
            out << nav;
    }
    const QWidget *focus = QApplication::focusWidget();
    std::stable_partition(out.begin(), out.end(),
                          [focus](RowNavigation *nav) { return focus && nav->isAncestorOf(focus); });
    return out;
}

// A first- or last-row jump waiting for a list under its page to show rows: it looks again each time a
// loading placeholder there goes, once what replaced it is laid out and has placed the focus.
class HeldJump : public QObject
{
public:
    // Being a child of `root`, the jump dies with it, which keeps the plain `m_root` pointer
    // valid. Nothing is looked at here: a placeholder must be showing already, since its going is
    // what starts the first look.
    HeldJump(QWidget *root, bool first)
        : QObject(root)
        , m_root(root)
        , m_first(first)
    {
        watch();
    }

    // Clears itself when the jump deletes itself, so `holdJump` can delete through it at any time.
    static inline QPointer<HeldJump> s_current;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            lookAgain();
        return QObject::eventFilter(watched, event);
    }

private:
    void watch()
    {
        // A placeholder can go by being hidden or by being deleted, so both are watched. This runs
        // again for placeholders already watched: Qt keeps one entry per filter object, and the
        // unique connection prevents a second call.
        for (auto *placeholder : loadingUnder(m_root)) {
            placeholder->installEventFilter(this);
            connect(placeholder, &QObject::destroyed, this, &HeldJump::lookAgain, Qt::UniqueConnection);
        }
    }

    void lookAgain()
    {
        // Several placeholders going in the same frame lead to one look, not one each.
        if (m_looking)
            return;
        m_looking = true;
        afterNextFrame(this, [this] {
            m_looking = false;
            // Typing in a box meanwhile is the user's later word: the jump would take the keyboard from it.
            if (QWidget *focus = QApplication::focusWidget(); focus && isTypingTarget(focus)) {
                deleteLater();
                return;
            }
            if (const auto lists = listsWithRows(m_root); !lists.isEmpty()) {
                // `deleteLater` takes effect only back in the event loop, so `m_first` can still
                // be read for the jump.
                QPointer<RowNavigation> target = lists.first();
                deleteLater();
                target->jump(m_first);
                return;
            }
            if (!loadingUnder(m_root).isEmpty()) {
                // Another placeholder is still showing, perhaps a new one: watch it and start the
                // frame count afresh.
                m_frames = 0;
                watch();
            } else if (++m_frames < kFramesToShow) {
                lookAgain(); // what came in the placeholder's place may show a frame later
            } else {
                deleteLater(); // loaded without rows: nothing to go to
            }
        });
    }

    QWidget *m_root;
    bool m_first;
    bool m_looking = false;
    int m_frames = 0; // frames looked at since the last placeholder went
    static constexpr int kFramesToShow = 3;
};

// Counts `widget` itself as a possible row and stops before `stop`, so a row that encloses the
// whole list does not count.
bool insideListRow(const QWidget *widget, const QWidget *stop)
{
    for (auto *w = widget; w && w != stop; w = w->parentWidget()) {
        if (isListRow(w))
            return true;
    }
    return false;
}

} // namespace

RowNavigation::RowNavigation(QWidget *child, QWidget *parent)
    : KeyboardScope(QStringLiteral("List"), {}, child, parent)
{
    setObjectName(QStringLiteral("RowNavigation"));
    setFocusPolicy(Qt::NoFocus);
    setHandler(AppCommand::firstRecord, [this] { jump(true); });
    setHandler(AppCommand::lastRecord, [this] { jump(false); });
    // An empty list has no first or last record to go to: the keys pass on and are not offered.
    setAvailableWhen({AppCommand::firstRecord, AppCommand::lastRecord},
                     [this] { return m_onFirstPage || m_onLastPage || hasRows(); });
}

bool RowNavigation::hasRows() const
{
    // Counts under the root index, so in a tree only the top-level rows shown count, not their
    // children.
    if (auto *view = itemView())
        return view->model()->rowCount(view->rootIndex()) > 0;
    return !rows().isEmpty();
}

// Returns false for keys it leaves to others. Boxes being typed in keep Home and End for their
// cursor, and Page Down or Page Up without an action can still scroll. Home and End are taken even
// when there are no rows.
bool RowNavigation::handleKey(QKeyEvent *event, QWidget *focus)
{
    if (event->type() != QEvent::KeyPress || !focus || !isAncestorOf(focus) || isTypingTarget(focus))
        return false;
    // Keys from the number pad carry this modifier and count as plain ones; Ctrl+Home or Shift+End
    // is passed on.
    const auto held = event->modifiers() & ~Qt::KeypadModifier;
    if (held != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Home:
        goTo(true);
        return true;
    case Qt::Key_End:
        goTo(false);
        return true;
    case Qt::Key_PageDown:
        if (!m_onNextPage)
            return false;
        turn(m_onNextPage, true);
        return true;
    case Qt::Key_PageUp:
        if (!m_onPreviousPage)
            return false;
        turn(m_onPreviousPage, true);
        return true;
    default:
        return false;
    }
}

void RowNavigation::jump(bool first)
{
    turn(first ? m_onFirstPage : m_onLastPage, first);
}

// Without an action the current page is the only one to go to, so the row is focused at once.
void RowNavigation::turn(const PageAction &pageAction, bool first)
{
    if (!pageAction) {
        goTo(first);
        return;
    }
    pageAction();
    QPointer<RowNavigation> guard(this);
    // Rows gathered right after the action could still be those of the old page. The list may be
    // hidden or gone by the next frame, hence the guard.
    afterNextFrame(this, [guard, first] {
        if (guard && guard->isVisible())
            guard->goTo(first);
    });
}

// One list with rows is enough to answer false, even while another loads: the jump then has
// somewhere to go.
bool RowNavigation::waitsForRows(QWidget *root)
{
    return root && !loadingUnder(root).isEmpty() && listsWithRows(root).isEmpty();
}

void RowNavigation::holdJump(QWidget *root, bool first)
{
    delete HeldJump::s_current.data();
    HeldJump::s_current = new HeldJump(root, first);
}

// Prefers the view that holds the focus. Otherwise takes the first shown view with a model that
// belongs to this list and not to a list nested in it. A view found by walking up from a focus
// elsewhere fails the ancestor check.
QAbstractItemView *RowNavigation::itemView() const
{
    for (auto *w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && isAncestorOf(view))
            return view;
    }
    const auto views = findChildren<QAbstractItemView *>();
    for (auto *view : views) {
        if (view->isVisible() && view->model() && nearestRowNavigation(view) == this)
            return view;
    }
    return nullptr;
}

void RowNavigation::goTo(bool first)
{
    if (auto *view = itemView()) {
        auto *model = view->model();
        const auto root = view->rootIndex();
        const int count = model->rowCount(root);
        if (count == 0)
            return;
        // Keeps the user's column: with 40 rows and the current cell at row 5, column 2, End goes
        // to row 39, column 2.
        const int column = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
        const auto index = model->index(first ? 0 : count - 1, column, root);
        view->setCurrentIndex(index);
        view->scrollTo(index);
        view->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto points = rows();
    if (points.isEmpty())
        return;
    auto *area = scrollAreaAround(points.first());
    // Only an area inside this list is scrolled to its end; doing that to the page around it could
    // scroll past the list. The rows are gathered again a frame later, as they stand after the
    // scroll.
    if (area && nearestRowNavigation(area) == this && isAncestorOf(area)) {
        auto *bar = area->verticalScrollBar();
        bar->setValue(first ? bar->minimum() : bar->maximum());
        QPointer<RowNavigation> guard(this);
        afterNextFrame(this, [guard, first] {
            if (guard && guard->isVisible())
                guard->focusRow(first);
        });
        return;
    }
    focusRow(first);
}

void RowNavigation::focusRow(bool first)
{
    const auto points = rows();
    if (points.isEmpty())
        return;
    auto *target = first ? points.first() : points.last();
    target->setFocus(Qt::OtherFocusReason);
    // Here an area around the list is welcome too, since this scrolls just enough to show the row.
    if (auto *area = qobject_cast<QScrollArea *>(scrollAreaAround(target)))
        area->ensureWidgetVisible(target);
}

// Points given through `setRowPoints` keep their order and lose only null, hidden or flat ones.
// Otherwise the focusable widgets are filtered, sorted by top edge and reduced to one per visual
// row.
QList<QWidget *> RowNavigation::rows() const
{
    QList<QWidget *> points;
    if (m_rowPoints) {
        for (auto *w : m_rowPoints()) {
            if (w && w->isVisible() && w->height() > 0)
                points << w;
        }
        return points;
    }
    for (auto *w : tabSequence(window())) {
        if (isAncestorOf(w) && !isTypingTarget(w) && w->height() > 0)
            points << w;
    }
    // Once any point lies in a marked row, those outside marked rows (a header's buttons, say) are
    // dropped. A list without marked rows keeps them all.
    if (std::any_of(points.begin(), points.end(), [this](QWidget *w) { return insideListRow(w, this); }))
        points.removeIf([this](QWidget *w) { return !insideListRow(w, this); });
    std::stable_sort(points.begin(), points.end(), [this](QWidget *a, QWidget *b) {
        return rectIn(a, this).top() < rectIn(b, this).top();
    });
    QList<QWidget *> out;
    // The lowest int is never used in the sum below, which would overflow: `out` is empty for the
    // first point, and that is tested first.
    int runningBottom = std::numeric_limits<int>::min();
    for (auto *w : points) {
        const auto rect = rectIn(w, this);
        // A point starts a new row when its top reaches the bottom of the row's first point, with
        // one pixel of overlap allowed. Take A (left 200, top 0, height 30), B (left 10, top 4)
        // and C (left 10, top 40): B is above 29 and further left, so it replaces A; C starts a
        // row. The result is B, C.
        if (out.isEmpty() || rect.top() >= runningBottom - 1) {
            out << w;
            runningBottom = rect.top() + rect.height();
        } else if (rect.left() < rectIn(out.last(), this).left()) {
            out.last() = w;
        }
    }
    return out;
}

} // namespace orvane

#include "moc_row_navigation.cpp"
