/*
 * Checks what a table becomes when it leaves the program: a file name, a sheet name, an XLSX
 * workbook and a printed PDF. Workbooks are built in memory, one part is unzipped and its XML is
 * compared as text, in one test byte for byte against the same table written through
 * libxlsxwriter. PDFs are read back with QPdfDocument and judged by page count, page shape and
 * extracted text. XML expectations are exact strings, so a change in the order of attributes fails
 * them even if the workbook still opens.
 */
#include "shared/table_export.h"
#include "shared/table_pdf.h"
#include "support/zip_part.h"

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xlsxwriter.h>

#include <cmath>

using namespace orvane;

namespace {

// One part of a ZIP archive held in memory, as text.
QString zipPart(const QByteArray &bytes, const char *name)
{
    // Gives text for the searches below. Tests that need an exact byte comparison call the
    // qualified helper directly and skip the conversion.
    return QString::fromUtf8(orvane::test::zipPart(bytes, name));
}

TEST(TableExport, FileBase)
{
    EXPECT_EQ((TableExport {QStringLiteral("Sale Invoices")}).fileBase(), QStringLiteral("sale-invoices"));
    EXPECT_EQ((TableExport {QStringLiteral("Payment-In")}).fileBase(), QStringLiteral("payment-in"));
    // Letters are lowered, each run of other characters turns into one hyphen, and none is left at
    // either end: the brackets, slash and exclamation marks here shrink to the single hyphen
    // between the two words.
    EXPECT_EQ((TableExport {QStringLiteral("  (Stock) / Summary!! ")}).fileBase(),
              QStringLiteral("stock-summary"));
    // A title with nothing usable in it gives an empty base, so a caller cannot count on having a
    // name.
    EXPECT_EQ((TableExport {QStringLiteral("\u20B9 \u20B9")}).fileBase(), QString());
}

TEST(TableExport, SheetNames)
{
    // Excel allows at most 31 characters in a sheet name and forbids some signs. Those become
    // spaces, and a name with nothing else in it falls back to "Sheet1".
    EXPECT_EQ(sheetName(QString(40, QLatin1Char('x'))), QString(31, QLatin1Char('x')));
    EXPECT_EQ(sheetName(QStringLiteral("A:B/C")), QStringLiteral("A B C"));
    EXPECT_EQ(sheetName(QStringLiteral("?")), QStringLiteral("Sheet1"));
}

TEST(Xlsx, CellsBoldFrozenHeaderAndSkippedNones)
{
    // The fields are title, subtitle, headers and rows. With the header in sheet row 1, these rows
    // land in 2, 3 and 4, the last of them without a cell, and the wide row added below becomes
    // row 5.
    TableExport data {QStringLiteral("Sale \"Invoices\""),
                      std::nullopt,
                      {QStringLiteral("Party"), QStringLiteral("Note"), QStringLiteral("Total")},
                      {{QStringLiteral("Asha"), QVariant(), 1250.5},
                       {QStringLiteral("<b>"), QStringLiteral("form\ffeed"), 7},
                       {}}};
    QVariantList wide;
    // 53 columns reach just past the second change of letters: index 26 is AA, 51 is AZ and 52 is
    // BA.
    for (int i = 0; i < 53; ++i)
        wide << i;
    data.rows << wide;
    const QByteArray bytes = buildXlsx(data);
    // A ZIP archive begins with these two letters, so this catches an empty or failed result
    // before its parts are read.
    ASSERT_TRUE(bytes.startsWith("PK"));

    const QString sheet = zipPart(bytes, "xl/worksheets/sheet1.xml");
    const QString workbook = zipPart(bytes, "xl/workbook.xml");
    const QString styles = zipPart(bytes, "xl/styles.xml");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"Sale &quot;Invoices&quot;\"")));
    // The header row stays in view.
    EXPECT_TRUE(sheet.contains(QStringLiteral("ySplit=\"1\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("state=\"frozen\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("topLeftCell=\"A2\"")));
    // Header cells carry a bold style.
    const auto headerCell = QRegularExpression(QStringLiteral("<c r=\"A1\" s=\"(\\d+)\"")).match(sheet);
    ASSERT_TRUE(headerCell.hasMatch());
    EXPECT_TRUE(styles.contains(QStringLiteral("<b/>")));
    // A none leaves its cell out; numbers stay numbers.
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"A2\"")));
    // The empty note must leave no cell behind, not even a blank one, while A2 and C2 on both
    // sides keep their own names.
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"B2\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C2\"><v>1250.5</v></c>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("&lt;b&gt;")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("formfeed")));
    // Column letters past Z.
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"AA5\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"AZ5\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"BA5\"")));
}

