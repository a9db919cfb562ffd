/*
 * Holds the GSTIN and phone patterns, each built once on first use and shared by reference,
 * together with the message for a bad phone number.
 */
#include "data/models/party_rules.h"

using namespace Qt::StringLiterals;

namespace orvane {

const QRegularExpression &partyGstinPattern()
{
    // Matching is case-sensitive, and the entity code may be any digit or letter except 0.
    static const QRegularExpression pattern(u"^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$"_s);
    return pattern;
}

const QRegularExpression &partyPhonePattern()
{
    static const QRegularExpression pattern(u"^[0-9+\\- ]{6,20}$"_s);
    return pattern;
}

QString partyPhoneProblem()
{
    return u"Phone number must be 6 to 20 digits (digits, +, - and spaces only)"_s;
}

} // namespace orvane
