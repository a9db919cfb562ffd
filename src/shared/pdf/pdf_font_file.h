#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

// A TrueType font file made ready for the PDF writer, the glyphs and their metrics left as they are:
//  - its family is renamed to `family`, so that a font of the same name installed on the machine (a
//    different version, or other weights) can never stand in for the program's own copy;
//  - its Unicode character map is written again as one flat table from code point to glyph, read in
//    constant time. The PDF writer asks the font for the glyph of every code point up to U+FFFF for each
//    font it embeds (to write the map from glyphs back to text); in the font's own map, searched for each,
//    that was half the time of a one-page invoice;
//  - a face without hinting of its own gains a one-instruction control program ('prep') that moves no
//    point. The PDF writer reads each glyph's outline with hinting on, and for a face with none the font
//    engine would work out hints for every glyph (a tenth of an invoice's time) only to move its points by
//    a unit or two of the 2,048 of its em; with the table, each outline is read as drawn.
// A file that cannot be read as TrueType, or whose map reaches past U+2FFFF, keeps its map; an unreadable
// one comes back as it is.
QByteArray preparedPdfFont(const QByteArray &ttf, const QString &family);

} // namespace orvane