TEST(Xlsx, NoRowsLeavesOnlyTheHeader)
{
    const QByteArray bytes =
        buildXlsx(TableExport {QStringLiteral("Empty"), std::nullopt, {QStringLiteral("A")}, {}});
    const QString sheet = zipPart(bytes, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"A1\"")));
    // The header stays frozen even with nothing below it, and no empty row is made up to stand
    // under it.
    EXPECT_FALSE(sheet.contains(QStringLiteral("<row r=\"2\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("state=\"frozen\"")));
}

// The same table written cell by cell through the workbook library itself (constant-memory mode, as the
// export uses it): texts stripped of the characters a workbook cannot hold, numbers as numbers, nones and
// empty texts left out.
QByteArray libraryWorkbook(const TableExport &data, const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/reference.xlsx"));
    const QByteArray tmp = QFile::encodeName(folder);
    lxw_workbook_options options {};
    // In this mode the library writes a row out as soon as a later one begins, so cells must be
    // put in row order, as the loops below do.
    options.constant_memory = LXW_TRUE;
    // Sends the library's temporary files to the test's own folder. The bytes behind the pointer
    // live until the function ends, past the closing of the workbook.
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName(data.title).toUtf8().constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_freeze_panes(sheet, 1, 0);
    const auto put = [&](lxw_row_t r, int c, const QVariant &value, lxw_format *format) {
        // Leaves the cell out altogether, which is how a missing value is told from a blank text.
        if (!value.isValid() || value.isNull())
            return;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
            || value.typeId() == QMetaType::LongLong) {
            // A number that is not finite cannot stand in a numeric cell, so it falls through and
            // is written as text. The NaN in the ledger test takes this path.
            if (std::isfinite(value.toDouble())) {
                worksheet_write_number(sheet, r, lxw_col_t(c), value.toDouble(), format);
                return;
            }
        }
        const QString text = stripControlChars(value.toString());
        // Tested after the stripping, since a text made of nothing but control characters is empty
        // only by then.
        if (!text.isEmpty())
            worksheet_write_string(sheet, r, lxw_col_t(c), text.toUtf8().constData(), format);
    };
    // Headers take row 0 and data starts at row 1. With no headers row 0 stays blank and the data
    // does not move up, which the second half of the comparison test relies on.
    for (int c = 0; c < data.headers.size(); ++c)
        put(0, c, data.headers.at(c), bold);
    for (int r = 0; r < data.rows.size(); ++r) {
        for (int c = 0; c < data.rows.at(r).size(); ++c)
            put(lxw_row_t(r + 1), c, data.rows.at(r).at(c), nullptr);
    }
    // The file is put together and the book freed here, so the reading below must come after it
    // and no library pointer may be used again.
    workbook_close(book);
    QFile file(QFile::decodeName(path));
    // A file that cannot be opened gives empty bytes instead of an error, so the caller has to
    // check for that before comparing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows are written straight into the sheet; their texts must read exactly as the library's own cell
