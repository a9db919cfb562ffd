#include "shared/pdf/pdf_font_file.h"
#include "shared/pdf/pdf_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

QByteArray asset(const QString &path)
{
    PdfFonts::family(); // registers the resources
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// --- the faces every PDF is written in

TEST(PdfFonts, OnlyTheProgramsOwnFacesAnswerToTheFamily)
{
    // A Roboto installed on the machine (another version, other weights) never stands in for the program's.
    QStringList styles = QFontDatabase::styles(PdfFonts::family());
    styles.sort();
    EXPECT_EQ(styles, (QStringList {u"Bold"_s, u"Regular"_s}));
}

TEST(PdfFonts, AsLoadedEveryCharacterHasTheSameGlyphAndWidth)
{
    // Every code point of the planes the fonts reach, surrogates left out, in one string.
    QString all;
    for (char32_t c = 1; c <= 0x2FFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            all += QString::fromUcs4(&c, 1);
    }
    for (const QString &path : {PdfFonts::regularAsset(), PdfFonts::boldAsset()}) {
        const QByteArray original = asset(path);
        const QRawFont before(original, 12);
        const QRawFont after(preparedPdfFont(original, PdfFonts::ownFamily()), 12);
        ASSERT_TRUE(before.isValid() && after.isValid()) << path.toStdString();
        EXPECT_EQ(after.familyName(), PdfFonts::ownFamily());
        EXPECT_EQ(after.styleName(), before.styleName());
        const QList<quint32> glyphs = before.glyphIndexesForString(all);
        EXPECT_EQ(after.glyphIndexesForString(all), glyphs) << path.toStdString();
        EXPECT_GT(glyphs.size() - glyphs.count(0), 2000); // the map was read, not left empty
        EXPECT_EQ(after.advancesForGlyphIndexes(glyphs), before.advancesForGlyphIndexes(glyphs));
    }
}

TEST(PdfFonts, AFileThatCannotBeReadAsAFontComesBackAsItIs)
{
    const QByteArray font = asset(PdfFonts::regularAsset());
    for (const QByteArray &bytes : {QByteArray(), QByteArray("not a font at all"), font.left(200)})
        EXPECT_EQ(preparedPdfFont(bytes, PdfFonts::ownFamily()), bytes) << bytes.size();
}

} // namespace
} // namespace orvane
