#pragma once

#include <QString>
#include <QStringList>

namespace orvane {

// Roboto (regular and bold) loaded once from the application's resources. Every PDF writes its text in it,
// so the fonts are embedded and a document looks the same on every machine. The program's copy is loaded
// under a family name of its own, so that a Roboto installed on the machine is never used in its place.
//
// Roboto holds the Latin letters only. A name, address or item in an Indian script is written in a face of
// the machine that holds that script, embedded beside Roboto: the Noto family of each script on Linux
// (Debian's fonts-noto-core, in the system's font folder), Nirmala UI on Windows. They are read from the
// font folder by file name and loaded under names of the program's own as Roboto is, so that the PDF
// writer reads them as fast, and only these faces, never another font of the same name, stand in.
class PdfFonts
{
public:
    // The font family to use; throws std::runtime_error when the font files cannot be loaded.
    static QString family();

    // Roboto's family first, then the families that hold the Indian scripts, in the order a missing glyph
    // is looked for; the fonts are loaded on the first call.
    static QStringList families();

    // Whether Roboto draws every character of `text`; otherwise the text needs a face of `families()`.
    static bool robotoHolds(const QString &text);

    // The family name the program's copy is loaded under.
    static QString ownFamily() { return QStringLiteral("Orvane Roboto"); }
    static QString regularAsset() { return QStringLiteral(":/assets/fonts/Roboto-Regular.ttf"); }
    static QString boldAsset() { return QStringLiteral(":/assets/fonts/Roboto-Bold.ttf"); }
};

} // namespace orvane