// writer has them: cell names, escapes, white space kept, the sheet's dimension. (Numbers and rows without
// a value are written otherwise: see below.)
TEST(Xlsx, TextsReadAsTheLibraryWritesThem)
{
    TableExport data {
        QStringLiteral("Ledger"), std::nullopt, {QStringLiteral("Party"), QStringLiteral("Note")}, {}};
    // No finite number appears, as those are written differently on purpose. The rows probe markup
    // signs, outer spaces, line ends, a text shaped like the format's own _x0041_ escape, a third
    // cell beyond the two headers, and a bool and a date that go through toString().
    data.rows = {
        {QStringLiteral("Tom & Jerry <Traders>"), QStringLiteral("x")},
        {QStringLiteral(" leading"), QStringLiteral("y")},
        {QStringLiteral("trailing "), QStringLiteral("z")},
        {QStringLiteral("tab\there")},
        {QStringLiteral("line\nbreak")},
        {QStringLiteral("carriage\rreturn")},
        {QStringLiteral("bell\u0007gone")},
        {QStringLiteral("\u20B9 5,000 \u0928\u092E\u0938\u094D\u0924\u0947")},
        {QStringLiteral("\"quoted\" 'single' _x0041_")},
        {QStringLiteral("\n"), std::nan("")},
        {QVariant(), QString(), QStringLiteral("third")},
        {true, QDate(2024, 3, 31)},
    };
    QVariantList wide;
    for (int c = 0; c < 60; ++c)
        wide << QVariant(QStringLiteral("w%1").arg(c));
    data.rows << wide;
    // Carries the row numbers from two digits to four, with the last at 3014, and leaves column B
    // empty so that A is followed by C.
    for (int i = 0; i < 3000; ++i)
        data.rows << QVariantList {QStringLiteral("Party %1").arg(i), QVariant(),
                                   QStringLiteral("n%1").arg(i)};

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Compares the sheet's part alone, as raw bytes; the rest of the archive is free to differ.
    const QByteArray expected = orvane::test::zipPart(libraryWorkbook(data, dir.path()), "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(orvane::test::zipPart(buildXlsx(data), "xl/worksheets/sheet1.xml"), expected);

    // Without a header the rows alone set the sheet's dimension.
    data.headers.clear();
    // The first row has a value in C alone and the second in A alone, so the dimension A2:C3 has
    // to be gathered from both. The reference file is overwritten here, after its earlier bytes
    // have been read.
    data.rows = {{QVariant(), QVariant(), QStringLiteral("7")}, {QStringLiteral("x")}};
    const QByteArray noHeader = orvane::test::zipPart(libraryWorkbook(data, dir.path()), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(orvane::test::zipPart(buildXlsx(data), "xl/worksheets/sheet1.xml"), noHeader);
}

// A number keeps every digit it has (the shortest text that reads back to the same value; an integer's own
// digits), a row of the table without a value is still a row of the sheet, and characters a workbook
// cannot hold are removed.
TEST(Xlsx, NumbersKeepTheirDigitsEmptyRowsStayAndControlCharactersGo)
{
    TableExport data {QStringLiteral("Sums"), std::nullopt, {QStringLiteral("A"), QStringLiteral("B")}, {}};
    const struct
    {
        QVariant value;
        const char *written;
    } numbers[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {100.0, "100.0"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.3333333333333333"},
        {42, "42"},
        {qint64(9007199254740993), "9007199254740993"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {0.000001, "0.000001"},
        {1.5e-7, "1.5e-7"},
        {123456789012345678.0, "123456789012345680.0"},
    };
    for (const auto &n : numbers)
        data.rows << QVariantList {n.value};
    // Two rows that end up without a value follow: one is empty from the start, the other loses
    // its only text to the stripping. Both must keep their place, or the rows after them would
    // move up.
    data.rows << QVariantList {};
    data.rows << QVariantList {QStringLiteral("\u0001\u0002"), QVariant()};
    data.rows << QVariantList {QStringLiteral("form\ffeed"), QStringLiteral("bell\u0007 and \u001Fus")};
    data.rows << QVariantList {QStringLiteral("last")};

    const QString sheet = zipPart(buildXlsx(data), "xl/worksheets/sheet1.xml");
    // Row 1 is the header. The eleven numbers fill rows 2 to 12, so the counter ends at 13, the
    // first of the two empty rows, and the later checks count on from there.
    int row = 2;
    for (const auto &n : numbers) {
        EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%2</v></c></row>")
                                       .arg(row)
                                       .arg(QString::fromLatin1(n.written))))
            << n.written;
        ++row;
    }
    // Every number reads back as the value it was.
    static const QRegularExpression value(QStringLiteral("<v>([^<]*)</v>"));
    int index = 0;
    for (auto m = value.globalMatch(sheet); m.hasNext(); ++index) {
        const QString text = m.next().captured(1);
        ASSERT_LT(index, int(std::size(numbers)));
        // Compares as doubles, which cannot tell 2^53 + 1 from 2^53; the exact digits of the large
        // integer are covered by the loop above.
        EXPECT_EQ(text.toDouble(), numbers[index].value.toDouble()) << text.toStdString();
    }
    EXPECT_EQ(index, int(std::size(numbers)));
    // The empty row and the row left with nothing stay where the table has them.
    EXPECT_TRUE(
        sheet.contains(QStringLiteral("<row r=\"%1\"></row><row r=\"%2\"></row>").arg(row).arg(row + 1)))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A%1\" t=\"inlineStr\"><is><t>formfeed</t></is></c>"
                                              "<c r=\"B%1\" t=\"inlineStr\"><is><t>bell and us</t></is></c>")
                                   .arg(row + 2)));
    EXPECT_TRUE(
        sheet.contains(QStringLiteral("<c r=\"A%1\" t=\"inlineStr\"><is><t>last</t></is></c>").arg(row + 3)));
    // Looks for the characters both as raw bytes and as _xHHHH_ escapes, since replacing them with
    // an escape would not count as removing them.
    for (const char *gone : {"_x0001_", "_x0007_", "_x000C_", "_x001F_", "\x01", "\x07", "\x0C"})
        EXPECT_FALSE(sheet.contains(QString::fromLatin1(gone))) << gone;
}

