#pragma once

class QLineEdit;

namespace orvane {

// Marks `box` as one that takes a number (the input method offers digits first). The box keeps every
// character typed: a slip such as "6S0.50" stays on screen for the form's check to name on save, rather
// than being read as another figure (60.50) with the refused characters dropped. `signedValue` tells that
// a value below zero is expected, for a balance that may be overdrawn.
void acceptOnlyNumbers(QLineEdit *box, bool signedValue = false);

} // namespace orvane
