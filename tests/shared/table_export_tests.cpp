#include "shared/table_export.h"
#include "shared/table_pdf.h"
#include "support/zip_part.h"

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// One part of a ZIP archive held in memory, as text.
QString zipPart(const QByteArray &bytes, const char *name)
{
    return QString::fromUtf8(orvane::test::zipPart(bytes, name));
}

TEST(TableExport, FileBase)
{
    EXPECT_EQ((TableExport {QStringLiteral("Sale Invoices")}).fileBase(), QStringLiteral("sale-invoices"));
    EXPECT_EQ((TableExport {QStringLiteral("Payment-In")}).fileBase(), QStringLiteral("payment-in"));
    EXPECT_EQ((TableExport {QStringLiteral("  (Stock) / Summary!! ")}).fileBase(),
              QStringLiteral("stock-summary"));
    EXPECT_EQ((TableExport {QStringLiteral("\u20B9 \u20B9")}).fileBase(), QString());
}

TEST(TableExport, SheetNames)
{
    EXPECT_EQ(sheetName(QString(40, QLatin1Char('x'))), QString(31, QLatin1Char('x')));
    EXPECT_EQ(sheetName(QStringLiteral("A:B/C")), QStringLiteral("A B C"));
    EXPECT_EQ(sheetName(QStringLiteral("?")), QStringLiteral("Sheet1"));
}

TEST(Xlsx, CellsBoldFrozenHeaderAndSkippedNones)
{
    TableExport data {QStringLiteral("Sale \"Invoices\""),
                      std::nullopt,
                      {QStringLiteral("Party"), QStringLiteral("Note"), QStringLiteral("Total")},
                      {{QStringLiteral("Asha"), QVariant(), 1250.5},
                       {QStringLiteral("<b>"), QStringLiteral("form\ffeed"), 7},
                       {}}};
    QVariantList wide;
    for (int i = 0; i < 53; ++i)
        wide << i;
    data.rows << wide;
    const QByteArray bytes = buildXlsx(data);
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
    EXPECT_FALSE(sheet.contains(QStringLiteral("<row r=\"2\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("state=\"frozen\"")));
}

// Every deflated part of a workbook is marked as packed at the fastest level: a big export's time goes into
// deflating its sheet.
TEST(Xlsx, PartsAreDeflatedAtTheFastestLevel)
{
    TableExport data {QStringLiteral("Sales"), std::nullopt, {QStringLiteral("Party"), QStringLiteral("Total")}, {}};
    for (int i = 0; i < 200; ++i)
        data.rows << QVariantList {QStringLiteral("Party %1").arg(i), i * 1.5};
    const QByteArray bytes = buildXlsx(data);
    auto u16 = [&](qsizetype at) { return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8); };
    auto u32 = [&](qsizetype at) { return quint32(u16(at) | quint32(u16(at + 2)) << 16); };
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GE(end, 0);
    qsizetype at = u32(end + 16);
    int deflated = 0;
    for (int entry = 0; entry < u16(end + 10); ++entry) {
        ASSERT_EQ(bytes.mid(at, 4), QByteArray("PK\x01\x02", 4));
        const QByteArray name = bytes.mid(at + 46, u16(at + 28));
        if (u16(at + 10) == 8) { // deflated
            ++deflated;
            EXPECT_EQ(u16(at + 8) & 6, 6) << name.constData(); // the "super fast" option bits
        }
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    EXPECT_GT(deflated, 0);
    EXPECT_TRUE(zipPart(bytes, "xl/worksheets/sheet1.xml").contains(QStringLiteral("Party 199")));
}

// --- printed table

struct PdfText
{
    int pages = 0;
    QStringList text;
    QSizeF firstPage;
};

PdfText readPdf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    PdfText out;
    out.pages = doc.pageCount();
    // Text extraction gives the glyphs of the writer one by one; compare without white space.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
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
    for (int i = 0; i < 85; ++i)
        data.rows << QVariantList {QStringLiteral("INV-%1").arg(i), QStringLiteral("Party %1").arg(i),
                                   i % 2 ? 100.0 : 12.5};
    const QByteArray bytes = buildTablePdf(data, QStringLiteral("Asha Traders"));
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
        EXPECT_TRUE(t.contains(QStringLiteral("Number"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("Page%1of3").arg(p + 1))) << p;
    }
    EXPECT_TRUE(pdf.text.at(0).contains(QStringLiteral("12.50")));
    EXPECT_TRUE(pdf.text.at(2).contains(QStringLiteral("INV-84")));
    EXPECT_LT(pdf.firstPage.width(), pdf.firstPage.height()) << "3 columns print portrait";
}

TEST(TablePdf, WideTablesLandscapeAndEmptyTables)
{
    QStringList seven;
    for (int i = 0; i < 7; ++i)
        seven << QStringLiteral("C%1").arg(i);
    const PdfText wide =
        readPdf(buildTablePdf(TableExport {QStringLiteral("Wide"), std::nullopt, seven, {}}, QString()));
    ASSERT_EQ(wide.pages, 1);
    EXPECT_GT(wide.firstPage.width(), wide.firstPage.height());
    EXPECT_TRUE(wide.text.at(0).contains(QStringLiteral("Nothingtoshow.")));
    EXPECT_TRUE(wide.text.at(0).contains(QStringLiteral("C6")));
}

TEST(TablePdf, CellTexts)
{
    EXPECT_EQ(pdfCellText(100.0), QStringLiteral("100"));
    EXPECT_EQ(pdfCellText(QVariant()), QString());
    EXPECT_EQ(pdfCellText(2.5), QStringLiteral("2.50"));
    EXPECT_EQ(pdfCellText(QStringLiteral("x")), QStringLiteral("x"));
}

} // namespace
