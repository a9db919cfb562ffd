/*
 * Builds a receipt as bytes appended to `m_bytes` in the order of the calls. The constructor
 * prepares the character table and writes the opening commands, so they precede all content. Text
 * is folded by `ascii`, cut by `wrap` and encoded by `line`; `pair` and `rule` end in `text` too.
 * Style commands stay in force in the printer, so each method that sets them puts them back before
 * it returns.
 */
#include "features/printing/thermal/esc_pos.h"

#include <QStringView>

#include <optional>

#include <algorithm>

namespace orvane {

namespace {

constexpr int ESC = 27;
constexpr int GS = 29;
constexpr int LF = 10;

QHash<char32_t, quint8> tableFor(const QString &codePage)
{
    QHash<char32_t, quint8> table;
    // A character's code is its place in the run plus `first`: Ç is 128, ü 129. One character
    // added or lost in the middle would shift all the codes after it.
    const auto fromRun = [&table](const QString &run, int first) {
        const QList<uint> codes = run.toUcs4();
        for (int i = 0; i < codes.size(); ++i)
            table.insert(char32_t(codes[i]), quint8(first + i));
    };
    if (codePage == QLatin1String("cp437")) {
        fromRun(QStringLiteral("ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑ"), 128);
    } else if (codePage == QLatin1String("cp858")) {
        fromRun(QStringLiteral("ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜø£Ø×ƒáíóúñÑ"), 128);
        table.insert(U'€', 213);
    } else if (codePage == QLatin1String("cp1252")) {
        // From 161 to 255 this page has the same numbers as Unicode. 160, the no-break space, is
        // left out because `ascii` turns it into a plain space; the euro sign has a place of its
        // own.
        for (char32_t code = 161; code <= 255; ++code)
            table.insert(code, quint8(code));
        table.insert(U'€', 128);
    }
    return table;
}

int tableSelection(const QString &codePage)
{
    if (codePage == QLatin1String("cp437"))
        return 0;
    if (codePage == QLatin1String("cp858"))
        return 19;
    if (codePage == QLatin1String("cp1252"))
        return 16;
    // Negative means that no table is chosen. `tableFor` gives such a name an empty table, so only
    // ASCII is printed.
    return -1;
}

// Asked only after the code page's own characters, so × stays × in cp858 but becomes "x" in cp437.
std::optional<QString> substitute(char32_t code)
{
    switch (code) {
    case U'₹':
        return QStringLiteral("Rs.");
    case U'–':
    case U'—':
    case U'·':
        return QStringLiteral("-");
    case U'•':
        return QStringLiteral("*");
    case U'‘':
    case U'’':
        return QStringLiteral("'");
    case U'“':
    case U'”':
        return QStringLiteral("\"");
    case U'…':
        return QStringLiteral("...");
    case U'×':
        return QStringLiteral("x");
    case 0xA0:
        return QStringLiteral(" ");
    default:
        return std::nullopt;
    }
}

// Matched by position with `unaccented`: ç is at index 6 here and c at index 6 there. Both texts
// must keep the same length and order.
const QString &accented()
{
    static const QString letters = QStringLiteral("àáâãäåçèéêëìíîïñòóôõöùúûüýÿÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝ");
    return letters;
}

const QString &unaccented()
{
    static const QString letters = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyyAAAAAACEEEEIIIINOOOOOUUUUY");
    return letters;
}

} // namespace

EscPos::EscPos(const QString &codePage, int columns)
    : m_table(tableFor(codePage))
    , m_columns(std::max(2, columns))
{
    QList<uint> kept;
    kept.reserve(m_table.size());
    for (auto it = m_table.cbegin(); it != m_table.cend(); ++it)
        kept.append(uint(it.key()));
    // A hash has no fixed order, so sorting makes `m_keep` the same text every time.
    std::sort(kept.begin(), kept.end());
    m_keep = QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
    // The reset comes first, since it would undo a table chosen before it.
    raw({ESC, 64});
    if (const int n = tableSelection(codePage); n >= 0)
        raw({ESC, 116, n});
}

QString EscPos::ascii(const QString &value, const QString &keep)
{
    QString out;
    out.reserve(value.size());
    // Whole code points, so an emoji stored as two UTF-16 units becomes one "?" and not two.
    for (const char32_t code : value.toUcs4()) {
        const bool space = code == U' ' || code == 0xA0 || code == U'\t' || code == U'\n' || code == U'\r';
        if (!space && code <= 0xFFFF && keep.contains(QChar(char16_t(code)))) {
            out.append(QChar(char16_t(code)));
        } else if (std::optional<QString> stand = substitute(code)) {
            out.append(*stand);
        } else if ((code >= 32 && code <= 126) || code == U'\n') {
            // The line feed passes through for `wrap` to split on. An escape byte matches no
            // branch and ends as "?".
            out.append(QChar(char16_t(code)));
        } else if (const qsizetype at = code <= 0xFFFF ? accented().indexOf(QChar(char16_t(code))) : -1;
                   at >= 0) {
            out.append(unaccented().at(at));
        } else {
            out.append(QLatin1Char('?'));
        }
    }
    return out;
}

QStringList EscPos::wrap(const QString &value, int width, const QString &keep)
{
    width = std::max(1, width);
    QStringList out;
    const QStringList inputs = ascii(value, keep).split(QLatin1Char('\n'));
    for (const QString &input : inputs) {
        qsizetype lead = 0;
        while (lead < input.size() && input.at(lead) == QLatin1Char(' '))
            ++lead;
        // A blank input line yields an empty line, so the result always holds at least one entry,
        // which `pair` relies on for `last()`.
        if (lead == input.size()) {
            out.append(QString());
            continue;
        }
        QStringList words = input.mid(lead).split(QLatin1Char(' '));
        // Leading spaces are joined to the first word, so the indent survives and counts towards
        // the width.
        words.first().prepend(input.left(lead));
        QString current;
        for (QString word : words) {
            // A word wider than the line first pushes out what is pending and is then cut: at
            // width 4, "abcdefghij" gives "abcd" and "efgh", and "ij" begins the next line.
            while (word.size() > width) {
                if (!current.isEmpty()) {
                    out.append(current);
                    current.clear();
                }
                out.append(word.left(width));
                word = word.mid(width);
            }
            if (current.isEmpty()) {
                current = word;
            } else if (current.size() + 1 + word.size() > width) {
                out.append(current);
                current = word;
            } else {
                current += QLatin1Char(' ') + word;
            }
        }
        out.append(current);
    }
    return out;
}

void EscPos::raw(std::initializer_list<int> bytes)
{
    for (const int b : bytes)
        m_bytes.append(char(quint8(b)));
}

void EscPos::align(int n)
{
    raw({ESC, 97, n});
}

void EscPos::bold(int n)
{
    raw({ESC, 69, n});
}

void EscPos::size(int n)
{
    raw({GS, 33, n});
}

void EscPos::line(const QString &folded)
{
    for (const QChar c : folded) {
        // Expects text already folded. What the table lacks is then plain ASCII and is its own
        // byte.
        const auto it = m_table.constFind(char32_t(c.unicode()));
        m_bytes.append(char(it != m_table.cend() ? *it : quint8(c.unicode())));
    }
    raw({LF});
}

void EscPos::text(const QString &value, bool center, bool isBold, bool big)
{
    // Double-size characters take two columns each, so 48 columns hold 24 of them.
    const int width = big ? m_columns / 2 : m_columns;
    align(center ? 1 : 0);
    bold(isBold ? 1 : 0);
    size(big ? 17 : 0);
    for (const QString &folded : wrap(value, width, m_keep))
        line(folded);
    size(0);
    bold(0);
    align(0);
}

void EscPos::pair(const QString &left, const QString &right, bool isBold, bool big)
{
    const int width = big ? m_columns / 2 : m_columns;
    const QString folded = ascii(right, m_keep);
    const int r = int(folded.size());
    // Room for the left text beside the right one and a space: at width 32, "12.50" leaves 32 - 5
    // - 1 = 26. With fewer than 4 left over, the left text takes the full width and the right one
    // may drop to its own line.
    const int leftWidth = width - r - 1 >= 4 ? width - r - 1 : width;
    const QStringList lines = wrap(left, leftWidth, m_keep);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        text(lines[i], false, isBold, big);
    const QString &last = lines.last();
    if (last.size() + 1 + r <= width) {
        // Padding to `width - r` puts the end of the right text in the last column. `text` wraps
        // the line again, but the padding survives because `wrap` keeps runs of spaces.
        text(last.leftJustified(width - r, QLatin1Char(' ')) + folded, false, isBold, big);
    } else {
        text(last, false, isBold, big);
        text(folded.rightJustified(width, QLatin1Char(' ')), false, isBold, big);
    }
}

void EscPos::rule()
{
    text(QString(m_columns, QLatin1Char('-')));
}

void EscPos::qr(const QString &data, int size)
{
    // The store command counts its length in two bytes: longer data would overrun it into print commands.
    const QString stored = data.left(65535 - 3);
    // The count covers the three bytes 49, 80, 48 as well as the data, and goes out low byte
    // first: 300 characters make 303, sent as 47 and 1.
    const int length = int(stored.size()) + 3;
    align(1);
    raw({GS, 40, 107, 4, 0, 49, 65, 50, 0});
    raw({GS, 40, 107, 3, 0, 49, 67, std::clamp(size, 1, 16)});
    raw({GS, 40, 107, 3, 0, 49, 69, 49});
    raw({GS, 40, 107, length % 256, length / 256, 49, 80, 48});
    // One byte per UTF-16 unit, whatever the character, so the bytes sent match the length
    // announced.
    for (const QChar unit : stored)
        m_bytes.append(char(unit.unicode() > 255 ? quint8('?') : quint8(unit.unicode())));
    raw({GS, 40, 107, 3, 0, 49, 81, 48});
    raw({LF});
    align(0);
}

void EscPos::image(const MonoImage &raster)
{
    align(1);
    // Sizes go low byte first: a height of 300 is 44 and 1. `data` must hold exactly `bytesPerRow
    // * height` bytes, or the printer would read later commands as dots or dots as commands.
    raw({GS, 118, 48, 0, raster.bytesPerRow % 256, raster.bytesPerRow / 256, raster.height % 256,
         raster.height / 256});
    m_bytes.append(raster.data);
    raw({LF});
    align(0);
}

void EscPos::feed()
{
    raw({ESC, 100, 4});
}

void EscPos::cut()
{
    raw({GS, 86, 66, 0});
}

void EscPos::drawer()
{
    // The same pulse command twice, for output 0 and then 1, so a drawer wired to either opens.
    raw({ESC, 112, 0, 25, 250, ESC, 112, 1, 25, 250});
}

} // namespace orvane
