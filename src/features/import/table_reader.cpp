#include "features/import/table_reader.h"

#include "core/api_exception.h"

#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

const QString kNotXlsx = u"That does not look like an Excel (.xlsx) file."_s;
const QString kEmptySheet = u"The first sheet of the workbook is empty."_s;
const QString kTooLarge = u"That file is too large to import."_s;

struct ZipCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

Archive openArchive(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw FormatError(kNotXlsx);
    }
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        throw FormatError(kNotXlsx);
    }
    return Archive(archive);
}

std::optional<zip_uint64_t> partIndex(zip_t *archive, const QString &name)
{
    const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return std::nullopt;
    return zip_uint64_t(index);
}

// Walks one part's XML as it inflates. `onToken` sees the reader after each token it is given; a
// declaration, a malformed document or a part past the limits is a format error. The shared strings and
// the sheet are read by their plain names, without the cost of resolving namespaces.
enum class Namespaces { Resolved, Plain };

template<typename OnToken>
void streamPart(zip_t *archive, zip_uint64_t index, OnToken &&onToken,
                Namespaces namespaces = Namespaces::Resolved)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        throw FormatError(kNotXlsx);
    const qint64 packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
    const qint64 limit = std::min(kMaxXlsxPartBytes, std::max<qint64>(packed, 1) * kMaxXlsxInflation);
    if ((stat.valid & ZIP_STAT_SIZE) && qint64(stat.size) > limit)
        throw FormatError(kTooLarge);
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file)
        throw FormatError(kNotXlsx);

    QXmlStreamReader xml;
    xml.setNamespaceProcessing(namespaces == Namespaces::Resolved);
    auto pump = [&] {
        while (true) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return;
                throw FormatError(xml.errorString());
            }
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                throw FormatError(u"The file declares its own document type, which cannot be imported."_s);
            if (token == QXmlStreamReader::EndDocument)
                return;
            onToken(xml);
        }
    };
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    while (true) {
        const zip_int64_t read = zip_fread(file.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (read < 0)
            throw FormatError(kNotXlsx);
        if (read == 0)
            break;
        total += read;
        if (total > limit) // the sizes in the directory may lie; the bytes do not
            throw FormatError(kTooLarge);
        xml.addData(QByteArray(chunk.constData(), qsizetype(read)));
        pump();
    }
    if (xml.hasError())
        throw FormatError(xml.errorString());
    if (!xml.atEnd())
        throw FormatError(u"Premature end of document."_s);
}

// A cell reference's column, 0 for A; -1 when the reference has no leading capitals. Letters past XFD are
// refused before they can be counted any further.
int columnOf(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
        if (column > kMaxXlsxColumns)
            throw FormatError(kNotXlsx);
    }
    return column - 1;
}

qsizetype sharedIndex(const QString &raw)
{
    bool ok = false;
    const qlonglong index = raw.toLongLong(&ok);
    if (!ok)
        throw FormatError(u"\""_s + raw + u"\" is not a whole number."_s);
    return qsizetype(index);
}

// The first sheet's part name, through the workbook's relationships.
QString sheetPartName(zip_t *archive, zip_uint64_t workbook)
{
    std::optional<QString> id;
    streamPart(archive, workbook, [&](QXmlStreamReader &xml) {
        if (id || !xml.isStartElement() || xml.qualifiedName() != u"sheet"_s)
            return;
        id = QString();
        for (const QXmlStreamAttribute &attribute : xml.attributes()) {
            if (attribute.name() == u"id"_s) {
                id = attribute.value().toString();
                break;
            }
        }
    });
    QString target = u"worksheets/sheet1.xml"_s;
    const std::optional<zip_uint64_t> rels = partIndex(archive, u"xl/_rels/workbook.xml.rels"_s);
    if (rels && id && !id->isEmpty()) {
        streamPart(archive, *rels, [&](QXmlStreamReader &xml) {
            if (!xml.isStartElement() || xml.qualifiedName() != u"Relationship"_s)
                return;
            const QXmlStreamAttributes attributes = xml.attributes();
            if (attributes.value(u"Id"_s) != *id)
                return;
            if (!attributes.hasAttribute(u"Target"_s))
                throw std::runtime_error("a sheet relationship without a target");
            target = attributes.value(u"Target"_s).toString();
        });
    }
    return target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
}

