#pragma once

#include <QString>

namespace orvane {

// A rupee amount in English words with the Indian grouping of crore, lakh and thousand, as printed under
// the totals of an invoice and on a payment receipt: 1234567.89 gives "Twelve Lakh Thirty Four Thousand
// Five Hundred Sixty Seven Rupees and Eighty Nine Paise only". The sign is dropped; paise are rounded half
// away from zero on the product amount × 100. Amounts whose rupees pass the 64-bit range are written from
// the largest representable figure.
QString amountInWords(double amount);

} // namespace orvane
