#include "core/keyboard/focus_keeper.h"

#include "core/keyboard/focus_traversal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace orvane {

namespace {

const char *const kHome = "orvaneFocusHome";
const char *const kBound = "orvaneFocusBound";
// On an item view: the item role whose value on column 0 names a row's record across reloads.
const char *const kRowKeyRole = "orvaneRowKeyRole";
const char *const kRecord = "orvaneFocusRecord";
// On a cell widget: the record key and column of the cell it was put in, as last seen.
const char *const kCellKey = "orvaneCellKey";
const char *const kCellColumn = "orvaneCellColumn";

bool takesFocus(const QWidget *w)
{
    return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus && !w->focusProxy();
}

// The records of the parts between `w` and `stop` (a detail card's record).
QStringList recordsOf(const QWidget *w, const QWidget *stop)
{
    QStringList records;
    for (; w && w != stop; w = w->parentWidget()) {
        if (const QVariant record = w->property(kRecord); record.isValid())
            records << record.toString();
    }
    return records;
}

QString labelOf(const QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    return {};
}

// The item view `w` is a cell widget of (or lies in one), its cell's record key and column.
struct Cell
{
    QAbstractItemView *view = nullptr;
    QVariant key;
    int column = -1;
};

// The index `cell` is the widget of in `view`, looked up through the view's own record of its cell widgets
// (a cell widget's place is not a sure guide: one not laid out yet sits at the viewport's corner).
QModelIndex indexOfCell(const QAbstractItemView *view, const QWidget *cell)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            if (view->indexWidget(index) == cell)
                return index;
        }
    }
    return {};
}

Cell cellOf(QWidget *w, const QWidget *stop)
{
    for (QWidget *child = w; child && child != stop; child = child->parentWidget()) {
        QWidget *parent = child->parentWidget();
        auto *view = parent ? qobject_cast<QAbstractItemView *>(parent->parentWidget()) : nullptr;
        if (!view || view->viewport() != parent || !view->model())
            continue;
        const QVariant role = view->property(kRowKeyRole);
        if (!role.isValid())
            return {};
        if (const QModelIndex index = indexOfCell(view, child); index.isValid()) {
            const QVariant key = view->model()->index(index.row(), 0, index.parent()).data(role.toInt());
            // Kept on the widget too: once the view has put another widget in its place, it no longer knows
            // this one.
            child->setProperty(kCellKey, key);
            child->setProperty(kCellColumn, index.column());
            return key.isValid() ? Cell {view, key, index.column()} : Cell {};
        }
        const QVariant key = child->property(kCellKey);
        return key.isValid() ? Cell {view, key, child->property(kCellColumn).toInt()} : Cell {};
    }
    return {};
}

QList<QWidget *> inReadingOrder(QList<QWidget *> widgets, const QWidget *reference)
{
    sortInReadingOrder(widgets, reference);
    return widgets;
}

} // namespace

FocusKeeper::FocusKeeper(QObject *parent)
    : QObject(parent)
{ }

FocusKeeper::~FocusKeeper()
{
    uninstall();
}

void FocusKeeper::install()
{
    if (m_installed || !qApp)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void FocusKeeper::uninstall()
{
    if (!m_installed || !qApp)
        return;
    qApp->removeEventFilter(this);
    m_installed = false;
    m_lost.reset();
}

void FocusKeeper::markHome(QWidget *widget)
{
    widget->setProperty(kHome, true);
}

void FocusKeeper::markBound(QWidget *widget)
{
    widget->setProperty(kBound, true);
}

void FocusKeeper::markRecord(QWidget *widget, const QString &id)
{
    widget->setProperty(kRecord, id);
}

void FocusKeeper::setRowKeyRole(QAbstractItemView *view, int role)
{
    view->setProperty(kRowKeyRole, role);
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::Hide:
        if (!widget->isWindow())
            onHide(widget);
        break;
    case QEvent::DeferredDelete:
        // Deleted while still shown (an item view drops a replaced cell widget so): its focus would go
        // with it, leaving the window with none.
        if (!widget->isWindow() && widget->isVisible())
            onHide(widget);
        break;
    case QEvent::Show:
        if (m_lost && m_lost->anchor && m_lost->anchor->isAncestorOf(widget))
            scheduleRestore();
        break;
    case QEvent::FocusIn:
        // A cell widget of a table notes its record while the table still knows it.
        cellOf(widget, nullptr);
        // Moved by the user or by the screen: where they put it stands.
        if (m_lost && !m_moving && widget != m_lost->parked
            && (!m_lost->anchor || widget->window() == m_lost->anchor->window()))
            m_lost.reset();
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        // Once the user acts on where the focus fell back to, a late rebuild no longer moves it.
        if (m_lost && m_lost->fellBack)
            m_lost.reset();
        break;
    default:
        break;
    }
    return false;
}

