#include "shared/pdf/pdf_fonts.h"

#include "shared/pdf/pdf_font_file.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

#include <stdexcept>

static void initFontResources()
{
    Q_INIT_RESOURCE(fonts);
}

namespace orvane {

namespace {

int loadFont(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return QFontDatabase::addApplicationFontFromData(preparedPdfFont(file.readAll(), PdfFonts::ownFamily()));
}

} // namespace

QString PdfFonts::family()
{
    static QString loaded;
    if (!loaded.isEmpty())
        return loaded;
    initFontResources();
    const int regular = loadFont(regularAsset());
    const int bold = loadFont(boldAsset());
    if (regular < 0 || bold < 0)
        throw std::runtime_error("The PDF fonts could not be loaded.");
    const QStringList families = QFontDatabase::applicationFontFamilies(regular);
    if (families.isEmpty())
        throw std::runtime_error("The PDF fonts could not be loaded.");
    loaded = families.first();
    return loaded;
}

} // namespace orvane
