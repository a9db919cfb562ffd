#pragma once

#include <QString>

namespace orvane::devserver {

// A document number as kept: without invisible format characters (zero-width spaces, joiners, direction
// marks) and without surrounding blanks.
QString cleanNumber(const QString &number);

// The form two numbers are compared in: the kept form after Unicode NFKC (full-width and other compatibility
// forms become plain), in case-folded letters. "R-1", "r-1", "R-1" + U+200B and "R-" + full-width "1" all
// give the same key.
QString numberKey(const QString &number);

// A number split before its last run of ASCII digits: "INV-0042" gives head "INV-" and tail 42. The tail is
// -1 when the number does not end in digits or they do not fit 18 places.
struct NumberParts
{
    QString head;
    qint64 tail = -1;
};
NumberParts splitNumber(const QString &number);

} // namespace orvane::devserver
