#pragma once

class QLineEdit;
class QString;

namespace orvane {

// Marks `box` as one that takes a number (the input method offers digits first). The box keeps every
// character typed: a slip such as "6S0.50" stays on screen for the form's check to name on save, rather
// than being read as another figure (60.50) with the refused characters dropped. `signedValue` tells that
// a value below zero is expected, for a balance that may be overdrawn.
void acceptOnlyNumbers(QLineEdit *box, bool signedValue = false);

// For a number box that no field validator judges (a row of a grid or of a list of lines): as soon as its
// text is no number the box says so beside itself, as a judged box does, with the error border and the
// message "<label> must be a number" in a tip shown at once as it is typed; both go as soon as the text
// reads again. The text stays as typed.
void tellNumberSlips(QLineEdit *box, const QString &label);

} // namespace orvane
