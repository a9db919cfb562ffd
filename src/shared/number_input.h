#pragma once

class QLineEdit;

namespace orvane {

// Lets only what parseNum reads as a number be typed into `box`: digits, grouping commas, one decimal point
// and a rupee sign (letters typed into a quantity were kept and silently read as nothing); with `signedValue`
// a minus before the digits too, for a balance that may be below zero.
void acceptOnlyNumbers(QLineEdit *box, bool signedValue = false);

} // namespace orvane
