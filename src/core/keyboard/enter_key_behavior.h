#pragma once

#include "core/keyboard/enter_key_action.h"

class QWidget;

namespace orvane {

// Carries the Enter action in force down the widget tree: a part of a screen may set its own; elsewhere the
// installed EnterKeyNavigation's action holds, and without one `automatic`.
class EnterKeyBehavior
{
public:
    static void set(QWidget *widget, EnterKeyAction action);
    static void clear(QWidget *widget);
    static EnterKeyAction of(const QWidget *context);
};

} // namespace orvane
