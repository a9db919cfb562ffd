#pragma once

#include <Qt>

class QRect;

class QWidget;

namespace orvane {

// Scroll areas that hold a page or a form are no Tab stops of their own: such a stop shows nothing and
// costs a key press. The keys that scroll (Page Down, the arrows a control leaves alone) still reach the
// area from the focused control inside it, and a control that takes the focus from the keyboard is scrolled
// into view. The root key handler applies both to every widget of the program.

// Takes a scroll area (a QScrollArea, not a table or a text box) out of the focus chain; other widgets are
// left alone. Called when a widget is polished, before it is first shown.
void keepScrollAreaOffTabChain(QWidget *widget);
// Scrolls every scroll area around `focused` so that it shows; a focus that came from the mouse or from
// the window being activated scrolls nothing.
void revealFocused(QWidget *focused, Qt::FocusReason reason);
// Scrolls every scroll area around `widget` so that `rect` (in the widget's coordinates) shows: a table's
// current cell inside a page that scrolls as a whole.
void revealRect(QWidget *widget, const QRect &rect);

} // namespace orvane
