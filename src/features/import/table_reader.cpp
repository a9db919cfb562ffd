/*
 * Turns the bytes of a CSV file or Excel workbook into rows of text, handed one at a time to a
 * sink. The file name's extension picks the reader: CSV goes to the shared parser, while a
 * workbook is opened in memory as a zip archive and its first sheet found through the workbook's
 * relationships. Shared strings are loaded whole before the sheet is scanned, because cells name
 * them by index. All parts are read through PartReader, which holds each to its size limit. Rows
 * leave before the end is seen, so a sink may already have some when an exception ends the read.
 */
#include "features/import/table_reader.h"

#include "core/api_exception.h"
#include "features/import/xml_scanner.h"

#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

const QString kNotXlsx = u"That does not look like an Excel (.xlsx) file."_s;
// Used both when the sheet's part is not in the archive and when the sheet has no row with a
// non-empty cell.
const QString kEmptySheet = u"The first sheet of the workbook is empty."_s;
const QString kTooLarge = u"That file is too large to import."_s;

struct ZipCloser
{
    // Discarding closes the archive without writing anything back, which is all that a read-only
    // one needs.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

// The archive reads straight from `bytes`: the 0 passed to zip_source_buffer_create leaves the
// buffer with the caller, so it must stay alive and unchanged until the Archive is gone.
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
        // A failed open leaves the source with us, so it is freed here; after a successful one the
        // archive owns it and must be the only one to free it.
        zip_source_free(source);
        throw FormatError(kNotXlsx);
    }
    return Archive(archive);
}

// Names are compared as the raw bytes stored in the archive, case included; a part that is not
// there gives nullopt, and each caller decides whether that is an error.
std::optional<zip_uint64_t> partIndex(zip_t *archive, const QString &name)
{
    const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return std::nullopt;
    return zip_uint64_t(index);
}

// How far a part may inflate: 256 MiB and 200 times its packed size. A part whose directory entry already
// says more is refused before it is opened.
qint64 partLimit(zip_t *archive, zip_uint64_t index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        throw FormatError(kNotXlsx);
    const qint64 packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
    // A part packed into 1,000 bytes may inflate to 200,000; one packed into 2 MiB would get 400
    // MiB and is cut to 256 MiB. An unknown or zero packed size counts as one byte, so the limit
    // is never 0.
    const qint64 limit = std::min(kMaxXlsxPartBytes, std::max<qint64>(packed, 1) * kMaxXlsxInflation);
    if ((stat.valid & ZIP_STAT_SIZE) && qint64(stat.size) > limit)
        throw FormatError(kTooLarge);
    return limit;
}

// One part opened to inflate, held to its limit as it is read.
class PartReader
{
public:
    PartReader(zip_t *archive, zip_uint64_t index)
        : m_limit(partLimit(archive, index))
        , m_file(zip_fopen_index(archive, index, 0))
    {
        if (!m_file)
            throw FormatError(kNotXlsx);
    }

    // The next bytes into `into`, at most `size` of them; 0 at the end of the part.
    qsizetype read(char *into, qsizetype size)
    {
        const zip_int64_t read = zip_fread(m_file.get(), into, zip_uint64_t(size));
        if (read < 0)
            throw FormatError(kNotXlsx);
        m_total += read;
        // Checked before the bytes are handed back, so the caller never sees the chunk that
        // crosses the limit.
        if (m_total > m_limit) // the sizes in the directory may lie; the bytes do not
            throw FormatError(kTooLarge);
        return qsizetype(read);
    }

private:
    // Declared before m_file so that it is initialised first: partLimit must be able to refuse the
    // part before zip_fopen_index opens it.
    qint64 m_limit;
    std::unique_ptr<zip_file_t, ZipFileCloser> m_file;
    qint64 m_total = 0;
};

