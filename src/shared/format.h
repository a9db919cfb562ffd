#pragma once

#include <QString>

#include <optional>

class QDate;
class QDateTime;

namespace orvane {

// How the whole client shows money, quantities and business dates and reads typed numbers.

// "₹ 12,34,567.80"; a negative amount as "-₹ 1,234.50"; no value as "-".
QString money(std::optional<double> value);

// Indian grouping with zero to three decimals: "1,00,000", "1,234.5"; no value as "-".
QString qty(std::optional<double> value);

// An amount in a document's own currency: "$ 1,234.50". No symbol, or "₹", gives money(value).
QString moneyIn(const std::optional<QString> &symbol, std::optional<double> value);

// "yyyy-MM-dd" from the date's own fields (no time-zone conversion, time of day ignored).
QString isoDate(const QDate &date);
QString isoDate(const QDateTime &dateTime);

// "dd/MM/yyyy" from an ISO date or date-time text; no text gives "-". Throws FormatError for text that
// is not an ISO date: only for a caller that catches it. Views use displayDateOr.
QString displayDate(const std::optional<QString> &isoText);
// The same for a text shown on screen, and never throws: a text that is not an ISO date is shown as it
// is (no text still gives "-").
QString displayDateOr(const std::optional<QString> &isoText);

// Reads what a user typed into an amount, rate or quantity box: trimmed, every "," and "₹" removed, empty
// means none, anything that is not a plain decimal number means none. The number validator uses the same
// rule, so an amount the form accepts is never dropped on save.
std::optional<double> parseNum(const QString &text);

// Text for an input box: whole values without a decimal point, others as the shortest text that reads back.
QString numText(std::optional<double> value);

// Groups the digits of a non-negative integer text the Indian way: "1234567" -> "12,34,567".
QString groupIndian(const QString &digits);

} // namespace orvane
