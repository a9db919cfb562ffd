#include "core/keyboard/scroll_focus.h"

#include <QScrollArea>

namespace orvane {

namespace {

constexpr int margin = 16; // room shown around the control, so its focus ring and label are seen too

} // namespace

void keepScrollAreaOffTabChain(QWidget *widget)
{
    if (auto *area = qobject_cast<QScrollArea *>(widget); area && area->focusPolicy() != Qt::NoFocus)
        area->setFocusPolicy(Qt::NoFocus);
}

void revealFocused(QWidget *focused, Qt::FocusReason reason)
{
    if (!focused || reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason
        || reason == Qt::PopupFocusReason)
        return;
    // Innermost first: an outer area then scrolls to where the inner one left the control.
    for (QWidget *w = focused->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (area && area->widget() && area->widget()->isAncestorOf(focused))
            area->ensureWidgetVisible(focused, margin, margin);
    }
}

} // namespace orvane