// Walks one small part's XML (the workbook, its relationships) as it inflates. `onToken` sees the reader
// after each token it is given; a declaration, a malformed document or a part past the limits is a format
// error.
template<typename OnToken>
void streamPart(zip_t *archive, zip_uint64_t index, OnToken &&onToken)
{
    PartReader part(archive, index);

    QXmlStreamReader xml;
    auto pump = [&] {
        while (true) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::Invalid) {
                // Running out of input only means that the next chunk is needed: the reader
                // carries on from here after addData. Other errors are final.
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
    while (true) {
        const qsizetype read = part.read(chunk.data(), chunk.size());
        if (read == 0)
            break;
        // Copies just the bytes read, since the next read overwrites the chunk and its tail may
        // hold older bytes.
        xml.addData(QByteArray(chunk.constData(), read));
        pump();
    }
    // After the last chunk the premature end that pump let pass is a real error, and it is
    // reported here.
    if (xml.hasError())
        throw FormatError(xml.errorString());
    // An empty part never reaches pump and so sets no error; this check refuses it.
    if (!xml.atEnd())
        throw FormatError(u"Premature end of document."_s);
}

// A cell reference's column, 0 for A; -1 when the reference has no leading capitals. Letters past XFD are
// refused before they can be counted any further.
int columnOf(QByteArrayView reference)
{
    int column = 0;
    for (const char c : reference) {
        if (c < 'A' || c > 'Z')
            break;
        // Counts in base 26 with A as 1 rather than 0: "B7" gives 2 and returns 1, "AA1" gives 1,
        // then 27, and returns 26. With no letters the count stays 0 and returns -1.
        column = column * 26 + (c - 'A' + 1);
        if (column > kMaxXlsxColumns)
            throw FormatError(kNotXlsx);
    }
    return column - 1;
}

// The first sheet's part name, through the workbook's relationships.
QString sheetPartName(zip_t *archive, zip_uint64_t workbook)
{
    std::optional<QString> id;
    streamPart(archive, workbook, [&](QXmlStreamReader &xml) {
        if (id || !xml.isStartElement() || xml.qualifiedName() != u"sheet"_s)
            return;
        // Set even before an id is found, so that later sheets are passed over when the first one
        // has none. The id is matched by its local name, whatever prefix the file uses.
        id = QString();
        for (const QXmlStreamAttribute &attribute : xml.attributes()) {
            if (attribute.name() == u"id"_s) {
                id = attribute.value().toString();
                break;
            }
        }
    });
    // Stands when the relationships part is missing, the sheet has no id, or no relationship
    // carries that id.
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
    // A target with a leading slash counts from the archive's root, others from xl/:
    // "/xl/worksheets/sheet2.xml" and "worksheets/sheet2.xml" both give
    // "xl/worksheets/sheet2.xml".
    return target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
}

// Feeds one big part to a scanner as it inflates, a chunk at a time; never the whole part in memory.
void scanPart(zip_t *archive, zip_uint64_t index, XmlScanner::Handler &handler)
{
    PartReader part(archive, index);
    constexpr qsizetype kChunk = 64 * 1024;
    XmlScanner scanner(handler);
    QByteArray buffer;
    qsizetype kept = 0; // bytes the scanner left at the buffer's start
    while (true) {
        // Each read goes in behind the kept bytes, so the buffer grows only when those and a full
        // chunk do not fit. An element cut by a chunk's end is thus completed by the next one.
        if (buffer.size() < kept + kChunk)
            buffer.resize(kept + kChunk);
        const qsizetype read = part.read(buffer.data() + kept, kChunk);
        if (read == 0)
            break;
        const qsizetype available = kept + read;
        const qsizetype used = scanner.feed(QByteArrayView(buffer.constData(), available));
        kept = available - used;
        // If the scanner used 65,000 of 65,536 bytes, the last 536 move to the front and the next
        // read starts after them. With none used they are already in place. The ranges may
        // overlap, hence memmove.
        if (kept > 0 && used > 0)
            std::memmove(buffer.data(), buffer.constData() + used, size_t(kept));
    }
    scanner.finish(kept);
}

// The shared-string table: every string's UTF-8 bytes back to back.
class SharedStrings : public XmlScanner::Handler
{
public:
    qsizetype size() const { return m_ends.size(); }
    // String i runs from the end of the one before it to its own end: "Name" and "Age" are kept as
    // "NameAge" with ends 4 and 7, so index 1 starts at 4 and is 3 bytes long. The index must be
    // within size(), and the view lasts only while the table is unchanged.
    QByteArrayView at(qsizetype index) const
    {
        const quint32 start = index == 0 ? 0 : m_ends.at(index - 1);
        return QByteArrayView(m_bytes.constData() + start, qsizetype(m_ends.at(index) - start));
    }

    void startElement(QByteArrayView name, QByteArrayView) override
    {
        ++m_depth;
        if (m_siDepth == 0) {
            if (name == "si")
                m_siDepth = m_depth;
        } else if (m_tDepth == 0 && name == "t") {
            // An si may hold several t elements, as formatted runs do; their texts follow one
            // another in m_bytes and become one string.
            m_tDepth = m_depth;
        }
    }
    void endElement() override
    {
        if (m_tDepth == m_depth)
            m_tDepth = 0;
        if (m_siDepth == m_depth) {
            m_siDepth = 0;
            if (m_ends.size() >= kMaxImportRows * 16)
                throw FormatError(kTooLarge);
            // Added for an empty si too, since skipping one would shift the index of every string
            // after it.
            m_ends.append(quint32(m_bytes.size())); // the part's limit keeps this far below 4 GiB
        }
        --m_depth;
    }
    bool wantsText() const override { return m_tDepth > 0; }
    void text(QByteArrayView piece) override { m_bytes.append(piece); }

private:
    QByteArray m_bytes;
    QList<quint32> m_ends;
    int m_depth = 0;
    int m_siDepth = 0; // the open si's depth, 0 outside
    int m_tDepth = 0; // the open t's depth inside it, 0 outside
};

SharedStrings sharedStrings(zip_t *archive)
{
    SharedStrings strings;
    if (const std::optional<zip_uint64_t> part = partIndex(archive, u"xl/sharedStrings.xml"_s))
        scanPart(archive, *part, strings);
    return strings;
}

// Up to 12 plain digits are summed directly, without making a QString per cell. Anything else goes
// through toLongLong, which also accepts a sign; a negative index is refused by addCell's range
// check.
qsizetype sharedIndex(QByteArrayView raw)
{
    const QByteArrayView digits = raw.trimmed();
    qsizetype index = 0;
    bool plain = !digits.isEmpty() && digits.size() <= 12;
    for (qsizetype i = 0; plain && i < digits.size(); ++i) {
        plain = digits[i] >= '0' && digits[i] <= '9';
        index = index * 10 + (digits[i] - '0');
    }
    if (plain)
        return index;
    bool ok = false;
    const qlonglong value = QString::fromUtf8(digits).toLongLong(&ok);
    if (!ok)
        throw FormatError(u"\""_s + QString::fromUtf8(digits) + u"\" is not a whole number."_s);
    return qsizetype(value);
}

// A cell's "t": a number when absent.
enum class CellType { Number, Shared, Inline, Boolean, Other };

CellType typeOf(std::optional<QByteArrayView> type)
{
    if (!type || *type == "n")
        return CellType::Number;
    if (*type == "s")
        return CellType::Shared;
    if (*type == "inlineStr")
        return CellType::Inline;
    if (*type == "b")
        return CellType::Boolean;
    // Takes in types such as "str", a formula's text; addCell keeps their raw value as it stands.
    return CellType::Other;
}

// A number cell's raw value when it is a whole number written plainly (no sign but "-", no leading zero, at
// most 15 digits): the text the import shows is the raw text itself.
bool isPlainWhole(QByteArrayView raw)
{
    const qsizetype sign = raw.startsWith('-') ? 1 : 0;
    const qsizetype digits = raw.size() - sign;
    // "0", "120" and "-5" pass; "-0", "007" and "1.0" do not and go to _xlsxNumberText. Fifteen
    // digits match that function's 1e15 bound, so both ways give the same text.
    if (digits < 1 || digits > 15 || (raw[sign] == '0' && (digits > 1 || sign)))
        return false;
    for (qsizetype i = sign; i < raw.size(); ++i) {
        if (raw[i] < '0' || raw[i] > '9')
            return false;
    }
    return true;
}

// Reads the rows of a sheet part as its elements pass, handing each row that holds something on.
class SheetRows : public XmlScanner::Handler
{
public:
    // Both arguments are held by reference and must outlive the scan.
    SheetRows(const SharedStrings &shared, const TableRowSink &onRow)
        : m_shared(shared)
        , m_onRow(onRow)
    { }

    qsizetype rows() const { return m_rows; }

    void startElement(QByteArrayView name, QByteArrayView attributes) override
    {
        ++m_depth;
        if (m_cellDepth > 0) {
            // Only the first v directly under the cell counts as its value, while a t is taken at
            // any depth, because inline text may sit inside runs.
            if (m_vDepth == 0 && !m_sawV && m_depth == m_cellDepth + 1 && name == "v") {
                m_vDepth = m_depth;
                m_sawV = true;
            }
            if (m_tDepth == 0 && name == "t")
                m_tDepth = m_depth;
            return;
        }
        if (m_rowDepth > 0) {
            if (m_depth == m_rowDepth + 1 && name == "c")
                startCell(attributes);
            return;
        }
        if (name == "row") {
            m_rowDepth = m_depth;
            m_row.resize(0);
        }
    }

    void endElement() override
    {
        if (m_cellDepth > 0) {
            if (m_depth == m_cellDepth) {
                m_cellDepth = 0;
                addCell();
            } else {
                if (m_vDepth == m_depth)
                    m_vDepth = 0;
                if (m_tDepth == m_depth)
                    m_tDepth = 0;
            }
        } else if (m_depth == m_rowDepth) {
            m_rowDepth = 0;
            endRow();
        }
        // Lowered last, because the comparisons above need the closing element's own depth. The
        // depth is at least 1 there, so a marker at 0 never matches.
        --m_depth;
    }

    bool wantsText() const override { return m_vDepth > 0 || m_tDepth > 0; }

    void text(QByteArrayView piece) override
    {
        if (m_vDepth > 0)
            m_raw.append(piece);
        if (m_tDepth > 0)
            m_inline.append(piece);
    }

private:
    void startCell(QByteArrayView attributes)
    {
        m_cellDepth = m_depth;
        const std::optional<QByteArrayView> reference = XmlScanner::attribute(attributes, "r", m_scratch);
        // Turned into a number before the next attribute lookup, which is given the same scratch
        // buffer.
        m_column = reference ? columnOf(*reference) : -1;
        m_type = typeOf(XmlScanner::attribute(attributes, "t", m_scratch));
        m_raw.resize(0); // keeps the buffers for the next cell
        m_inline.resize(0);
        m_sawV = false;
    }

    void addCell()
    {
        // Sheets leave out empty cells, so the gap is filled: after A alone, a cell in D adds two
        // empty texts and lands at index 3. A cell without a reference has column -1 and takes the
        // next position.
        while (m_row.size() < m_column)
            m_row.append(QString());
        // columnOf already bounds the referenced columns; this also stops a row that grows by
        // cells without references.
        if (m_row.size() >= kMaxXlsxColumns)
            throw FormatError(kNotXlsx);
        QString value;
        switch (m_type) {
        case CellType::Shared:
            if (!m_raw.isEmpty()) {
                const qsizetype index = sharedIndex(m_raw);
                if (index < 0 || index >= m_shared.size())
                    throw std::out_of_range("a shared-string reference outside the list");
                value = QString::fromUtf8(m_shared.at(index));
            }
            break;
        case CellType::Inline:
            value = QString::fromUtf8(m_inline);
            break;
        case CellType::Boolean:
            value = m_raw == "1" ? u"TRUE"_s : u"FALSE"_s;
            break;
        case CellType::Number:
            // The common case skips the conversion to double and the trim: the text is empty or
            // only digits and a minus sign.
            if (m_raw.isEmpty() || isPlainWhole(m_raw)) {
                m_row.append(QString::fromLatin1(m_raw));
                return;
            }
            value = _xlsxNumberText(QString::fromUtf8(m_raw));
            break;
        case CellType::Other:
            value = QString::fromUtf8(m_raw);
            break;
        }
        m_row.append(value.trimmed());
    }

    void endRow()
    {
        bool any = false;
        for (const QString &cell : std::as_const(m_row))
            any = any || !cell.isEmpty();
        // Rows with nothing but empty cells are not handed on and do not count towards the limit.
        if (!any)
            return;
        if (m_rows >= kMaxImportRows)
            throw FormatError(kTooLarge);
        ++m_rows;
        // The list is cleared and refilled for the next row, so a sink must copy what it wants to
        // keep.
        m_onRow(m_row);
    }

    const SharedStrings &m_shared;
    const TableRowSink &m_onRow;
    QStringList m_row;
    qsizetype m_rows = 0; // handed on so far
    int m_depth = 0;
    int m_rowDepth = 0; // the open row's depth, 0 outside rows
    int m_cellDepth = 0; // the open cell's depth, 0 outside cells
    int m_vDepth = 0; // the cell's first v's depth while it is open
    int m_tDepth = 0; // the depth of an open t below the cell
    bool m_sawV = false;
    int m_column = -1;
    CellType m_type = CellType::Number;
    QByteArray m_raw;
    QByteArray m_inline;
    QByteArray m_scratch;
};

} // namespace