// Heading lines stand above the header row, which follows them after one empty row and stays in view.
TEST(Xlsx, HeadingLinesStandAboveTheFrozenHeaderRow)
{
    TableExport data {QStringLiteral("Party Statement"), std::nullopt, {QStringLiteral("Date")}, {{7}}};
    // Three heading lines take rows 1 to 3 and row 4 stays empty, which puts the header in row 5
    // and the data in row 6. The frozen part is therefore 3 + 1 + 1 = 5 rows high.
    data.heading = {QStringLiteral("Asha Traders"), QStringLiteral("Party Statement"),
                    QStringLiteral("01/04/2026 to 30/04/2026")};
    const QString sheet = zipPart(buildXlsx(data), "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(
        sheet.contains(QStringLiteral("<c r=\"A1\" t=\"inlineStr\"><is><t>Asha Traders</t></is></c>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>01/04/2026 to 30/04/2026</t>")));
    // The header cell carries a style attribute between its name and its type, which the heading
    // cell matched above does not have.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"A5\" s=\"\\d+\" t=\"inlineStr\"><is><t>Date</t>"))
                    .match(sheet)
                    .hasMatch())
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<row r=\"6\"><c r=\"A6\"><v>7</v></c></row>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("ySplit=\"5\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("topLeftCell=\"A6\"")));
}

// Every deflated part of a workbook is marked as packed at the fastest level: a big export's time goes into
// deflating its sheet.
TEST(Xlsx, PartsAreDeflatedAtTheFastestLevel)
{
    TableExport data {QStringLiteral("Sales"), std::nullopt, {QStringLiteral("Party"), QStringLiteral("Total")}, {}};
    for (int i = 0; i < 200; ++i)
        data.rows << QVariantList {QStringLiteral("Party %1").arg(i), i * 1.5};
    const QByteArray bytes = buildXlsx(data);
    // ZIP fields are little-endian. The cast to uchar keeps a byte above 127 from turning negative
    // and flooding the upper bits, and the shift binds tighter than the bitwise or, so only the
    // second byte is moved up.
    auto u16 = [&](qsizetype at) { return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8); };
    auto u32 = [&](qsizetype at) { return quint32(u16(at) | quint32(u16(at + 2)) << 16); };
    // The closing record is searched from the back because it stands at the end of the archive. It
    // holds the number of entries at offset 10 and the start of the central directory at offset
    // 16.
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GE(end, 0);
    qsizetype at = u32(end + 16);
    int deflated = 0;
    for (int entry = 0; entry < u16(end + 10); ++entry) {
        ASSERT_EQ(bytes.mid(at, 4), QByteArray("PK\x01\x02", 4));
        const QByteArray name = bytes.mid(at + 46, u16(at + 28));
        if (u16(at + 10) == 8) { // deflated
            ++deflated;
            // Bits 1 and 2 tell how hard a deflated entry was packed. Both set gives 6, and a
            // comparison with the whole mask is needed because one bit alone would mean another
            // level.
            EXPECT_EQ(u16(at + 8) & 6, 6) << name.constData(); // the "super fast" option bits
        }
        // A directory entry is 46 fixed bytes followed by its name, extra field and comment, each
        // of its own length. Leaving one out would land the next read inside an entry, which the
        // signature check at the top of the loop would catch.
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    // Without this a workbook with no deflated part would pass, since the check in the loop would
    // not have run.
    EXPECT_GT(deflated, 0);
    EXPECT_TRUE(zipPart(bytes, "xl/worksheets/sheet1.xml").contains(QStringLiteral("Party 199")));
}

