/*
 * Checks how the bytes of an uploaded file become a table of trimmed, non-empty rows. readTable
 * picks the CSV or the workbook reader by the file name, and _readXlsx finds the first sheet
 * inside the zip, walks its XML and resolves shared strings. The workbooks are mostly built by
 * hand from small XML parts, so that a test controls the markup exactly, and one is written by
 * libxlsxwriter. Refusals are compared by their full message through formatErrorOf.
 */
#include "core/api_exception.h"
#include "features/import/table_reader.h"
#include "workbook_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace orvane {
namespace {

using test::simpleWorkbook;
using test::zipParts;

const QString kNotXlsx = QStringLiteral("That does not look like an Excel (.xlsx) file.");
const QString kEmptySheet = QStringLiteral("The first sheet of the workbook is empty.");

// Returns the message readTable refuses the bytes with. When it accepts them, a fixed marker text
// comes back, so a comparison with an expected message fails readably. Exceptions of other types
// pass through to the test.
QString formatErrorOf(const QByteArray &bytes, const QString &name)
{
    try {
        readTable(bytes, name);
    } catch (const FormatError &error) {
        return error.message();
    }
    return QStringLiteral("(no format error)");
}

TEST(ReadTable, ChoosesTheReaderByTheExtension)
{
    // The extension is compared without regard to case, and a name with another extension or none
    // is read as CSV.
    const QByteArray csv = "Name,Phone\nA,1\n";
    for (const char *name : {"Parties.CSV", "parties.txt", "parties"})
        EXPECT_EQ(readTable(csv, QString::fromLatin1(name)), (CsvTable {{"Name", "Phone"}, {"A", "1"}}))
            << name;
    // A cell of type "s" holds an index into the shared strings, so 0 stands for "Hello".
    const QByteArray book = simpleWorkbook(R"(<row><c r="A1" t="s"><v>0</v></c></row>)", {"Hello"});
    EXPECT_EQ(readTable(book, QStringLiteral("book.XLSX")), (CsvTable {{"Hello"}}));
    EXPECT_TRUE(
        formatErrorOf(csv, QStringLiteral("old.xls")).startsWith(QStringLiteral("Old Excel files (.xls)")));
}

TEST(ReadTable, CsvDropsTheLeadingMarkAndEmptyRowsAndKeepsQuotedText)
{
    // The literal is split after \xFF because B is a hex digit: written together, the escape would
    // take it in as well.
    const QByteArray plain = "Name,Note\n\"Shah, \"\"A\"\"\",\"two\r\nlines\"\n,\n\xFF"
                             "B,x\n";
    // The three bytes in front are the UTF-8 byte order mark. Left in place it would become part
    // of the first header cell and keep "Name" from matching.
    const CsvTable read = readTable("\xEF\xBB\xBF" + plain, QStringLiteral("p.csv"));
    EXPECT_EQ(read, readTable(plain, QStringLiteral("p.csv")));
    // The row made of a lone comma has no text and is dropped, and the CRLF inside quotes is part
    // of its cell, so three rows remain.
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0][0], QStringLiteral("Name"));
    EXPECT_EQ(read[1], (QStringList {"Shah, \"A\"", "two\r\nlines"}));
    EXPECT_EQ(read[2][0], QString(QChar(0xFFFD)) + QStringLiteral("B")); // invalid UTF-8 replaced
}

TEST(ReadXlsx, FindsTheFirstSheetThroughItsRelationship)
{
    const QByteArray rels = R"(<Relationships>
        <Relationship Id="rId1" Target="worksheets/sheet1.xml"/>
        <Relationship Id="rId3" Target="%1"/></Relationships>)";
    // The workbook lists "Third" first, though its relationship comes last and its part has the
    // higher number. The order in this list decides which sheet is read, and r:id leads from it to
    // the part.
    const QByteArray workbook = R"(<workbook xmlns:r="urn:r"><sheets>
        <sheet name="Third" r:id="rId3"/><sheet name="First" r:id="rId1"/></sheets></workbook>)";
    // A target may be relative to the xl folder or absolute from the root of the zip, and both
    // must lead to the same part.
    for (const char *target : {"worksheets/sheet3.xml", "/xl/worksheets/sheet3.xml"}) {
        // Both sheets are present, so a reader that simply took sheet1.xml would return "one"
        // instead of failing.
        const QByteArray book = zipParts({
            {QStringLiteral("xl/workbook.xml"), workbook},
            {QStringLiteral("xl/_rels/workbook.xml.rels"), QByteArray(rels).replace("%1", target)},
            {QStringLiteral("xl/worksheets/sheet1.xml"),
             R"(<w><sheetData><row><c t="str"><v>one</v></c></row></sheetData></w>)"},
            {QStringLiteral("xl/worksheets/sheet3.xml"),
             R"(<w><sheetData><row><c t="str"><v>three</v></c></row></sheetData></w>)"},
        });
        EXPECT_EQ(_readXlsx(book), (CsvTable {{"three"}})) << target;
    }
}