// Gives a stored number as plain text: "1.5E3" becomes "1500" and "0.30000000000000004" becomes
// "0.3". Text that is no finite number, or a size of 1e15 and more, comes back unchanged.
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
    // Whole numbers have returned by now, so there is always a decimal point to stop the loop:
    // 9.9999999 is rounded to "10.000000" and trimmed to "10", not "1".
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and would otherwise show as "-0".
    return text == u"-0"_s ? u"0"_s : text;
}

void _readXlsxRows(const QByteArray &bytes, const TableRowSink &onRow)
{
    Archive archive = openArchive(bytes);
    const std::optional<zip_uint64_t> workbook = partIndex(archive.get(), u"xl/workbook.xml"_s);
    if (!workbook)
        throw FormatError(kNotXlsx);
    const QString sheetName = sheetPartName(archive.get(), *workbook);
    const std::optional<zip_uint64_t> sheet = partIndex(archive.get(), sheetName);
    if (!sheet)
        throw FormatError(kEmptySheet);
    const SharedStrings shared = sharedStrings(archive.get());
    SheetRows rows(shared, onRow);
    scanPart(archive.get(), *sheet, rows);
    if (rows.rows() == 0)
        throw FormatError(kEmptySheet);
}

CsvTable _readXlsx(const QByteArray &bytes)
{
    CsvTable table;
    _readXlsxRows(bytes, [&](const QStringList &row) { table.append(row); });
    return table;
}