QStringList sharedStrings(zip_t *archive)
{
    QStringList strings;
    const std::optional<zip_uint64_t> part = partIndex(archive, u"xl/sharedStrings.xml"_s);
    if (!part)
        return strings;
    int siDepth = 0; // > 0 inside an si
    int tDepth = 0; // > 0 inside a t of it
    QString current;
    streamPart(
        archive, *part,
        [&](QXmlStreamReader &xml) {
            if (xml.isStartElement()) {
                if (siDepth > 0) {
                    ++siDepth;
                    if (tDepth > 0)
                        ++tDepth;
                    else if (xml.qualifiedName() == u"t"_s)
                        tDepth = 1;
                } else if (xml.qualifiedName() == u"si"_s) {
                    siDepth = 1;
                    current.resize(0);
                }
            } else if (xml.isEndElement()) {
                if (siDepth == 0)
                    return;
                if (tDepth > 0)
                    --tDepth;
                if (--siDepth == 0) {
                    if (strings.size() >= kMaxImportRows * 16)
                        throw FormatError(kTooLarge);
                    strings.append(current);
                }
            } else if (xml.isCharacters() && tDepth > 0) {
                current.append(xml.text());
            }
        },
        Namespaces::Plain);
    return strings;
}

// A cell's "t": a number when absent.
enum class CellType { Number, Shared, Inline, Boolean, Other };

CellType typeOf(const QXmlStreamAttributes &attributes)
{
    if (!attributes.hasAttribute(u"t"_s))
        return CellType::Number;
    const QStringView type = attributes.value(u"t"_s);
    if (type == u"n")
        return CellType::Number;
    if (type == u"s")
        return CellType::Shared;
    if (type == u"inlineStr")
        return CellType::Inline;
    if (type == u"b")
        return CellType::Boolean;
    return CellType::Other;
}

// Reads the rows of a sheet part as its tokens pass.
class SheetRows
{
public:
    explicit SheetRows(const QStringList &shared)
        : m_shared(shared)
    { }

    void token(QXmlStreamReader &xml)
    {
        if (xml.isStartElement())
            start(xml);
        else if (xml.isEndElement())
            end();
        else if (xml.isCharacters() && m_cellDepth > 0) {
            if (m_vDepth > 0)
                m_raw.append(xml.text());
            if (m_tDepth > 0)
                m_inline.append(xml.text());
        }
    }

    CsvTable take() { return std::move(m_table); }

private:
    void start(QXmlStreamReader &xml)
    {
        ++m_depth;
        const QStringView name = xml.qualifiedName();
        if (m_cellDepth > 0) {
            if (m_vDepth > 0)
                ++m_vDepth;
            else if (!m_sawV && m_depth == m_cellDepth + 1 && name == u"v"_s) {
                m_vDepth = 1;
                m_sawV = true;
            }
            if (m_tDepth > 0)
                ++m_tDepth;
            else if (name == u"t"_s)
                m_tDepth = 1;
            return;
        }
        if (m_rowDepth > 0) {
            if (m_depth == m_rowDepth + 1 && name == u"c"_s) {
                m_cellDepth = m_depth;
                const QXmlStreamAttributes attributes = xml.attributes();
                m_hasReference = attributes.hasAttribute(u"r"_s);
                m_column = m_hasReference ? columnOf(attributes.value(u"r"_s)) : -1;
                m_type = typeOf(attributes);
                m_raw.resize(0); // keeps the buffers for the next cell
                m_inline.resize(0);
                m_sawV = false;
            }
            return;
        }
        if (name == u"row"_s) {
            m_rowDepth = m_depth;
            m_row.clear();
            m_row.reserve(m_lastRowSize);
        }
    }

