#pragma once

#include <QString>

namespace orvane {

// Roboto (regular and bold) loaded once from the application's resources. Every PDF writes its text in it,
// so the fonts are embedded and a document looks the same on every machine. The program's copy is loaded
// under a family name of its own, so that a Roboto installed on the machine is never used in its place.
class PdfFonts
{
public:
    // The font family to use; throws std::runtime_error when the font files cannot be loaded.
    static QString family();

    // The family name the program's copy is loaded under.
    static QString ownFamily() { return QStringLiteral("Orvane Roboto"); }
    static QString regularAsset() { return QStringLiteral(":/assets/fonts/Roboto-Regular.ttf"); }
    static QString boldAsset() { return QStringLiteral(":/assets/fonts/Roboto-Bold.ttf"); }
};

} // namespace orvane