void readTableRows(const QByteArray &bytes, const QString &fileName, const TableRowSink &onRow)
{
    // The empty sink sends CSV rows through parseCsvRows to `onRow`, as texts.
    readTableRows(bytes, fileName, onRow, {});
}

// With `onCsvRow` given, CSV rows go only to it and workbook rows only to `onRow`; readMatched
// tells the two kinds of file apart by which one is called.
void readTableRows(const QByteArray &bytes, const QString &fileName, const TableRowSink &onRow,
                   const CsvCellsSink &onCsvRow)
{
    if (bytes.size() > kMaxImportFileBytes)
        throw FormatError(kTooLarge);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "Report.XLSX" gives "xlsx"; a name without a dot is taken whole. Any extension other than
    // xlsx and xls is read as CSV.
    const QString extension = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    if (extension == u"xlsx"_s) {
        _readXlsxRows(bytes, onRow);
        return;
    }
    if (extension == u"xls"_s) {
        throw FormatError(u"Old Excel files (.xls) cannot be read. In Excel choose Save As → Excel Workbook "
                          u"(.xlsx) or CSV, then try again."_s);
    }
    // Each row is handed on as it ends; the table is never held.
    qsizetype rows = 0;
    if (onCsvRow) {
        parseCsvCells(bytes, [&](const CsvCells &row) {
            // Counted before the row is handed on, so exactly kMaxImportRows rows, the header
            // among them, can reach the sink.
            if (++rows > kMaxImportRows)
                throw FormatError(kTooLarge);
            onCsvRow(row);
        });
        return;
    }
    parseCsvRows(bytes, [&](QStringList &row) {
        if (++rows > kMaxImportRows)
            throw FormatError(kTooLarge);
        onRow(row);
    });
}

CsvTable readTable(const QByteArray &bytes, const QString &fileName)
{
    CsvTable table;
    readTableRows(bytes, fileName, [&](const QStringList &row) { table.append(row); });
    return table;
}

} // namespace orvane
