/*
 * Answers which widget the keyboard is typing into and where Tab leads next. The text box helpers
 * climb from a widget through its parents, stopping at its window, and isTypingTarget combines
 * them with visibility and focus policy. The Tab helpers all rest on tabSequence, which reads Qt's
 * focus chain afresh on each call, so nothing is cached and a change to the chain counts from the
 * next call. The geometry helpers compare widgets in the coordinates of a shared reference widget.
 */
#include "core/keyboard/focus_traversal.h"

#include "core/keyboard/ordered_focus.h"
#include "core/keyboard/pick_on_enter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {
constexpr char composingProperty[] = "orvaneComposing";
} // namespace

QWidget *editableTextBoxOf(QWidget *widget)
{
    // The climb stops after the window itself, because the parent of a dialog is a widget in
    // another window.
    for (auto *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        // A drop-down that is not editable ends the search with nullptr instead of letting it go
        // on to the parents.
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo->isEditable() ? combo : nullptr;
        if (qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTextEdit *>(w)
            || qobject_cast<QPlainTextEdit *>(w))
            return w;
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            // The line edit inside a spin box or drop-down belongs to that field.
            auto *parent = line->parentWidget();
            // Going on to the next step makes the parent the result, so callers see one box for
            // the whole field.
            if (parent && (qobject_cast<QAbstractSpinBox *>(parent) || qobject_cast<QComboBox *>(parent)))
                continue;
            return line;
        }
    }
    return nullptr;
}

bool isTextBoxReadOnly(const QWidget *box)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(box))
        return spin->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(box))
        return text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(box))
        return plain->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(box))
        return !combo->isEditable() || (combo->lineEdit() && combo->lineEdit()->isReadOnly());
    // Null and widgets that are no text box count as read-only, so a caller asking whether typing
    // is possible gets a refusal.
    return true;
}

bool isMultiLineTextBox(const QWidget *box)
{
    return qobject_cast<const QTextEdit *>(box) || qobject_cast<const QPlainTextEdit *>(box);
}

bool isComposing(const QWidget *box)
{
    if (!box)
        return false;
    if (box->property(composingProperty).toBool())
        return true;
    // The pre-edit text may have been sent to the line edit inside a field.
    const auto edits = box->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
    return std::any_of(edits.begin(), edits.end(),
                       [](const QLineEdit *e) { return e->property(composingProperty).toBool(); });
}

void setComposing(QWidget *box, bool composing)
{
    box->setProperty(composingProperty, composing);
}

bool isInsideAutocomplete(QWidget *box)
{
    if (!box)
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(box); line && line->completer())
        return true;
    // Editable or not, a drop-down counts here, unlike in editableTextBoxOf.
    if (qobject_cast<QComboBox *>(box))
        return true;
    for (auto *w = box; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (qobject_cast<PickOnEnter *>(w))
            return true;
    }
    return false;
}

bool isTypingTarget(QWidget *widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
        return false;
    if (!(widget->focusPolicy() & Qt::TabFocus))
        return false;
    auto *box = editableTextBoxOf(widget);
    return box && !isTextBoxReadOnly(box);
}

bool canTabTo(const QWidget *widget)
{
    // A widget with a focus proxy is left out because focus given to it lands on the proxy, which
    // is listed in its own right if it qualifies.
    return widget && widget->isVisible() && widget->isEnabled()
        && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

QList<QWidget *> tabSequence(QWidget *window)
{
    QList<QWidget *> out;
    if (!window)
        return out;
    window = window->window();
    // Runs before the chain is read, so that the walk below sees any change it makes there.
    OrderedFocus::applyIn(window);
    for (auto *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // The chain can pass through widgets of other windows, which are no stops of this one.
        if (w->window() == window && canTabTo(w) && !out.contains(w))
            out << w;
    }
    OrderedFocus::arrange(out, window);
    return out;
}

QWidget *nextTabStop(QWidget *from)
{
    if (!from)
        return nullptr;
    const auto sequence = tabSequence(from->window());
    if (sequence.isEmpty())
        return nullptr;
    auto at = sequence.indexOf(from);
    // The stop found here is the first one behind the widget in the raw chain, which can differ
    // from the order after OrderedFocus::arrange.
    if (at < 0) {
        // Not a stop itself (a focus proxy's target, a widget inside another): continue after it in the
        // chain.
        for (auto *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
            if (sequence.contains(w))
                return w;
        }
        return nullptr;
    }
    // The remainder wraps around: with three stops, index 2 leads to (2 + 1) % 3 = 0. A lone stop
    // leads back to itself, which is reported as nowhere to go.
    auto *next = sequence.at((at + 1) % sequence.size());
    return next == from ? nullptr : next;
}

QWidget *firstTabStopIn(QWidget *root)
{
    if (!root)
        return nullptr;
    for (auto *w : tabSequence(root->window())) {
        // isAncestorOf is false for the widget itself, so a root that is a stop is never its own
        // answer.
        if (root->isAncestorOf(w))
            return w;
    }
    return nullptr;
}

void afterNextFrame(QObject *context, std::function<void()> action)
{
    QPointer<QObject> guard(context);
    QTimer::singleShot(0, context, [guard, action = std::move(action)] {
        if (!guard)
            return;
        // Pending layout requests are delivered first, so the action reads up-to-date sizes and
        // positions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        action();
    });
}

QRect rectIn(const QWidget *widget, const QWidget *reference)
{
    // Both corners are taken in window coordinates and subtracted: a widget at (120, 80) with its
    // reference at (100, 50) gives (20, 30).
    const auto topLeft = widget->mapTo(reference->window(), QPoint(0, 0));
    const auto origin =
        reference->isWindow() ? QPoint(0, 0) : reference->mapTo(reference->window(), QPoint(0, 0));
    return QRect(topLeft - origin, widget->size());
}

void sortInReadingOrder(QList<QWidget *> &widgets, const QWidget *reference, int tolerance)
{
    // Sorting by top first puts the widgets of one line next to each other, which the grouping
    // below relies on.
    std::stable_sort(widgets.begin(), widgets.end(), [reference](const QWidget *a, const QWidget *b) {
        return rectIn(a, reference).top() < rectIn(b, reference).top();
    });
    qsizetype lineStart = 0;
    while (lineStart < widgets.size()) {
        const int top = rectIn(widgets.at(lineStart), reference).top();
        auto lineEnd = lineStart + 1;
        // Tops are measured against the first of the line, not the neighbour, so small steps
        // cannot add up. With tolerance 4, tops 10, 13 and 15 give one line of 10 and 13, and 15
        // starts the next.
        while (lineEnd < widgets.size() && rectIn(widgets.at(lineEnd), reference).top() - top <= tolerance)
            ++lineEnd;
        std::stable_sort(widgets.begin() + lineStart, widgets.begin() + lineEnd,
                         [reference](const QWidget *a, const QWidget *b) {
                             return rectIn(a, reference).left() < rectIn(b, reference).left();
                         });
        lineStart = lineEnd;
    }
}

void wrapChild(QWidget *container, QWidget *child)
{
    // A layout already set on the container is kept with its margins; a null child still leaves
    // the container with a layout.
    auto *layout = container->layout();
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    if (child)
        layout->addWidget(child);
}

} // namespace orvane