TEST(ReadXlsx, CellValuesAndPositions)
{
    struct Case
    {
        const char *row;
        QStringList cells;
    };
    // The column letters of a reference place the cell and gaps are filled with empty ones, but
    // its row number is not used: D7 in the first row adds no rows above it. Numbers are written
    // anew, so 12.50 becomes 12.5 and 0.3333333333 becomes 0.333333. The style on 45292 changes
    // nothing, so it stays a plain number.
    const Case cases[] = {
        {R"(<c r="A1"><v>1</v></c><c r="C1"><v>3</v></c>)", {"1", "", "3"}},
        {R"(<c r="D7" t="str"><v>x</v></c>)", {"", "", "", "x"}},
        {R"(<c r="C1"><v>1</v></c><c r="A1"><v>2</v></c>)", {"", "", "1", "2"}}, // left of the end: appended
        {R"(<c><v>1500</v></c><c><v>12.50</v></c><c><v>0.30000000000000004</v></c><c><v>-3</v></c>)",
         {"1500", "12.5", "0.3", "-3"}},
        {R"(<c s="1"><v>45292</v></c><c t="n"><v>0.3333333333</v></c>)", {"45292", "0.333333"}},
        {R"(<c t="b"><v>1</v></c><c t="b"><v>0</v></c>)", {"TRUE", "FALSE"}},
        {R"(<c t="inlineStr"><is><r><t>Rich </t></r><r><t>text</t></r></is></c>)", {"Rich text"}},
        {R"(<c t="s"><v>1</v></c><c t="e"><v>#N/A</v></c><c t="str"><v>  padded  </v></c>)",
         {"Second", "#N/A", "padded"}},
    };
    for (const Case &c : cases) {
        // The second string has an element in the middle of its text. The pieces on both sides
        // must be joined, giving "Second".
        const QByteArray book =
            simpleWorkbook("<row>" + QByteArray(c.row) + "</row>", {"First", "Sec<b/>ond"});
        EXPECT_EQ(_readXlsx(book), (CsvTable {c.cells})) << c.row;
    }
}

TEST(ReadXlsx, ReadsTheMarkupASheetMayHold)
{
    struct Case
    {
        const char *what;
        QByteArray row;
        QStringList cells;
    };
    // Character data is taken literally, so "&amp;" stays as written there, and of three closing
    // brackets the first belongs to the text. XML turns CRLF and a lone CR into a line feed before
    // the text is seen, which is why "a\r\nb\rc" gives two line feeds. A cell closed in its own
    // tag still counts for the width of the row.
    const Case cases[] = {
        {"references",
         R"(<c t="str"><v>A &amp; B &lt;1&gt; &#65;&#x42; &quot;q&apos;</v></c>)",
         {"A & B <1> AB \"q'"}},
        {"character data", R"(<c t="inlineStr"><is><t><![CDATA[<b>&amp; ]]]></t></is></c>)", {"<b>&amp; ]"}},
        {"comments and instructions",
         R"(<!-- <c t="str"><v>no</v></c> --><?x <c>?><c t="str"><v>y<!-- - -->es</v></c>)",
         {"yes"}},
        {"quotes of either kind, a > inside one", R"(<c x="a>b" t='str' r='B1'><v>x</v></c>)", {"", "x"}},
        {"prefixed names are other elements",
         R"(<x:c t="str"><v>no</v></x:c><c t="str"><v>yes</v></c>)",
         {"yes"}},
        {"a line end inside a value", "<c t=\"str\"><v>a\r\nb\rc</v></c>", {"a\nb\nc"}},
        {"UTF-8 and a broken sequence",
         "<c t=\"str\"><v>Caf\xC3\xA9 \xFF</v></c>",
         {QStringLiteral("Café ") + QChar(0xFFFD)}},
        {"an empty cell closed in its tag",
         R"(<c r="A1" t="str"><v>a</v></c><c r="C1" s="3"/>)",
         {"a", "", ""}},
        {"numbers written otherwise",
         R"(<c><v>007</v></c><c><v>-0</v></c><c><v>1e3</v></c><c><v> 12 </v></c>)",
         {"7", "0", "1000", "12"}},
        {"only the cell's first v", R"(<c><v>1</v><v>2</v></c>)", {"1"}},
    };
    for (const Case &c : cases) {
        const QByteArray book = simpleWorkbook("<row>" + c.row + "</row>");
        EXPECT_EQ(_readXlsx(book), (CsvTable {c.cells})) << c.what;
    }
}

