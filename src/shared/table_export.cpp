#include "shared/table_export.h"
#include "shared/visible_rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <xlsxwriter/third_party/zip.h>

#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

// The workbook library compresses each part at zlib's default level and offers no setting for it; most of a
// big export's time went into deflating its sheet. Its calls into the zip writer come here first (this
// definition is found before the zip library's own) and are passed on at the fastest level, which is still
// an ordinary deflated part that any spreadsheet reads.
extern "C" int zipOpenNewFileInZip4_64(zipFile file, const char *filename, const zip_fileinfo *zipfi,
                                       const void *extrafield_local, uInt size_extrafield_local,
                                       const void *extrafield_global, uInt size_extrafield_global,
                                       const char *comment, int method, int level, int raw, int windowBits,
                                       int memLevel, int strategy, const char *password, uLong crcForCrypting,
                                       uLong versionMadeBy, uLong flagBase, int zip64)
{
    using Open = decltype(&zipOpenNewFileInZip4_64);
    static const Open open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    if (!open)
        return ZIP_INTERNALERROR;
    if (method == Z_DEFLATED && !raw)
        level = Z_BEST_SPEED;
    return open(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
                size_extrafield_global, comment, method, level, raw, windowBits, memLevel, strategy, password,
                crcForCrypting, versionMadeBy, flagBase, zip64);
}

namespace orvane {

QString TableExport::fileBase() const
{
    const QString lower = title.toLower();
    QString out;
    bool inRun = false;
    for (const QChar c : lower) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (keep) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += QLatin1Char('-');
            inRun = true;
        }
    }
    if (out.startsWith(QLatin1Char('-')))
        out.remove(0, 1);
    if (out.endsWith(QLatin1Char('-')))
        out.chop(1);
    return out;
}

QString sheetName(const QString &title)
{
    QString name = title;
    for (const QChar c : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('*'),
                          QLatin1Char('['), QLatin1Char(']'), QLatin1Char(':')})
        name.replace(c, QLatin1Char(' '));
    name = stripControlChars(name).trimmed();
    if (name.isEmpty())
        return QStringLiteral("Sheet1");
    return name.left(31);
}

QString stripControlChars(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            continue;
        out += c;
    }
    return out;
}

namespace {

bool hasControlChars(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            return true;
    }
    return false;
}

// The longest text one cell holds.
constexpr int kMaxCellText = 32767;

// What a value is written as: a number, a text (without the characters a workbook cannot hold, at most as
// long as a cell holds), or nothing (none, an empty text).
std::variant<std::monostate, double, QString> cellValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isNumericValue(value)) {
        const double d = value.toDouble();
        if (std::isfinite(d))
            return d;
    }
    QString text = value.toString();
    if (hasControlChars(text))
        text = stripControlChars(text);
    if (text.isEmpty())
        return {};
    if (text.size() > kMaxCellText)
        text.truncate(kMaxCellText);
    return text;
}

void writeValue(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QVariant &value, lxw_format *format)
{
    const auto cell = cellValue(value);
    if (const double *number = std::get_if<double>(&cell))
        worksheet_write_number(sheet, row, col, *number, format);
    else if (const QString *text = std::get_if<QString>(&cell))
        worksheet_write_string(sheet, row, col, text->toUtf8().constData(), format);
}

// The rows below the header, written straight into the sheet's row file in the very XML the workbook library
// writes for them in its constant-memory mode: a row element, and per value a number cell (%.16G) or an
// inline text with the library's escapes (&, < and >; control characters other than tab and line feed as
// _xHHHH_; xml:space="preserve" when the text starts or ends with white space). The library formats every
// cell with printf and allocates it on the heap; for a big export that was most of its time.
class SheetRows
{
public:
    explicit SheetRows(lxw_worksheet *sheet)
        : m_sheet(sheet)
    {
        m_out.reserve(kChunk + 64 * 1024);
    }

    // Writes row `r` (0-based) of `values`, at most `maxCols` of them; a row without a value to write is
    // left out, as the library leaves it out.
    void write(lxw_row_t r, const QVariantList &values, int maxCols)
    {
        bool any = false;
        char number[16];
        const char *numberEnd = std::to_chars(number, number + sizeof number, quint64(r) + 1).ptr;
        for (int c = 0; c < values.size() && c < maxCols; ++c) {
            const auto cell = cellValue(values.at(c));
            if (std::holds_alternative<std::monostate>(cell))
                continue;
            if (!any) {
                m_out.append("<row r=\"");
                m_out.append(number, size_t(numberEnd - number));
                m_out.append("\">");
                any = true;
                m_sheet->dim_rowmin = std::min(m_sheet->dim_rowmin, r);
                m_sheet->dim_rowmax = std::max(m_sheet->dim_rowmax, r);
            }
            startCell(static_cast<lxw_col_t>(c), number, numberEnd);
            if (const double *d = std::get_if<double>(&cell)) {
                m_out.append("\"><v>");
                appendNumber(*d);
                m_out.append("</v></c>");
            } else {
                appendText(std::get<QString>(cell));
            }
        }
        if (any)
            m_out.append("</row>");
        if (m_out.size() >= kChunk)
            flush();
    }

    // Hands what is buffered to the row file; false when it could not be written.
    bool flush()
    {
        if (!m_out.empty() && fwrite(m_out.data(), 1, m_out.size(), m_sheet->optimize_tmpfile) != m_out.size())
            m_failed = true;
        m_out.clear();
        return !m_failed;
    }

private:
    static constexpr size_t kChunk = 256 * 1024;

