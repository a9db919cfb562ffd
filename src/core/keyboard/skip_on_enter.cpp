/*
 * Wraps a child widget and tells, by walking up the parents, whether a widget lies within such a
 * wrapper.
 */
#include "core/keyboard/skip_on_enter.h"

#include "core/keyboard/focus_traversal.h"

namespace orvane {

SkipOnEnter::SkipOnEnter(QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    wrapChild(this, child);
}

bool SkipOnEnter::isInside(const QWidget *widget)
{
    // The window itself is still tested; the walk ends there.
    for (auto *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (qobject_cast<const SkipOnEnter *>(w))
            return true;
    }
    return false;
}

} // namespace orvane

#include "moc_skip_on_enter.cpp"
