#include "core/keyboard/scroll_focus.h"

#include <QRect>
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

void revealRect(QWidget *widget, const QRect &rect)
{
    if (!widget || !rect.isValid())
        return;
    for (QWidget *w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const QRect inArea(widget->mapTo(area->widget(), rect.topLeft()), rect.size());
        const QPoint centre = inArea.center();
        area->ensureVisible(centre.x(), centre.y(), inArea.width() / 2 + margin,
                            inArea.height() / 2 + margin);
    }
}

} // namespace orvane
