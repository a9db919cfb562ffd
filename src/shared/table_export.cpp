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
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

// A number as the sheet holds it: an integer's digits; any other number the shortest decimal text that
// reads back to the same value, a whole one with ".0", in exponent form from 1e21 up and below 1e-6.
struct NumberText
{
    std::array<char, 48> digits {};
    std::size_t size = 0;

    std::string_view view() const { return {digits.data(), size}; }
};

NumberText integerText(const QVariant &value)
{
    NumberText out;
    char *end = value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong
            || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::UShort
        ? std::to_chars(out.digits.data(), out.digits.data() + out.digits.size(), value.toULongLong()).ptr
        : std::to_chars(out.digits.data(), out.digits.data() + out.digits.size(), value.toLongLong()).ptr;
    out.size = std::size_t(end - out.digits.data());
    return out;
}

NumberText fractionText(double d)
{
    NumberText out;
    char *begin = out.digits.data();
    char *last = begin + out.digits.size();
    const double size = std::fabs(d);
    if (size >= 1e21 || (size != 0 && size < 1e-6)) {
        // "1.5e-07" from the library becomes "1.5e-7": the exponent without leading zeros.
        char *end = std::to_chars(begin, last, d, std::chars_format::scientific).ptr;
        char *e = std::find(begin, end, 'e');
        char *digit = e + 2; // past the sign
        char *firstKept = digit;
        while (firstKept + 1 < end && *firstKept == '0')
            ++firstKept;
        end = std::copy(firstKept, end, digit);
        out.size = std::size_t(end - begin);
        return out;
    }
    char *end = std::to_chars(begin, last, d, std::chars_format::fixed).ptr;
    if (std::find(begin, end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
    }
    out.size = std::size_t(end - begin);
    return out;
}

bool isIntegerValue(const QVariant &value)
{
    return isNumericValue(value) && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
}

// The longest text one cell holds.
constexpr int kMaxCellText = 32767;

// What a value is written as: a number, a text (without the characters a workbook cannot hold, at most as
// long as a cell holds), or nothing (none, an empty text).
std::variant<std::monostate, NumberText, QString> cellValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isIntegerValue(value))
        return integerText(value);
    if (isNumericValue(value)) {
        const double d = value.toDouble();
        if (std::isfinite(d))
            return fractionText(d);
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

// A header (or heading) cell, through the workbook library.
void writeHeader(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QString &header,
                 lxw_format *format)
{
    const auto cell = cellValue(header);
    if (const QString *text = std::get_if<QString>(&cell))
        worksheet_write_string(sheet, row, col, text->toUtf8().constData(), format);
}

// The rows below the header, written straight into the sheet's row file in the XML the workbook library
// writes for them in its constant-memory mode: a row element (also for a row without a value, which the
// library would leave out), and per value a number cell with all its digits (the library's %.16G would
// write 0.30000000000000004 as 0.3) or an inline text with the library's escapes (&, < and >; a carriage
// return as _x000D_; xml:space="preserve" when the text starts or ends with white space). The library
// formats every cell with printf and allocates it on the heap; for a big export that was most of its time.
class SheetRows
{
public:
    explicit SheetRows(lxw_worksheet *sheet)
        : m_sheet(sheet)
    {
        m_out.reserve(kChunk + 64 * 1024);
    }

    // Writes row `r` (0-based) of `values`, at most `maxCols` of them; a row without a value to write is
    // written empty, so that the sheet keeps the table's rows where they are.
    void write(lxw_row_t r, const QVariantList &values, int maxCols)
    {
        char number[16];
        const char *numberEnd = std::to_chars(number, number + sizeof number, quint64(r) + 1).ptr;
        m_out.append("<row r=\"");
        m_out.append(number, size_t(numberEnd - number));
        m_out.append("\">");
        m_sheet->dim_rowmin = std::min(m_sheet->dim_rowmin, r);
        m_sheet->dim_rowmax = std::max(m_sheet->dim_rowmax, r);
        for (int c = 0; c < values.size() && c < maxCols; ++c) {
            const auto cell = cellValue(values.at(c));
            if (std::holds_alternative<std::monostate>(cell))
                continue;
            startCell(static_cast<lxw_col_t>(c), number, numberEnd);
            if (const NumberText *n = std::get_if<NumberText>(&cell)) {
                m_out.append("\"><v>");
                m_out.append(n->view());
                m_out.append("</v></c>");
            } else {
                appendText(std::get<QString>(cell));
            }
        }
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
    const lxw_row_t headerRow = data.heading.isEmpty() ? 0 : lxw_row_t(data.heading.size()) + 1;
    worksheet_freeze_panes(sheet, headerRow + 1, 0);

    // The rows go straight to the sheet's row file: without one the workbook is not made here.
    if (!sheet->optimize || !sheet->optimize_tmpfile) {
        workbook_close(book);
        return std::nullopt;
    }
    const lxw_col_t maxCols = LXW_COL_MAX;
    for (qsizetype i = 0; i < data.heading.size(); ++i)
        writeHeader(sheet, lxw_row_t(i), 0, data.heading.at(i), nullptr);
    for (int c = 0; c < data.headers.size() && c < static_cast<int>(maxCols); ++c)
        writeHeader(sheet, headerRow, static_cast<lxw_col_t>(c), data.headers.at(c), bold);
    // The header row goes out first; the rows below it go straight to the sheet's row file.
    lxw_worksheet_write_single_row(sheet);
    SheetRows rows(sheet);
    lxw_row_t r = headerRow + 1;
    for (const auto &row : data.rows) {
        if (r >= LXW_ROW_MAX)
            break;
        rows.write(r++, row, static_cast<int>(maxCols));
    }
    if (!rows.flush()) {
        workbook_close(book);
        return std::nullopt;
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
