#include "shared/wheel_guard.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>

namespace orvane {

namespace {

constexpr char gridCellProperty[] = "orvaneGridCell";

bool isGridCell(const QComboBox *combo)
{
    return combo->property(gridCellProperty).toBool();
}

// Up, Down, Home and End, plain or with Ctrl: in a grid they move between rows, never through the choices.
// Alt+Up and Alt+Down stay the box's, to open and close its list.
bool movesInGrid(const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// The value-holding control the wheel is over, when it has no focus (its inner editor counts as it), or a
// drop-down in a grid's row, focused or not: there the wheel scrolls the rows, as over any other cell.
QWidget *guardedValueControl(QObject *watched)
{
    for (auto *w = qobject_cast<QWidget *>(watched); w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || w->property("orvaneValueControl").toBool()) {
            if (auto *combo = qobject_cast<QComboBox *>(w); combo && isGridCell(combo))
                return w;
            QWidget *focus = QApplication::focusWidget();
            const bool focused = focus && (focus == w || w->isAncestorOf(focus));
            return focused ? nullptr : w;
        }
    }
    return nullptr;
}

// A real wheel (one from the window system) first gives the focus to the widget under the pointer when its
// policy takes the wheel, as drop-downs and spin boxes do by default, and only then reaches any event filter:
// the guard would find the box focused. Clicks and Tab still give such a widget the focus.
void refuseWheelFocus(QWidget *widget)
{
    if (widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

// Page Up and Page Down, with or without Ctrl, would move a closed drop-down's choice out of sight (its list
// is not shown); Ctrl with them is the window's to turn its tabs. On such a box they pass on, ignored, to the
// boxes around it and the window, and so do Ctrl+Home and Ctrl+End, the window's jumps to the first and last
// record, which the box would take as Home and End (its first or last entry). A typed character would pick
// the next entry starting with it just as unseen (a stray "g" on a tax rate of 12% makes it 18%): on a closed
// drop-down that has no text box of its own it does nothing. A drop-down in a row of a grid passes Up, Down,
// Home and End on as well: there the user means them to move between rows, and a rate stepped on the way
// would change a line's figures unseen. Space, F4 and Alt+Down still open the list, where typing finds an
// entry. Watching the box itself, this runs after every application-wide filter, which so see the key as they
// would any other; the open list has its own keys.
class ClosedDropDownKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo || (combo->view() && combo->view()->isVisible()))
            return false;
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        const int key = keyEvent->key();
        const bool recordJump = (key == Qt::Key_Home || key == Qt::Key_End)
            && (keyEvent->modifiers() & Qt::ControlModifier) && !combo->isEditable();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || recordJump
            || (isGridCell(combo) && movesInGrid(*keyEvent))) {
            event->ignore();
            return true;
        }
        const QString text = keyEvent->text();
        if (event->type() == QEvent::KeyPress && !combo->isEditable() && key != Qt::Key_Space
            && !text.isEmpty() && text.at(0).isPrint()) {
            event->accept(); // taken, so that no list or table around the box searches with it either
            return true;
        }
        return false;
    }
};

void passPageKeysOn(QWidget *widget, QObject *filter)
{
    if (qobject_cast<QComboBox *>(widget)) {
        widget->removeEventFilter(filter); // once, however often it is polished
        widget->installEventFilter(filter);
    }
}

} // namespace

void WheelGuard::markGridCell(QComboBox *box)
{
    box->setProperty(gridCellProperty, true);
}

void WheelGuard::install()
{
    static QPointer<WheelGuard> guard;
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    guard->m_pageKeys = new ClosedDropDownKeys(guard);
    qApp->installEventFilter(guard);
    for (QWidget *widget : QApplication::allWidgets()) {
        refuseWheelFocus(widget);
        passPageKeysOn(widget, guard->m_pageKeys);
    }
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        refuseWheelFocus(static_cast<QWidget *>(watched));
        passPageKeysOn(static_cast<QWidget *>(watched), m_pageKeys);
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    QWidget *control = guardedValueControl(watched);
    if (!control)
        return false;
    // Taken here, the event goes no further up; the page gets a copy of its own.
    for (auto *w = control->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area)
            continue;
        auto *wheel = static_cast<QWheelEvent *>(event);
        QWidget *viewport = area->viewport();
        const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
        QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                              wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                              wheel->source());
        QApplication::sendEvent(viewport, &forwarded);
        break;
    }
    return true;
}

} // namespace orvane

#include "moc_wheel_guard.cpp"