    // `<c r="B12`: the cell's name, its column counted in the sheet's dimension.
    void startCell(lxw_col_t col, const char *number, const char *numberEnd)
    {
        m_sheet->dim_colmin = std::min(m_sheet->dim_colmin, col);
        m_sheet->dim_colmax = std::max(m_sheet->dim_colmax, col);
        m_out.append("<c r=\"");
        char letters[4];
        int n = 0;
        for (unsigned k = unsigned(col) + 1; k > 0; k = (k - 1) / 26)
            letters[n++] = char('A' + (k - 1) % 26);
        while (n > 0)
            m_out.push_back(letters[--n]);
        m_out.append(number, size_t(numberEnd - number));
    }

    void appendNumber(double d)
    {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, d, std::chars_format::general, 16).ptr;
        for (char *p = digits; p != end; ++p) {
            if (*p == 'e')
                *p = 'E';
        }
        m_out.append(digits, end);
    }

    void appendText(const QString &text)
    {
        m_utf8 = text.toUtf8();
        std::string &escaped = m_escaped;
        escaped.clear();
        for (const char ch : std::as_const(m_utf8)) {
            switch (ch) {
            case '&': escaped.append("&amp;"); break;
            case '<': escaped.append("&lt;"); break;
            case '>': escaped.append("&gt;"); break;
            default:
                if (uchar(ch) < 0x20 && ch != '\t' && ch != '\n') {
                    static constexpr char hex[] = "0123456789ABCDEF";
                    escaped.append("_x00");
                    escaped.push_back(hex[uchar(ch) >> 4]);
                    escaped.push_back(hex[uchar(ch) & 15]);
                    escaped.push_back('_');
                } else {
                    escaped.push_back(ch);
                }
            }
        }
        const auto blank = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
        if (blank(escaped.front()) || blank(escaped.back()))
            m_out.append("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
        else
            m_out.append("\" t=\"inlineStr\"><is><t>");
        m_out.append(escaped);
        m_out.append("</t></is></c>");
    }

    lxw_worksheet *m_sheet;
    std::string m_out;
    std::string m_escaped;
    QByteArray m_utf8;
    bool m_failed = false;
};

// Where the workbook's temporary files go: the temporary folder the user named (TMPDIR), else the
// system's memory-backed folder when there is one. The files live only while the workbook is made, so on
// a disk they would sit in the page cache all the same; there they skip the file system's bookkeeping,
// which cost a big export a third of its time.
QString scratchFolder()
{
    if (qEnvironmentVariableIsEmpty("TMPDIR")) {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        if (shm.isDir() && shm.isWritable())
            return shm.filePath();
    }
    return QDir::tempPath();
}

// Writes the workbook with its temporary files under `folder`; none when that could not be done there.
std::optional<QByteArray> writeWorkbook(const TableExport &data, const QString &folder)
{
    QTemporaryDir dir(folder + QStringLiteral("/orvane-export-XXXXXX"));
    if (!dir.isValid())
        return std::nullopt;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("export.xlsx")));
    const QByteArray tmp = QFile::encodeName(dir.path());

    // The sheet's rows pass through a temporary file; with a buffer this size they are written, and read
    // back when the workbook is put together, in a few dozen calls rather than thousands.
    constexpr size_t kSheetBuffer = size_t(1) << 20;
    const auto sheetBuffer = std::make_unique_for_overwrite<char[]>(kSheetBuffer);
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book)
        return std::nullopt;

    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName(data.title).toUtf8().constData());
    if (!sheet)
        sheet = workbook_add_worksheet(book, "Sheet1");
    if (!sheet) {
        workbook_close(book);
        return std::nullopt;
    }
    if (sheet->optimize_tmpfile) // nothing is written to it yet
        setvbuf(sheet->optimize_tmpfile, sheetBuffer.get(), _IOFBF, kSheetBuffer);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_freeze_panes(sheet, 1, 0);

    const lxw_col_t maxCols = LXW_COL_MAX;
    for (int c = 0; c < data.headers.size() && c < static_cast<int>(maxCols); ++c)
        writeValue(sheet, 0, static_cast<lxw_col_t>(c), data.headers.at(c), bold);
    lxw_row_t r = 1;
    if (sheet->optimize && sheet->optimize_tmpfile) {
        // The header row goes out first; the rows below it go straight to the sheet's row file.
        lxw_worksheet_write_single_row(sheet);
        SheetRows rows(sheet);
        for (const auto &row : data.rows) {
            if (r >= LXW_ROW_MAX)
                break;
            rows.write(r++, row, static_cast<int>(maxCols));
        }
        if (!rows.flush()) {
            workbook_close(book);
            return std::nullopt;
        }
    } else {
        for (const auto &row : data.rows) {
            if (r >= LXW_ROW_MAX)
                break;
            for (int c = 0; c < row.size() && c < static_cast<int>(maxCols); ++c)
                writeValue(sheet, r, static_cast<lxw_col_t>(c), row.at(c), nullptr);
            ++r;
        }
    }

    if (workbook_close(book) != LXW_NO_ERROR)
        return std::nullopt;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

QByteArray buildXlsx(const TableExport &data)
{
    const QString scratch = scratchFolder();
    std::optional<QByteArray> bytes = writeWorkbook(data, scratch);
    // A memory-backed folder may be too small for a very big workbook: the disk's temporary folder then.
    if (!bytes && scratch != QDir::tempPath())
        bytes = writeWorkbook(data, QDir::tempPath());
    if (!bytes)
        throw std::runtime_error("could not write the workbook");
    return *std::move(bytes);
}

} // namespace orvane