// --- printed table

struct PdfText
{
    // Stays 0 when nothing could be read, and the text list and page size are then empty too, so
    // tests assert the page count before they index into them.
    int pages = 0;
    QStringList text;
    QSizeF firstPage;
};

PdfText readPdf(const QByteArray &bytes)
{
    // Declared before the document so that it outlives it: the document reads from the buffer
    // while pages are being extracted.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    PdfText out;
    out.pages = doc.pageCount();
    // Text extraction gives the glyphs of the writer one by one; compare without white space.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Because white space is removed, expected texts have to be written without it, as in
    // "AshaTraders" for "Asha Traders".
    for (int i = 0; i < out.pages; ++i)
        out.text << doc.getAllText(i).text().remove(blanks);
    if (out.pages > 0)
        out.firstPage = doc.pagePointSize(0);
    return out;
}

TEST(TablePdf, HeaderRowRepeatsOnEveryPage)
{
    TableExport data {QStringLiteral("Sale Invoices"),
                      QStringLiteral("01/04/2025 to 30/04/2025"),
                      {QStringLiteral("Number"), QStringLiteral("Party"), QStringLiteral("Total")},
                      {}};
    // Enough rows to fill three portrait pages, so there is a first, a middle and a last page to
    // look at. The totals alternate between 12.5 and 100.
    for (int i = 0; i < 85; ++i)
        data.rows << QVariantList {QStringLiteral("INV-%1").arg(i), QStringLiteral("Party %1").arg(i),
                                   i % 2 ? 100.0 : 12.5};
    const QByteArray bytes = buildTablePdf(data, QStringLiteral("Asha Traders"));
    // With this variable set to a path, the PDF is also saved there to be looked at by eye; the
    // checks run the same either way.
    if (qEnvironmentVariableIsSet("ORVANE_KEEP_PDF")) {
        QFile out(qEnvironmentVariable("ORVANE_KEEP_PDF"));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    const PdfText pdf = readPdf(bytes);
    ASSERT_EQ(pdf.pages, 3);
    for (int p = 0; p < pdf.pages; ++p) {
        const QString &t = pdf.text.at(p);
        EXPECT_TRUE(t.contains(QStringLiteral("AshaTraders"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("SaleInvoices"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("Party"))) << p;
        // The stronger sign of a repeated header: "Party" also occurs in the cells, while "Number"
        // stands in the header row alone.
        EXPECT_TRUE(t.contains(QStringLiteral("Number"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("Page%1of3").arg(p + 1))) << p;
    }
    EXPECT_TRUE(pdf.text.at(0).contains(QStringLiteral("12.50")));
    // The last of the 85 rows must be on the last page, which shows that the page breaks did not
    // cut off the end.
    EXPECT_TRUE(pdf.text.at(2).contains(QStringLiteral("INV-84")));
    EXPECT_LT(pdf.firstPage.width(), pdf.firstPage.height()) << "3 columns print portrait";
}

TEST(TablePdf, WideTablesLandscapeAndEmptyTables)
{
    QStringList seven;
    for (int i = 0; i < 7; ++i)
        seven << QStringLiteral("C%1").arg(i);
    // Seven columns turn the page to landscape, where three stayed portrait. With no rows a note
    // is printed in their place, under a header that still reaches its last column, and the empty
    // firm name is accepted.
    const PdfText wide =
        readPdf(buildTablePdf(TableExport {QStringLiteral("Wide"), std::nullopt, seven, {}}, QString()));
    ASSERT_EQ(wide.pages, 1);
    EXPECT_GT(wide.firstPage.width(), wide.firstPage.height());
    EXPECT_TRUE(wide.text.at(0).contains(QStringLiteral("Nothingtoshow.")));
    EXPECT_TRUE(wide.text.at(0).contains(QStringLiteral("C6")));
}

TEST(TablePdf, CellTexts)
{
    // A whole number prints without decimals and a broken one with two, so 100.0 gives "100" and
    // 2.5 gives "2.50". A missing value gives an empty text.
    EXPECT_EQ(pdfCellText(100.0), QStringLiteral("100"));
    EXPECT_EQ(pdfCellText(QVariant()), QString());
    EXPECT_EQ(pdfCellText(2.5), QStringLiteral("2.50"));
    EXPECT_EQ(pdfCellText(QStringLiteral("x")), QStringLiteral("x"));
}

} // namespace