    void end()
    {
        if (m_cellDepth > 0) {
            if (m_depth == m_cellDepth) {
                m_cellDepth = 0;
                addCell();
            } else {
                if (m_vDepth > 0)
                    --m_vDepth;
                if (m_tDepth > 0)
                    --m_tDepth;
            }
        } else if (m_depth == m_rowDepth) {
            m_rowDepth = 0;
            bool any = false;
            for (const QString &cell : std::as_const(m_row))
                any = any || !cell.isEmpty();
            m_lastRowSize = m_row.size();
            if (any) {
                if (m_table.size() >= kMaxImportRows)
                    throw FormatError(kTooLarge);
                m_table.append(std::move(m_row));
            }
            m_row.clear();
        }
        --m_depth;
    }

    void addCell()
    {
        if (m_hasReference) {
            while (m_row.size() < m_column)
                m_row.append(QString());
        }
        if (m_row.size() >= kMaxXlsxColumns)
            throw FormatError(kNotXlsx);
        QString value;
        if (m_type == CellType::Shared) {
            if (!m_raw.isEmpty()) {
                const qsizetype index = sharedIndex(m_raw.trimmed());
                if (index < 0 || index >= m_shared.size())
                    throw std::out_of_range("a shared-string reference outside the list");
                value = m_shared.at(index);
            }
        } else if (m_type == CellType::Inline) {
            value = m_inline;
        } else if (m_type == CellType::Boolean) {
            value = m_raw == u"1"_s ? u"TRUE"_s : u"FALSE"_s;
        } else if (m_type == CellType::Number) {
            value = _xlsxNumberText(m_raw);
        } else {
            value = m_raw;
        }
        m_row.append(value.trimmed());
    }

    const QStringList &m_shared;
    CsvTable m_table;
    QStringList m_row;
    qsizetype m_lastRowSize = 0;
    int m_depth = 0;
    int m_rowDepth = 0; // the open row's depth, 0 outside rows
    int m_cellDepth = 0; // the open cell's depth, 0 outside cells
    int m_vDepth = 0;
    int m_tDepth = 0;
    bool m_sawV = false;
    bool m_hasReference = false;
    int m_column = -1;
    CellType m_type = CellType::Number;
    QString m_raw;
    QString m_inline;
};

} // namespace

QString _xlsxNumberText(const QString &raw)
{
    bool ok = false;
    const double value = raw.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return raw;
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    if (std::fabs(value) >= 1e15)
        return raw;
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == u"-0"_s ? u"0"_s : text;
}

CsvTable _readXlsx(const QByteArray &bytes)
{
    Archive archive = openArchive(bytes);
    const std::optional<zip_uint64_t> workbook = partIndex(archive.get(), u"xl/workbook.xml"_s);
    if (!workbook)
        throw FormatError(kNotXlsx);
    const QString sheetName = sheetPartName(archive.get(), *workbook);
    const std::optional<zip_uint64_t> sheet = partIndex(archive.get(), sheetName);
    if (!sheet)
        throw FormatError(kEmptySheet);
    const QStringList shared = sharedStrings(archive.get());
    SheetRows rows(shared);
    streamPart(
        archive.get(), *sheet, [&](QXmlStreamReader &xml) { rows.token(xml); }, Namespaces::Plain);
    CsvTable table = rows.take();
    if (table.isEmpty())
        throw FormatError(kEmptySheet);
    return table;
}

CsvTable readTable(const QByteArray &bytes, const QString &fileName)
{
    if (bytes.size() > kMaxImportFileBytes)
        throw FormatError(kTooLarge);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    if (extension == u"xlsx"_s)
        return _readXlsx(bytes);
    if (extension == u"xls"_s) {
        throw FormatError(u"Old Excel files (.xls) cannot be read. In Excel choose Save As → Excel Workbook "
                          u"(.xlsx) or CSV, then try again."_s);
    }
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    CsvTable table = parseCsv(text);
    if (table.size() > kMaxImportRows)
        throw FormatError(kTooLarge);
    return table;
}

} // namespace orvane
