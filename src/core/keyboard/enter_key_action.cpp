/*
 * Maps the user's Enter setting one to one onto the action that Enter navigation carries out.
 */
#include "core/keyboard/enter_key_action.h"

namespace orvane {

EnterKeyAction enterKeyActionFor(EnterBehavior behavior)
{
    switch (behavior) {
    case EnterBehavior::contextAware:
        return EnterKeyAction::automatic;
    case EnterBehavior::nextField:
        return EnterKeyAction::next;
    case EnterBehavior::tab:
        return EnterKeyAction::tab;
    case EnterBehavior::off:
        return EnterKeyAction::ignore;
    }
    // Reached only by a value outside the enumerators, such as a bad cast.
    return EnterKeyAction::automatic;
}

} // namespace orvane
