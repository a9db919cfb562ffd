#pragma once

#include <QList>
#include <QRect>

#include <functional>

class QObject;
class QWidget;

namespace orvane {

// The editable text box `widget` lies in (a line edit, a spin box or editable drop-down around its line
// edit, a text edit), or nullptr.
QWidget *editableTextBoxOf(QWidget *widget);
bool isTextBoxReadOnly(const QWidget *box);
bool isMultiLineTextBox(const QWidget *box);
// An input method is composing text in the box (its pre-edit text is not empty).
bool isComposing(const QWidget *box);
void setComposing(QWidget *box, bool composing);
// The box belongs to a field with a suggestion list (a completer, an editable drop-down, a PickOnEnter).
bool isInsideAutocomplete(QWidget *box);

// Placed, able to take focus, reached by Tab, and inside an editable text box that is not read-only.
bool isTypingTarget(QWidget *widget);

// A stop of Tab traversal: shown, enabled, takes focus by Tab and does not hand its focus on.
bool canTabTo(const QWidget *widget);
// The Tab stops of the window, in Tab order (ordered traversal groups applied first).
QList<QWidget *> tabSequence(QWidget *window);
// Where Tab goes from `from` (wrapping around the window); nullptr when nowhere.
QWidget *nextTabStop(QWidget *from);
// The first Tab stop inside `root`, in the window's Tab order; nullptr when it holds none.
QWidget *firstTabStopIn(QWidget *root);

// Runs `action` once after the next frame, when the layouts of what changed meanwhile are applied; nothing
// happens when `context` is gone by then.
void afterNextFrame(QObject *context, std::function<void()> action);

// The widget's rectangle in the coordinates of `reference` (a common ancestor or window).
QRect rectIn(const QWidget *widget, const QWidget *reference);
// Top to bottom, tops within `tolerance` pixels of a line's first counting as one line, left to right.
void sortInReadingOrder(QList<QWidget *> &widgets, const QWidget *reference, int tolerance = 4);

// Puts `child` into `container` as its only content, without margins.
void wrapChild(QWidget *container, QWidget *child);

} // namespace orvane
