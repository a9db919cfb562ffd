#pragma once

#include "core/keyboard/enter_key_navigation.h"
#include "core/keyboard/keyboard_shortcuts.h"

namespace orvane::test {

// The program's key handling as the shell installs it, for a test's windows: the shortcuts, with Enter going
// on through forms; on from its making until it goes.
struct ProgramKeys
{
    ProgramKeys()
    {
        shortcuts.setEnterNavigation(&enter);
        shortcuts.install();
    }

    EnterKeyNavigation enter;
    KeyboardShortcuts shortcuts; // made after `enter` and ended before it
};

} // namespace orvane::test
