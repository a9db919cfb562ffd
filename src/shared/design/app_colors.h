#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace orvane {

// The three accent colours every screen reads when it builds. Process-wide; the theme holder changes them.
class AppColors
{
public:
    static QColor primary();
    static QColor primaryDark();
    static QColor primarySoft();

    // Sets `primary` to the colour and derives the two shades from it in HSL: the dark shade 0.07 darker,
    // the soft tint with 0.9 of the saturation at lightness 0.94.
    static void applyAccent(const QColor &accent);

    // Fixed colours with a role.
    static QColor ink() { return QColor(0x11, 0x18, 0x27); }
    static QColor body() { return QColor(0x37, 0x41, 0x51); }
    static QColor muted() { return QColor(0x6B, 0x72, 0x80); }
    static QColor faint() { return QColor(0x9C, 0xA3, 0xAF); }
    static QColor label() { return QColor(0x4B, 0x55, 0x63); }
    static QColor hairline() { return QColor(0xE5, 0xE7, 0xEB); }
    static QColor strongLine() { return QColor(0xD1, 0xD5, 0xDB); }
    static QColor page() { return QColor(0xF9, 0xFA, 0xFB); }
    static QColor disabledBorder() { return QColor(0xF3, 0xF4, 0xF6); }
    static QColor shade() { return QColor(0xF3, 0xF4, 0xF6); } // filled boxes and row headings
    static QColor error() { return QColor(0xC9, 0x2A, 0x2A); }
    static QColor destructive() { return QColor(0xDC, 0x26, 0x26); }
    static QColor destructiveLine() { return QColor(0xFC, 0xA5, 0xA5); } // an outlined destructive button
    static QColor success() { return QColor(0x2B, 0x8A, 0x3E); }
    static QColor tick() { return QColor(0x16, 0xA3, 0x4A); } // the mark of a step or check that is done
    static QColor warning() { return QColor(0xE6, 0x77, 0x00); }
    static QColor pending() { return QColor(0x92, 0x40, 0x0E); }
    static QColor sidebar() { return QColor(0x1F, 0x29, 0x37); }
    static QColor listBlue() { return QColor(0x25, 0x63, 0xEB); } // lists' actions and their chosen rows
    static QColor amber() { return QColor(0xF5, 0x9E, 0x0B); } // a warning mark
    static QColor amberDark() { return QColor(0xB4, 0x53, 0x09); } // a thing switched off here
    static QColor alarm() { return QColor(0xEF, 0x44, 0x44); } // no connection

    // Fills behind a message, a badge or a chip, and the text drawn on them.
    static QColor errorSoft() { return QColor(0xFD, 0xEC, 0xEC); }
    static QColor successSoft() { return QColor(0xE8, 0xF5, 0xEC); }
    static QColor infoSoft() { return QColor(0xE0, 0xF2, 0xFE); } // a note that only informs
    static QColor indigoSoft() { return QColor(0xEE, 0xF2, 0xFF); }
    static QColor indigoTint() { return QColor(0xE0, 0xE7, 0xFF); }
    static QColor indigoDark() { return QColor(0x37, 0x30, 0xA3); }
    static QColor inverseSoft() { return QColor(255, 255, 255, 230); } // secondary text on a dark fill

    // The tones of badges: the text and the fill of each.
    static QColor successInk() { return QColor(0x16, 0x65, 0x34); }
    static QColor successFill() { return QColor(0xDC, 0xFC, 0xE7); }
    static QColor dangerInk() { return QColor(0x99, 0x1B, 0x1B); }
    static QColor dangerFill() { return QColor(0xFE, 0xE2, 0xE2); }
    static QColor warningInk() { return pending(); }
    static QColor warningFill() { return QColor(0xFE, 0xF3, 0xC7); }
    static QColor infoInk() { return QColor(0x1D, 0x4E, 0xD8); }
    static QColor infoFill() { return QColor(0xEF, 0xF6, 0xFF); }
    static QColor neutralInk() { return QColor(0x47, 0x55, 0x69); }
    static QColor neutralFill() { return QColor(0xF1, 0xF5, 0xF9); }

    static QColor defaultAccent() { return QColor(0x7C, 0x3A, 0xED); }
};

// A colour from "#7C3AED" or "7c3aed" (blanks around allowed, only the first "#" removed), or none.
std::optional<QColor> parseAccent(const QString &text);

// "#" and six upper-case hexadecimal digits; the alpha is dropped.
QString accentHex(const QColor &color);

// The colour as a style sheet writes it: "#rrggbb", or "rgba(r, g, b, a)" with the alpha from 0 to 255 when
// it is see-through.
QString styleColor(const QColor &color);

// Colour-space helpers of the accent derivation, exposed for the tests: h in 0..360, s and l in 0..1.
struct Hsl
{
    double h = 0;
    double s = 0;
    double l = 0;
};
Hsl toHsl(const QColor &color);
QColor fromHsl(const Hsl &hsl, int alpha = 255);

} // namespace orvane
