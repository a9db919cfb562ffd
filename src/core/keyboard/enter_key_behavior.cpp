/*
 * Keeps an Enter action as a dynamic property on widgets and finds the one in force by walking up
 * from a widget, so the nearest setting wins.
 */
#include "core/keyboard/enter_key_behavior.h"

#include "core/keyboard/enter_key_navigation.h"

#include <QVariant>
#include <QWidget>

namespace orvane {

namespace {
constexpr char actionProperty[] = "orvaneEnterKeyAction";
} // namespace

void EnterKeyBehavior::set(QWidget *widget, EnterKeyAction action)
{
    widget->setProperty(actionProperty, int(action));
}

void EnterKeyBehavior::clear(QWidget *widget)
{
    // An invalid QVariant removes a dynamic property, so lookups go on to the parents again.
    widget->setProperty(actionProperty, QVariant());
}

EnterKeyAction EnterKeyBehavior::of(const QWidget *context)
{
    for (auto *w = context; w; w = w->parentWidget()) {
        const auto value = w->property(actionProperty);
        if (value.isValid())
            return EnterKeyAction(value.toInt());
    }
    // Switched off, navigation reads as `ignore` whatever action it still holds.
    if (const auto *navigation = EnterKeyNavigation::current())
        return navigation->isEnabled() ? navigation->action() : EnterKeyAction::ignore;
    return EnterKeyAction::automatic;
}

} // namespace orvane
