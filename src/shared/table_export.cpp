#include "shared/table_export.h"
#include "shared/visible_rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <xlsxwriter/third_party/zip.h>

#include <dlfcn.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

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

void writeValue(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QVariant &value, lxw_format *format)
{
    if (!value.isValid() || value.isNull())
        return;
    if (isNumericValue(value)) {
        const double d = value.toDouble();
        if (std::isfinite(d)) {
            worksheet_write_number(sheet, row, col, d, format);
            return;
        }
    }
    QString text = value.toString();
    if (hasControlChars(text))
        text = stripControlChars(text);
    if (text.isEmpty())
        return;
    if (text.size() > kMaxCellText)
        text.truncate(kMaxCellText);
    worksheet_write_string(sheet, row, col, text.toUtf8().constData(), format);
}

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
    if (sheet && sheet->optimize_tmpfile) // nothing is written to it yet
        setvbuf(sheet->optimize_tmpfile, sheetBuffer.get(), _IOFBF, kSheetBuffer);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_freeze_panes(sheet, 1, 0);

    const lxw_col_t maxCols = LXW_COL_MAX;
    for (int c = 0; c < data.headers.size() && c < static_cast<int>(maxCols); ++c)
        writeValue(sheet, 0, static_cast<lxw_col_t>(c), data.headers.at(c), bold);
    lxw_row_t r = 1;
    for (const auto &row : data.rows) {
        if (r >= LXW_ROW_MAX)
            break;
        for (int c = 0; c < row.size() && c < static_cast<int>(maxCols); ++c)
            writeValue(sheet, r, static_cast<lxw_col_t>(c), row.at(c), nullptr);
        ++r;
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