void FocusKeeper::onHide(QWidget *hidden)
{
    QWidget *window = hidden->window();
    QWidget *focus = window->focusWidget();
    if (!focus || (focus != hidden && !hidden->isAncestorOf(focus)))
        return;
    QWidget *anchor = hidden->parentWidget();
    if (!anchor || !anchor->isVisible())
        return;
    if (m_lost && focus == m_lost->parked && m_lost->anchor) {
        // The part the focus was parked on goes too: park further out, looking for the same widget still.
        m_lost->anchor = anchor;
        m_lost->fellBack = false;
    } else {
        Lost lost;
        lost.anchor = anchor;
        lost.records = recordsOf(focus, anchor);
        for (QWidget *w = focus; w && w != anchor; w = w->parentWidget())
            lost.path << Step {w->metaObject()->className(), w->objectName(), labelOf(w)};
        const Cell cell = cellOf(focus, anchor);
        lost.rowKey = cell.key;
        lost.column = cell.column;
        QList<QWidget *> same;
        for (QWidget *w : anchor->findChildren<QWidget *>()) {
            if (w == focus
                || (w->isVisible()
                    && lost.path.first() == Step {w->metaObject()->className(), w->objectName(), labelOf(w)}))
                same << w;
        }
        lost.ordinal = int(inReadingOrder(same, anchor).indexOf(focus));
        m_lost = std::move(lost);
    }
    // Parked before the toolkit hands the focus to the next stop of the window.
    moveFocus(anchor);
    scheduleRestore();
}

void FocusKeeper::scheduleRestore()
{
    if (m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        m_queued = false;
        restore();
    });
}

void FocusKeeper::restore()
{
    if (!m_lost)
        return;
    if (!m_lost->anchor || !m_lost->anchor->isVisible()) {
        m_lost.reset();
        return;
    }
    QWidget *now = m_lost->anchor->window()->focusWidget();
    if (now && now != m_lost->parked) {
        m_lost.reset();
        return;
    }
    if (QWidget *to = match()) {
        moveFocus(to);
        m_lost.reset();
        return;
    }
    if (!m_lost->fellBack) {
        if (QWidget *to = fallback()) {
            moveFocus(to);
            m_lost->fellBack = true;
        }
    }
}

QWidget *FocusKeeper::match() const
{
    const Lost &lost = *m_lost;
    QList<QWidget *> candidates;
    for (QWidget *w : lost.anchor->findChildren<QWidget *>()) {
        if (takesFocus(w))
            candidates << w;
    }
    // A cell of a table: the same record's cell of the same column, its control like the lost one first.
    if (lost.rowKey.isValid()) {
        QWidget *inCell = nullptr;
        for (QWidget *w : inReadingOrder(candidates, lost.anchor)) {
            const Cell cell = cellOf(w, lost.anchor);
            if (cell.key != lost.rowKey || cell.column != lost.column)
                continue;
            if (Step {w->metaObject()->className(), w->objectName(), labelOf(w)} == lost.path.first())
                return w;
            if (!inCell)
                inCell = w;
        }
        return inCell;
    }
    // The same widget: its type, name and label, under parents most like the lost one's.
    QList<QWidget *> best;
    int bestScore = -1;
    for (QWidget *w : candidates) {
        if (Step {w->metaObject()->className(), w->objectName(), labelOf(w)} != lost.path.first()
            || recordsOf(w, lost.anchor) != lost.records)
            continue;
        int score = 0;
        QWidget *parent = w->parentWidget();
        for (int k = 1; k < lost.path.size() && parent && parent != lost.anchor; ++k) {
            if (Step {parent->metaObject()->className(), parent->objectName(), labelOf(parent)}
                != lost.path.at(k))
                break;
            ++score;
            parent = parent->parentWidget();
        }
        if (score > bestScore) {
            bestScore = score;
            best.clear();
        }
        if (score == bestScore)
            best << w;
    }
    if (best.isEmpty())
        return nullptr;
    // Widgets named by their record are one each; like ones (a row's button) keep their place.
    best = inReadingOrder(best, lost.anchor);
    return best.at(std::clamp(lost.ordinal, 0, int(best.size()) - 1));
}

QWidget *FocusKeeper::fallback() const
{
    // The list nearest around the anchor, never past the page; else the nearest part's first stop.
    QList<QWidget *> parts;
    for (QWidget *part = m_lost->anchor; part; part = part->parentWidget()) {
        parts << part;
        if (part->isWindow() || part->property(kBound).toBool())
            break;
    }
    // A list inside a part that shows another record (the next loan's transactions, where the deleted
    // one's were) is that record's: not where the lost focus belongs.
    const auto ofAnotherRecord = [this](const QWidget *home, const QWidget *part) {
        const QStringList records = recordsOf(home, part);
        return std::any_of(records.cbegin(), records.cend(),
                           [this](const QString &record) { return !m_lost->records.contains(record); });
    };
    for (QWidget *part : parts) {
        QList<QWidget *> homes;
        for (QWidget *w : part->findChildren<QWidget *>()) {
            if (w->property(kHome).toBool() && w->isVisible() && !ofAnotherRecord(w, part))
                homes << w;
        }
        for (QWidget *home : inReadingOrder(homes, part)) {
            if (QWidget *stop = firstTabStopIn(home))
                return stop;
            if (takesFocus(home))
                return home;
        }
    }
    for (QWidget *part : parts) {
        if (QWidget *stop = firstTabStopIn(part))
            return stop;
    }
    return nullptr;
}

void FocusKeeper::moveFocus(QWidget *to)
{
    m_moving = true;
    to->setFocus(Qt::OtherFocusReason);
    m_moving = false;
    // Where it went: a scroll area's viewport hands it on to the area.
    m_lost->parked = to->window()->focusWidget() ? to->window()->focusWidget() : to;
}

} // namespace orvane