TEST(ReadXlsx, ReadsTheSameWhereverThePartsChunksBreak)
{
    // Rows of changing length put every kind of token across the boundaries of the chunks a part is read in.
    QByteArray sheetData;
    QList<QByteArray> shared;
    CsvTable expected;
    // The padding runs from 0 to 22 characters and then begins again, so successive rows differ in
    // length and the tokens keep shifting against any fixed chunk size.
    for (int i = 0; i < 4000; ++i) {
        const QByteArray pad(i % 23, 'x');
        shared.append("S" + QByteArray::number(i) + " &amp; " + pad);
        sheetData += "<row r=\"" + QByteArray::number(i + 1) + "\"><c r=\"A" + QByteArray::number(i + 1)
            + "\" t=\"s\"><v>" + QByteArray::number(i) + "</v></c><!-- " + pad
            + " --><c t=\"inlineStr\"><is><t><![CDATA[" + pad + "<]]>&#x263A;\r\n</t></is></c><c><v>"
            + QByteArray::number(i) + ".25</v></c></row>";
        const QString text = QString::fromLatin1(pad);
        // The second cell's source ends in a line break that the expected text leaves out, because
        // the reader trims the ends of a cell.
        expected.append({QStringLiteral("S%1 & ").arg(i) + text, text + u'<' + QChar(0x263A),
                         QString::number(i) + QStringLiteral(".25")});
        // Where the padding is empty, as in rows 0, 23 and 46, the text ends in the blank after
        // "&", which the reader trims.
        expected.last()[0] = expected.last()[0].trimmed();
    }
    EXPECT_EQ(_readXlsx(simpleWorkbook(sheetData, shared)), expected);
}

TEST(ReadXlsx, RefusesMarkupItCannotReadSafely)
{
    struct Case
    {
        const char *what;
        QByteArray sheet;
        QString message;
    };
    QByteArray deep; // names that differ, so that the part does not pack past the inflation limit
    QByteArray closing;
    // The end tags are put in front of one another, so they close the elements in the right order.
    // The markup is well formed and depth is the one reason to refuse it.
    for (int i = 0; i < 1000; ++i) {
        deep += "<e" + QByteArray::number(i) + ">";
        closing.prepend("</e" + QByteArray::number(i) + ">");
    }
    deep += closing;
    // XML itself defines just five named references, so the HTML name "nbsp" is unknown, and a
    // reference to character 1 is forbidden even in numeric form. The UTF-16 bytes are given with
    // their length because they contain zeros, at the first of which the literal would otherwise
    // end.
    const Case cases[] = {
        {"an unknown reference", R"(<w><sheetData><row><c t="str"><v>&nbsp;</v></c></row></sheetData></w>)",
         QStringLiteral("Entity 'nbsp' not declared.")},
        {"a character XML does not allow", R"(<w><row><c t="str"><v>&#1;</v></c></row></w>)",
         QStringLiteral("Invalid character reference.")},
        {"an end tag that closes another element", R"(<w><row><c><v>1</c></row></w>)",
         QStringLiteral("Opening and ending tag mismatch.")},
        {"a document that stops early", R"(<w><row><c><v>1</v></c></row>)",
         QStringLiteral("Premature end of document.")},
        {"a second root", R"(<w/><w/>)", QStringLiteral("Extra content at end of document.")},
        {"a document type", R"(<!DOCTYPE w [<!ENTITY a "aaaa">]><w>&a;</w>)",
         QStringLiteral("The file declares its own document type, which cannot be imported.")},
        {"elements nested too deeply", deep, QStringLiteral("The document nests its elements too deeply.")},
        {"UTF-16", QByteArray("\xFF\xFE<\0w\0/\0>\0", 10), kNotXlsx},
    };
    for (const Case &c : cases) {
        // Built with zipParts so that the case supplies the whole sheet part, root element
        // included. The workbook has no relationships here, and the reader then falls back to
        // sheet1.xml.
        const QByteArray book = zipParts({
            {QStringLiteral("xl/workbook.xml"), R"(<workbook><sheets><sheet name="S"/></sheets></workbook>)"},
            {QStringLiteral("xl/worksheets/sheet1.xml"), c.sheet},
        });
        EXPECT_EQ(formatErrorOf(book, QStringLiteral("a.xlsx")), c.message) << c.what;
    }
    // The shared strings are read the same careful way.
    EXPECT_EQ(formatErrorOf(simpleWorkbook(R"(<row><c t="s"><v>0</v></c></row>)", {"&bogus;"}),
                            QStringLiteral("a.xlsx")),
              QStringLiteral("Entity 'bogus' not declared."));
}

