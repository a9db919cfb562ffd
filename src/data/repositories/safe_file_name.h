#pragma once

#include <QString>

namespace orvane {

// Longest name safeFileName gives, in UTF-16 code units.
inline constexpr qsizetype kMaxSafeFileNameLength = 120;

// Reduces a file name that came from the server to a plain base name that can be offered for saving on
// any desktop system: the part after the last "/" or "\" only, without control characters or the
// characters Windows reserves (< > : " | ? *), without leading dots or spaces and without trailing dots
// or spaces, never a device name (CON, NUL, COM1, ...), at most kMaxSafeFileNameLength long with its
// extension kept. A name that leaves nothing gives `fallback` (itself made safe the same way).
QString safeFileName(const QString &name, const QString &fallback = QStringLiteral("download"));

} // namespace orvane
