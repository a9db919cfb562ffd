#include "shared/pdf/pdf_fonts.h"

#include "shared/pdf/pdf_font_file.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QStandardPaths>

#include <mutex>
#include <stdexcept>

static void initFontResources()
{
    Q_INIT_RESOURCE(fonts);
}

namespace orvane {

namespace {

int loadFont(const QString &path, const QString &family)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return QFontDatabase::addApplicationFontFromData(preparedPdfFont(file.readAll(), family));
}

// The scripts of the names, addresses and items of this market that Roboto lacks, each with the files of
// the face that holds it: Noto's on Linux, then Nirmala UI's (every Indian script in one) on Windows.
struct ScriptFace
{
    const char *script;
    QStringList files; // regular first, then bold; those found are loaded
};

QList<ScriptFace> scriptFaces()
{
    QList<ScriptFace> faces;
    for (const char *script : {"Devanagari", "Bengali", "Gujarati", "Gurmukhi", "Kannada", "Malayalam", "Oriya",
                               "Tamil", "Telugu"}) {
        const QString name = QStringLiteral("NotoSans") + QLatin1String(script);
        faces.append({script, {name + QStringLiteral("-Regular.ttf"), name + QStringLiteral("-Bold.ttf")}});
    }
    // Windows 10 keeps Nirmala UI in two files, Windows 11 in one collection.
    faces.append({"Nirmala", {QStringLiteral("Nirmala.ttf"), QStringLiteral("NirmalaB.ttf"), QStringLiteral("Nirmala.ttc")}});
    return faces;
}

// The first of the font folders (and Debian's folder of the Noto families in each) that holds `file`.
QString fontFile(const QString &file)
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    folders.append(QStringLiteral("/usr/share/fonts"));
    for (const QString &folder : std::as_const(folders)) {
        for (const QString &sub : {QString(), QStringLiteral("/truetype/noto"), QStringLiteral("/noto")}) {
            const QString path = folder + sub + QLatin1Char('/') + file;
            if (QFile::exists(path))
                return path;
        }
    }
    return {};
}

struct Loaded
{
    QString roboto;
    QStringList families;
    QRawFont robotoRaw;
};

const Loaded &loaded()
{
    static Loaded fonts;
    static std::once_flag once;
    std::call_once(once, [] {
        initFontResources();
        const int regular = loadFont(PdfFonts::regularAsset(), PdfFonts::ownFamily());
        const int bold = loadFont(PdfFonts::boldAsset(), PdfFonts::ownFamily());
        if (regular < 0 || bold < 0)
            return;
        const QStringList names = QFontDatabase::applicationFontFamilies(regular);
        if (names.isEmpty())
            return;
        fonts.roboto = names.first();
        fonts.families.append(fonts.roboto);
        QFile file(PdfFonts::regularAsset());
        if (file.open(QIODevice::ReadOnly))
            fonts.robotoRaw = QRawFont(file.readAll(), 12);
        for (const ScriptFace &face : scriptFaces()) {
            const QString own = QStringLiteral("Orvane ") + QLatin1String(face.script);
            QString family;
            for (const QString &name : face.files) {
                const QString path = fontFile(name);
                const int id = path.isEmpty() ? -1 : loadFont(path, own);
                if (id >= 0 && family.isEmpty())
                    family = QFontDatabase::applicationFontFamilies(id).value(0);
            }
            if (!family.isEmpty())
                fonts.families.append(family);
        }
    });
    return fonts;
}

} // namespace

QString PdfFonts::family()
{
    const QString &roboto = loaded().roboto;
    if (roboto.isEmpty())
        throw std::runtime_error("The PDF fonts could not be loaded.");
    return roboto;
}

QStringList PdfFonts::families()
{
    family();
    return loaded().families;
}

bool PdfFonts::robotoHolds(const QString &text)
{
    const QRawFont &raw = loaded().robotoRaw;
    for (const QChar c : text) {
        if (c.unicode() < 0x250 || c.isSpace() || c.isSurrogate())
            continue;
        if (!raw.supportsCharacter(c))
            return false;
    }
    return true;
}

} // namespace orvane
