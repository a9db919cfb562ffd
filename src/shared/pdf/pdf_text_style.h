#pragma once

#include <QColor>
#include <QFont>

namespace orvane {

// How one piece of PDF text looks: size in points, weight, colour and horizontal alignment.
struct PdfTextStyle
{
    double size = 9;
    bool bold = false;
    QColor color = QColor(0x11, 0x18, 0x27);
    Qt::Alignment align = Qt::AlignLeft;
    // Extra space after every character, in points.
    double letterSpacing = 0;

    // The font in the embedded family; throws when the fonts cannot be loaded.
    QFont font() const;
    // The font to write `text` in: Roboto alone while it holds every character, else Roboto followed by the
    // faces of the Indian scripts, each character drawn in the first that has it.
    QFont font(const QString &text) const;
};

} // namespace orvane
