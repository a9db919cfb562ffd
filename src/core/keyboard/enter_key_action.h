#pragma once

#include "core/keyboard/enter_behavior.h"

namespace orvane {

// What Enter does in a field: move on unless the field has a use for Enter (`automatic`), move on from any
// single-line box (`next`), move exactly as Tab does (`tab`), or leave Enter to every field (`ignore`).
enum class EnterKeyAction { automatic, next, tab, ignore };

// The action the user's Enter behaviour gives Enter navigation (`off` gives `ignore`).
EnterKeyAction enterKeyActionFor(EnterBehavior behavior);

} // namespace orvane
