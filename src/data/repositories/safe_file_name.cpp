/*
 * Reduces an untrusted name in fixed steps: cut to the last path part, drop reserved characters,
 * trim the ends, shorten, then mark device names. safeFileName runs these steps on the name, then
 * on the fallback if nothing is left, and ends with a fixed word if both come out empty.
 */
#include "data/repositories/safe_file_name.h"

#include <QStringList>

#include <algorithm>

namespace orvane {

namespace {

bool isReserved(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
        return true;
    switch (u) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'/':
    case u'\\':
    case u'|':
    case u'?':
    case u'*':
        return true;
    default:
        // Format characters are invisible and some, such as the right-to-left override U+202E,
        // change how a name is displayed. The test sees one UTF-16 unit at a time, so the halves
        // of a surrogate pair pass.
        return c.category() == QChar::Other_Format || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph;
    }
}

bool isDeviceName(const QString &name)
{
    // Windows treats these as devices whatever the extension ("nul.txt", "COM1.json").
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"),    QStringLiteral("PRN"),
                                      QStringLiteral("AUX"),    QStringLiteral("NUL"),
                                      QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    if (fixed.contains(stem))
        return true;
    // Exactly four units are needed, so "COM1" matches while "COM10" and "COMA" do not.
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))))
        return stem.at(3) >= QLatin1Char('0') && stem.at(3) <= QLatin1Char('9');
    return false;
}

QString trimEnds(QString s)
{
    qsizetype start = 0;
    while (start < s.size() && (s.at(start) == QLatin1Char('.') || s.at(start).isSpace()))
        ++start;
    qsizetype end = s.size();
    // Stopping at `start` matters for a name of dots and spaces only: the first loop has then
    // reached the end, and the result is empty.
    while (end > start && (s.at(end - 1) == QLatin1Char('.') || s.at(end - 1).isSpace()))
        --end;
    return s.mid(start, end - start);
}

QString bound(const QString &name)
{
    if (name.size() <= kMaxSafeFileNameLength)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype extLength = name.size() - dot;
    // The limit of 16 counts the dot, so longer endings are treated as part of the name. For
    // ".json" the stem keeps 120 - 5 = 115 units. A dot at position 0, or none (-1), takes the
    // plain cut below.
    if (dot > 0 && extLength <= 16) {
        QString stem = name.left(kMaxSafeFileNameLength - extLength);
        // The cut may fall between the two halves of a surrogate pair; the lone first half is
        // dropped.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
        return trimEnds(stem) + name.mid(dot);
    }
    QString cut = name.left(kMaxSafeFileNameLength);
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return trimEnds(cut);
}

QString reduce(const QString &name)
{
    QString base = name;
    // The later of the two separators wins, and -1 means none: "a/b\c.txt" gives "c.txt", while
    // "dir/" leaves nothing and leads to the fallback.
    const qsizetype slash = std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        base = base.mid(slash + 1);
    QString out;
    out.reserve(base.size());
    for (const QChar c : std::as_const(base)) {
        if (!isReserved(c))
            out.append(c);
    }
    out = bound(trimEnds(out));
    if (out.isEmpty())
        return out;
    // Tested after the filtering because dropping characters can create a device name: "NU|L"
    // becomes "NUL" and then "_NUL".
    if (isDeviceName(out))
        out.prepend(QLatin1Char('_'));
    return out;
}

} // namespace

QString safeFileName(const QString &name, const QString &fallback)
{
    const QString safe = reduce(name);
    if (!safe.isEmpty())
        return safe;
    const QString safeFallback = reduce(fallback);
    return safeFallback.isEmpty() ? QStringLiteral("download") : safeFallback;
}

} // namespace orvane