TEST(ReadXlsx, SkipsEmptyRowsAndRefusesAnEmptySheet)
{
    // A row whose cells hold just blanks is dropped like one without cells. The table therefore
    // closes up, and its row positions are not those of the sheet.
    const QByteArray gappy =
        simpleWorkbook(R"(<row><c t="str"><v>a</v></c></row><row><c t="str"><v>  </v></c></row>
        <row/><row><c t="str"><v>b</v></c></row>)");
    EXPECT_EQ(_readXlsx(gappy), (CsvTable {{"a"}, {"b"}}));
    EXPECT_EQ(
        formatErrorOf(simpleWorkbook(R"(<row><c t="str"><v> </v></c></row>)"), QStringLiteral("a.xlsx")),
        kEmptySheet);
    // A workbook that lists no sheets gets the same message as one with a blank sheet, as it is
    // still a genuine workbook.
    const QByteArray noSheet =
        zipParts({{QStringLiteral("xl/workbook.xml"), "<workbook><sheets/></workbook>"}});
    EXPECT_EQ(formatErrorOf(noSheet, QStringLiteral("a.xlsx")), kEmptySheet);
}

TEST(ReadXlsx, RefusesWhatIsNotAWorkbookOrBreaksItsLimits)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString message;
    };
    // About 4.9 million blanks, which deflate to a tiny part of that size. It is the ratio between
    // the two that has to trip the limit.
    const QByteArray huge(300 * 1024 * 1024 / 64, ' ');
    // XFD is the last column Excel has, so XFE is the first one refused. Ten letters would count
    // far beyond 32 bits, so the limit has to hold while the letters are still being added up.
    const Case cases[] = {
        {"not a zip", "plain text", kNotXlsx},
        {"no workbook part", zipParts({{QStringLiteral("word/document.xml"), "<d/>"}}), kNotXlsx},
        {"column past XFD", simpleWorkbook(R"(<row><c r="XFE1"><v>1</v></c></row>)"), kNotXlsx},
        {"endless column letters", simpleWorkbook(R"(<row><c r="ZZZZZZZZZZ1"><v>1</v></c></row>)"), kNotXlsx},
        {"a document type",
         zipParts(
             {{QStringLiteral("xl/workbook.xml"),
               R"(<!DOCTYPE w [<!ENTITY a "aaaa"><!ENTITY b "&a;&a;&a;">]><workbook><sheets/></workbook>)"}}),
         QStringLiteral("The file declares its own document type, which cannot be imported.")},
        {"inflates past 200 times", simpleWorkbook("<row><c><v>1</v></c></row>" + huge),
         QStringLiteral("That file is too large to import.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatErrorOf(c.bytes, QStringLiteral("a.xlsx")), c.message) << c.what;

    const QByteArray malformed = simpleWorkbook("<row><c><v>1</c></row>");
    EXPECT_FALSE(formatErrorOf(malformed, QStringLiteral("a.xlsx")).isEmpty());
    // A shared-string reference outside the list is not the user's format problem.
    EXPECT_THROW(_readXlsx(simpleWorkbook(R"(<row><c t="s"><v>5</v></c></row>)", {"only"})),
                 std::out_of_range);
}

TEST(ReadXlsx, ReadsAWorkbookAsASpreadsheetProgramWritesIt)
{
    QTemporaryDir dir;
    // The encoded path is kept in a variable because libxlsxwriter is handed a bare pointer into
    // it.
    const QByteArray path = dir.filePath(QStringLiteral("w.xlsx")).toUtf8();
    lxw_workbook *workbook = workbook_new(path.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Items");
    // Rows and columns count from 0 here. Row 1 and some cells in between are left unwritten, so
    // the file has gaps of the kind real workbooks have.
    worksheet_write_string(sheet, 0, 0, "Item Name", nullptr);
    worksheet_write_string(sheet, 0, 2, "Sale Price", nullptr);
    worksheet_write_string(sheet, 2, 0, "Rice", nullptr);
    worksheet_write_number(sheet, 2, 2, 650, nullptr);
    worksheet_write_boolean(sheet, 3, 1, 1, nullptr);
    // Closing is what writes the file and frees the workbook, so it must come before the file is
    // opened, and neither pointer may be used afterwards.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The unwritten row is gone, while the gap in column B is an empty cell. The last row ends at
    // its own last cell and is not filled up to the width of the header.
    EXPECT_EQ(readTable(file.readAll(), QStringLiteral("w.xlsx")),
              (CsvTable {{"Item Name", "", "Sale Price"}, {"Rice", "", "650"}, {"", "TRUE"}}));
}

} // namespace
} // namespace orvane
