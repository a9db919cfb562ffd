#include "shared/pdf/pdf_text_style.h"

#include "shared/pdf/pdf_fonts.h"

#include <map>
#include <tuple>

namespace orvane {

QFont PdfTextStyle::font() const
{
    // One font object per look and thread: copies share it, and with it the face it has already found, so
    // that laying out the next text in the same look does not look the face up again.
    thread_local std::map<std::tuple<double, bool, double>, QFont> made;
    const auto key = std::make_tuple(size, bold, letterSpacing);
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    QFont f(PdfFonts::family());
    f.setPointSizeF(size);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setStyleStrategy(QFont::NoFontMerging);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    if (made.size() < 64)
        made.emplace(key, f);
    return f;
}

QFont PdfTextStyle::font(const QString &text) const
{
    if (PdfFonts::robotoHolds(text))
        return font();
    thread_local std::map<std::tuple<double, bool, double>, QFont> made;
    const auto key = std::make_tuple(size, bold, letterSpacing);
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    QFont f = font();
    f.setFamilies(PdfFonts::families());
    f.setStyleStrategy(QFont::PreferDefault);
    if (made.size() < 64)
        made.emplace(key, f);
    return f;
}

} // namespace orvane
