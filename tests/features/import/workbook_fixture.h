#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <utility>

#include <zip.h>

namespace orvane::test {

// A ZIP archive made of the given parts (name, content), zipped by hand so that each part can be shaped to
// the case.
inline QByteArray zipParts(const QList<std::pair<QString, QByteArray>> &parts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.zip"));
    int error = 0;
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QList<QByteArray> kept; // the sources read from these until the archive is closed
    for (const auto &[name, content] : parts) {
        kept.append(content);
        zip_source_t *source =
            zip_source_buffer(archive, kept.last().constData(), zip_uint64_t(kept.last().size()), 0);
        zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A workbook whose first sheet holds `sheetData` (the inside of <sheetData>) in the part for sheet 1, with
// the shared strings given.
inline QByteArray simpleWorkbook(const QByteArray &sheetData, const QList<QByteArray> &shared = {})
{
    QByteArray strings = "<sst>";
    for (const QByteArray &s : shared)
        strings += "<si><t>" + s + "</t></si>";
    strings += "</sst>";
    return zipParts({
        {QStringLiteral("xl/workbook.xml"),
         R"(<workbook xmlns:r="urn:r"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {QStringLiteral("xl/sharedStrings.xml"), strings},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>"},
    });
}

} // namespace orvane::test
