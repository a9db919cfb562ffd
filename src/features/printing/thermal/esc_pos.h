#pragma once

#include "features/printing/thermal/mono_image.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace orvane {

// Builds the command stream of one receipt for a thermal printer: texts (wrapped, aligned, bold, double
// size), two-column lines, rules, QR codes, rasters, feeds, the cut and the drawer pulse. Every text is
// folded to what the chosen character set can print, so control bytes in a name never reach the printer as
// commands.
class EscPos
{
public:
    // `codePage` is "ascii", "cp437", "cp858" or "cp1252" (any other name prints like "ascii"); `columns`
    // is the characters in one normal line (48 on an 80 mm roll, 32 on 58 mm), at least 2.
    EscPos(const QString &codePage, int columns);

    void text(const QString &value, bool center = false, bool bold = false, bool big = false);
    void pair(const QString &left, const QString &right, bool bold = false, bool big = false);
    void rule();
    void qr(const QString &data, int size = 6);
    void image(const MonoImage &raster);
    void feed();
    void cut();
    void drawer();

    QByteArray toBytes() const { return m_bytes; }
    int columns() const { return m_columns; }
    // The characters the code page prints as they are, in one text.
    const QString &keep() const { return m_keep; }

    // The folded text cut into lines of at most `width` characters (words kept whole where they fit).
    static QStringList wrap(const QString &value, int width, const QString &keep);
    // The text with every character the printer cannot print replaced by a printable stand-in.
    static QString ascii(const QString &value, const QString &keep);

private:
    void align(int n);
    void bold(int n);
    void size(int n);
    void line(const QString &folded);
    void raw(std::initializer_list<int> bytes);

    QHash<char32_t, quint8> m_table;
    QString m_keep;
    int m_columns;
    QByteArray m_bytes;
};

} // namespace orvane
