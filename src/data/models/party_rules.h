#pragma once

#include <QRegularExpression>
#include <QString>

namespace orvane {

// The checks a party's GSTIN and phone number pass wherever a party is entered (the party dialog, an import).
// A complete GSTIN, upper case: two digits, five letters, four digits, a letter, an entity code, "Z" and a
// check character.
const QRegularExpression &partyGstinPattern();
// A phone number: 6 to 20 of digits, "+", "-" and spaces.
const QRegularExpression &partyPhonePattern();
QString partyPhoneProblem();

} // namespace orvane
