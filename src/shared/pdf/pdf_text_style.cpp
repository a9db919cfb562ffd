#include "shared/pdf/pdf_text_style.h"

#include "shared/pdf/pdf_fonts.h"

namespace orvane {

QFont PdfTextStyle::font() const
{
    QFont f(PdfFonts::family());
    f.setPointSizeF(size);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setStyleStrategy(QFont::NoFontMerging);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

} // namespace orvane
