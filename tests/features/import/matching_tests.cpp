/*
 * Checks the import path from a header row to records. autoMap pairs a spec's columns with
 * positions in the file, applyMapping rearranges and cleans the cells by that mapping, and the
 * spec's read and record turn them into checked rows and JSON. The slower path of readTable,
 * applyMapping and read serves as the yardstick for readMatched, which does the work in one pass,
 * and readMatched in turn for matchRows, which works from rows kept earlier. The last tests send
 * the sample files and an exported item list back through the same path.
 */
#include "core/api_exception.h"
#include "data/models/item.h"
#include "features/import/column_matching.h"
#include "features/import/import_spec.h"
#include "features/import/items_csv.h"
#include "features/import/matched_file.h"
#include "features/import/table_reader.h"
#include "shared/csv.h"
#include "workbook_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Gives the file position mapped to a column label, or nullopt where the column has no header, so
// that expectations can compare with a plain number.
std::optional<int> at(const ColumnMapping &m, const char *label)
{
    return mappedPosition(m, QString::fromLatin1(label));
}

TEST(AutoMap, ExactMatchesFirstThenSynonymsEachColumnOnce)
{
    // None of the first, second, fourth, fifth and sixth headers is the spec's own label, so they
    // match as synonyms: "Mobile No." gives Phone and "Balance" gives Opening Balance.
    const ColumnMapping party =
        autoMap({"Name", "Mobile No.", "GSTIN/UIN", "State", "Address", "Balance"}, partyImportSpec());
    // Columns without a header keep their entry in the mapping, with no position, so its size is
    // that of the spec's column list. The check must stop the test here because first() below
    // needs a non-empty list.
    ASSERT_EQ(party.size(), partyImportSpec().columns.size());
    EXPECT_EQ(party.first().first, QStringLiteral("Party Name")); // in the definition's order
    EXPECT_EQ(at(party, "Party Name"), 0);
    EXPECT_EQ(at(party, "Phone"), 1);
    EXPECT_EQ(at(party, "GSTIN"), 2);
    EXPECT_EQ(at(party, "State Code"), 3);
    EXPECT_EQ(at(party, "Billing Address"), 4);
    EXPECT_EQ(at(party, "Opening Balance"), 5);
    // No header is left for these two: "Balance" has already gone to Opening Balance and is not
    // used a second time for Balance Type.
    EXPECT_EQ(at(party, "Email"), std::nullopt);
    EXPECT_EQ(at(party, "Balance Type"), std::nullopt);

    // "Name" at 0 would do as a synonym, but "party_name" at 1 is the label itself once case and
    // the underscore are set aside, so the exact match wins although it stands later.
    EXPECT_EQ(at(autoMap({"Name", "party_name"}, partyImportSpec()), "Party Name"), 1);
    // The same rule twice over: "Code" at 0 loses to "Item Code" at 1, and "Product" at 2 loses to
    // "Item Name" at 3.
    const ColumnMapping item = autoMap({"Code", "Item Code", "Product", "Item Name"}, itemImportSpec());
    EXPECT_EQ(at(item, "Item Code"), 1);
    EXPECT_EQ(at(item, "Item Name"), 3);
}

TEST(ApplyMapping, CleansEachColumnsValues)
{
    const CsvTable file {
        {"Name", "Price", "Gst", "Kind", "Balance", "State", "Dr/Cr"},
        {"'=SUM(A1)", "₹ 1,250.00", "18%", "Services", "(500)", "27-Maharashtra", "Receivable/Payable"},
        {"'Plain", "Rs.1250", "", "Goods", "RS 1250", "tamil-nadu", "Cr"},
        {"Short"}};
    // A copy of the item spec whose columns are replaced by a mix of item and party labels, so one
    // table reaches the different cleaners. That State Code and Balance Type are cleaned here
    // shows that cleaning goes by the column label, not by the kind of import.
    ImportSpec spec = itemImportSpec();
    spec.columns = {"Item Name",       "Sale Price", "GST Rate",    "Type",
                    "Opening Balance", "State Code", "Balance Type"};
    ColumnMapping mapping;
    // Column i of the spec is taken from position i of the file. The file's own header texts, such
    // as "Gst" or "Kind", therefore play no part in this test.
    for (int i = 0; i < spec.columns.size(); ++i)
        mapping.append({spec.columns.at(i), i});
    const CsvTable mapped = applyMapping(file, spec, mapping);
    ASSERT_EQ(mapped.size(), 4);
    EXPECT_EQ(mapped[0], spec.columns);
    // The apostrophe is dropped from "'=SUM(A1)" because a formula sign follows it, while "'Plain"
    // in the next row keeps its own. Amounts lose the currency mark and the thousands comma but
    // keep their decimals, and brackets mean a negative: "(500)" becomes "-500".
    EXPECT_EQ(mapped[1], (QStringList {"=SUM(A1)", "1250.00", "18", "service", "-500", "27", "receive"}));
    EXPECT_EQ(mapped[2], (QStringList {"'Plain", "1250", "", "product", "1250", "33", "pay"}));
    // A row with fewer cells than the header is filled up with empty ones, here from one cell to
    // seven.
    EXPECT_EQ(mapped[3], (QStringList {"Short", "", "", "", "", "", ""}));
}

TEST(CleanUp, StateCodesAndBalanceTypes)
{
    // A single digit is padded to two, and a leading two-digit code is cut from the text after it.
    // Names are looked up with case, hyphens and outer blanks ignored. Unknown text comes back as
    // it was, so that the later check can refuse it, and "270" must not be cut down to "27".
    const std::pair<const char *, const char *> states[] = {{"7", "07"},
                                                            {"07", "07"},
                                                            {"27-Maharashtra", "27"},
                                                            {"27 Maharashtra", "27"},
                                                            {"Tamil Nadu", "33"},
                                                            {"TAMIL NADU", "33"},
                                                            {" tamil-nadu ", "33"},
                                                            {"Bombay", "Bombay"},
                                                            {"270", "270"},
                                                            {"", ""}};
    for (const auto &[in, out] : states)
        EXPECT_EQ(_stateCode(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    // Text that names both sides, such as "Receivable/Payable", counts as receive. A word that is
    // not known comes back trimmed and in lower case, so " Owed " gives "owed" and is left for the
    // row check to refuse.
    const std::pair<const char *, const char *> types[] = {
        {"Receivable", "receive"}, {"To Collect", "receive"},
        {"Dr", "receive"},         {"Debit", "receive"},
        {"Payable", "pay"},        {"Cr", "pay"},
        {"Credit", "pay"},         {"Receivable/Payable", "receive"},
        {" Owed ", "owed"},        {"", ""}};
    for (const auto &[in, out] : types)
        EXPECT_EQ(_balanceType(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

QList<ImportRow> readOne(const ImportSpec &spec, const QStringList &header, const QStringList &row)
{
    return spec.read({header, row});
}

TEST(PartyDefinition, ChecksInOrderAndBuildsTheRecord)
{
    // Phone, Email and Billing Address are left out on purpose: the record below must still hold
    // them as empty strings.
    const QStringList header {"Party Name", "GSTIN", "State Code", "Opening Balance", "Balance Type"};
    struct Case
    {
        QStringList row;
        std::optional<QString> error;
    };
    // Most rows break several rules at once, so the message shows which check runs first. The
    // order is GSTIN, State Code, Balance Type, a negative Opening Balance and then the name: the
    // first row is wrong in all five cells but reports the GSTIN.
    const Case cases[] = {
        {{"", "BAD", "99", "x", "owed"}, QStringLiteral("GSTIN is not valid")},
        {{"", "", "99", "x", "owed"}, QStringLiteral("State Code is not a GST state code")},
        {{"", "", "Bombay", "", ""}, QStringLiteral("State Code is not a GST state code")},
        {{"", "", "", "x", "owed"}, QStringLiteral("Balance Type must be receive or pay")},
        {{"", "", "", "-5", ""},
         QStringLiteral("Opening Balance \"-5\" cannot be negative: write 5 with Balance Type \"pay\" for an "
                        "amount to pay")},
        {{"", "", "", "", ""}, QStringLiteral("Party Name is required")},
    };
    for (const Case &c : cases) {
        const QList<ImportRow> rows = readOne(partyImportSpec(), header, c.row);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].error, c.error) << c.row.join(u'|').toStdString();
        // A row with an error yields an empty object, so a caller that skips the check for errors
        // gets no half-built record.
        EXPECT_TRUE(partyImportSpec().record(rows[0]).isEmpty());
    }
    // These cells skip applyMapping, so reading the row or building the record has to normalise
    // them: the GSTIN goes to upper case, "7" becomes "07", and "1,500" with "pay" becomes -1500,
    // since an amount to pay is stored as negative.
    const ImportRow ok =
        readOne(partyImportSpec(), header, {"Shop", "27aapfu0939f1zv", "7", "1,500", "pay"}).first();
    EXPECT_EQ(ok.line, 2);
    // QJsonObject keeps its keys sorted, which makes the compact text stable enough to compare as
    // a whole.
    EXPECT_EQ(QJsonDocument(partyImportSpec().record(ok)).toJson(QJsonDocument::Compact),
              QByteArray(R"({"billingAddress":"","email":"","gstType":"regular","gstin":"27AAPFU0939F1ZV",)"
                         R"("name":"Shop","openingBalance":-1500,"phone":"","stateCode":"07"})"));
    // Without a GSTIN the party becomes unregistered, and "pay" without an amount is no error but
    // a balance of 0.
    const ImportRow bare = readOne(partyImportSpec(), header, {"Shop", "", "", "", "pay"}).first();
    EXPECT_EQ(partyImportSpec().record(bare).value(QStringLiteral("gstType")),
              QStringLiteral("unregistered"));
    // isNull is false for a key that is absent, so this also proves that stateCode is written,
    // with an explicit null.
    EXPECT_TRUE(partyImportSpec().record(bare).value(QStringLiteral("stateCode")).isNull());
    EXPECT_EQ(partyImportSpec().record(bare).value(QStringLiteral("openingBalance")).toDouble(), 0);
}

TEST(ItemDefinition, ChecksInOrderAndBuildsTheRecord)
{
    // The rows below are given by position in this list: 0 is the name, 1 the type, 3 the HSN, 6
    // the sale price, 8 the GST rate and 9 the opening stock. Changing the order of the spec's
    // columns means rewriting them. Shorter rows are fine, as cells past their end count as empty.
    const QStringList header = itemImportSpec().columns;
    struct Case
    {
        QStringList row;
        std::optional<QString> error;
    };
    // Type, HSN and GST Rate are checked before the name, and the name before the numbers. "goods"
    // is refused here because the step that turns it into "product" belongs to applyMapping, which
    // readOne leaves out. The last row is valid in spite of "abc" and "-1", because stock cells
    // are not checked for a service.
    const Case cases[] = {
        {{"", "goods", "", "12AB", "", "", "", "", "7"}, QStringLiteral("Type must be product or service")},
        {{"", "", "", "123", "", "", "", "", "7"}, QStringLiteral("HSN must be 4 to 8 digits")},
        {{"", "", "", "12345", "", "", "", "", "7"}, QStringLiteral("GST Rate 7% is not a valid GST slab")},
        {{"", "", "", "", "", "", "", "", "18.0"}, QStringLiteral("Item Name is required")},
        {{"Soap", "", "", "", "", "", "x", "", "0.25"},
         QStringLiteral("Sale Price \"x\" is not a valid number")},
        {{"Soap", "product", "", "", "", "", "", "", "", "abc"},
         QStringLiteral("Opening Stock \"abc\" is not a valid number")},
        {{"Fee", "service", "", "", "", "", "", "", "18%", "abc", "-1"}, std::nullopt},
    };
    for (const Case &c : cases) {
        const QList<ImportRow> rows = readOne(itemImportSpec(), header, c.row);
        EXPECT_EQ(rows[0].error, c.error) << c.row.join(u'|').toStdString();
    }
    // For a service the stock keys are missing altogether. The product below differs: its minStock
    // is there but null.
    const QJsonObject service = itemImportSpec().record(
        readOne(itemImportSpec(), header, {"Fee", "service", "", "", "", "", "", "", "18%", "abc"})[0]);
    EXPECT_FALSE(service.contains(QStringLiteral("openingQty")));
    EXPECT_FALSE(service.contains(QStringLiteral("minStock")));
    EXPECT_EQ(service.value(QStringLiteral("gstRate")).toDouble(), 18);
    // Empty cells fall back in different ways: the type becomes product, the GST rate and minimum
    // stock become null, and the opening quantity becomes 0. The unit is put in upper case.
    const QJsonObject product = itemImportSpec().record(
        readOne(itemImportSpec(), header, {"Rice", "", "R1", "1006", "pcs", "Grocery", "650", "", ""})[0]);
    EXPECT_EQ(product.value(QStringLiteral("type")), QStringLiteral("product"));
    EXPECT_EQ(product.value(QStringLiteral("unit")), QStringLiteral("PCS"));
    EXPECT_TRUE(product.value(QStringLiteral("gstRate")).isNull());
    EXPECT_TRUE(product.value(QStringLiteral("minStock")).isNull());
    EXPECT_EQ(product.value(QStringLiteral("openingQty")).toDouble(), 0);
}

TEST(ReadRows, NeedsTheNameColumnAndNumbersLinesFromTwo)
{
    // A table without data rows gives an empty list, whether or not it has a header, and does not
    // throw.
    EXPECT_TRUE(partyImportSpec().read({}).isEmpty());
    EXPECT_TRUE(partyImportSpec().read({{"Party Name"}}).isEmpty());
    try {
        // A missing name column is a fault of the file as a whole, so read throws instead of
        // marking each row. FAIL ends the test if it does not.
        partyImportSpec().read({{"Phone", "GSTIN"}, {"1", ""}});
        FAIL() << "no name column";
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("The file has no \"Party Name\" column. Download the sample file "
                                 "to see the expected format."));
    }
    const QList<ImportRow> rows =
        partyImportSpec().read({{"party name", "Phone", "Party Name"}, {"A", "1", "B"}, {"", "9845022222"}});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name(), QStringLiteral("B")); // the later of two matching header cells wins
    EXPECT_EQ(rows[1].line, 3);
    EXPECT_EQ(rows[1].error, QStringLiteral("Party Name is required"));
}

TEST(ImportCells, HoldTheCellsAsGiven)
{
    QStringList many;
    for (int i = 0; i < 200; ++i) // a count and lengths past one byte each
        many.append(i % 3 == 0 ? QString() : QString(i, QChar(u'a' + i % 26)));
    // The first two cases differ though neither has text: one has no cells, the other a single
    // empty cell. The emoji takes two UTF-16 units, and the 70,000 character cell is followed by
    // another one to show that the position after a long text is still right.
    const QStringList cases[] = {
        {},
        {""},
        {"Rice", "", "  spaced  ", ""},
        {QStringLiteral("Café ₹ ") + QString::fromUcs4(U"\U0001F600"), "∑"},
        {QString(70'000, u'x'), "after a run too long for a shared block"},
        many,
    };
    for (const QStringList &cells : cases) {
        const ImportCells held(cells);
        EXPECT_EQ(held.toList(), cells);
        ASSERT_EQ(held.size(), cells.size());
        for (qsizetype i = 0; i < cells.size(); ++i)
            EXPECT_EQ(held.at(i), cells[i]) << i;
        // Asking for the cell just past the end gives an empty string, so a row shorter than its
        // header can be read without a check first.
        EXPECT_TRUE(held.at(cells.size()).isEmpty());
        EXPECT_TRUE(held == ImportCells(cells));
    }
    // Equality has to respect where cells end. The first pair has the same joined text and the
    // same count, and the second pair differs only by a trailing empty cell.
    EXPECT_FALSE(ImportCells({"a", "b"}) == ImportCells({"ab", ""}));
    EXPECT_FALSE(ImportCells({"a"}) == ImportCells({"a", ""}));
}

TEST(ReadMatched, GivesWhatReadingMatchingAndCheckingTheWholeTableGives)
{
    QByteArray sheet = R"(<row><c t="str"><v>Customer</v></c><c t="str"><v>Mobile</v></c>)"
                       R"(<c t="str"><v>State</v></c><c t="str"><v>Balance</v></c></row>)";
    QByteArray csv = "Customer,Mobile,State,Balance\n";
    // Rows divisible by 7 have no name and those divisible by 11 have the amount "x", so the
    // comparison covers rows with errors as well as valid ones. The mobile cell is never empty,
    // which keeps all 300 rows from being dropped as blank.
    for (int i = 0; i < 300; ++i) {
        const QByteArray name = i % 7 == 0 ? QByteArray() : QByteArray("Shop " + QByteArray::number(i));
        const QByteArray balance = i % 11 == 0 ? "x" : QByteArray::number(i * 10);
        sheet += "<row><c t=\"str\"><v>" + name + "</v></c><c><v>98" + QByteArray::number(i)
            + "</v></c><c t=\"str\"><v>Maharashtra</v></c><c t=\"str\"><v>" + balance + "</v></c></row>";
        csv += name + ",98" + QByteArray::number(i) + ",Maharashtra," + balance + "\n";
    }
    const ImportSpec &spec = partyImportSpec();
    for (const auto &[bytes, name] : {std::pair {test::simpleWorkbook(sheet), QStringLiteral("p.xlsx")},
                                      std::pair {csv, QStringLiteral("p.csv")}}) {
        const CsvTable table = readTable(bytes, name);
        // Three ways to match: none given, so readMatched has to find the mapping itself, the same
        // mapping handed in, and one where Phone is moved to position 3, the Balance column.
        for (const std::optional<ColumnMapping> &given :
             {std::optional<ColumnMapping>(), std::optional(autoMap(table.first(), spec)),
              std::optional(withPosition(autoMap(table.first(), spec), QStringLiteral("Phone"), 3))}) {
            const ColumnMapping mapping = given.value_or(autoMap(table.first(), spec));
            const MatchedFile file = readMatched(bytes, name, spec, given);
            EXPECT_EQ(file.header, table.first());
            EXPECT_EQ(file.mapping, mapping);
            EXPECT_TRUE(file.named);
            const QList<ImportRow> rows = spec.read(applyMapping(table, spec, mapping));
            ASSERT_EQ(file.rows.size(), 300) << name.toStdString();
            EXPECT_EQ(file.rows, rows) << name.toStdString();
        }
        // With the name column unmapped, readMatched does not throw as read does. It returns the
        // header without rows and sets named to false, so the header is still there for choosing
        // another mapping.
        const MatchedFile unnamed = readMatched(
            bytes, name, spec,
            withPosition(autoMap(table.first(), spec), QStringLiteral("Party Name"), std::nullopt));
        EXPECT_FALSE(unnamed.named);
        EXPECT_TRUE(unnamed.rows.isEmpty());
        EXPECT_EQ(unnamed.header, table.first());
    }
    // A file without content gives an empty header, not an error.
    EXPECT_TRUE(readMatched("", QStringLiteral("e.csv"), spec).header.isEmpty());

    // CSV cells read in place give the table's texts: quoted, gathered from several runs, past ASCII, with
    // wider blanks, and cleaned for their columns.
    const QByteArray tricky = "\xEF\xBB\xBF"
                              "Customer,Mobile,State,Balance,Balance Type\r\n"
                              "\"Shah, \"\"Sons\"\"\",98450 12345,27,\"₹ 1,200\",Dr\r\n"
                              "\xC2\xA0Ünal\xC2\xA0,,maharashtra,'=5,\n"
                              "\"two\nlines\" x,9845012345,  Karnataka ,(300),credit\n"
                              "'+Plus,,\xEF\xBB\xBF,12%,pay\n"
                              ",,,,\n"
                              "Last,,,\"\"\n";
    const CsvTable table = readTable(tricky, QStringLiteral("t.csv"));
    const MatchedFile file = readMatched(tricky, QStringLiteral("t.csv"), spec);
    // Six records follow the header, but the one made of commas alone is dropped. The line break
    // inside the quoted "two lines" cell does not begin a new row.
    ASSERT_EQ(file.rows.size(), 5);
    EXPECT_EQ(file.rows, spec.read(applyMapping(table, spec, autoMap(table.first(), spec))));
    // The blanks around this name are no-break spaces, and they are trimmed like ordinary ones.
    EXPECT_EQ(file.rows[1].name(), QStringLiteral("Ünal"));
}

// The rows kept while reading match again as reading the whole file again would: ragged rows, gaps, cells
// right of the header, repeated names, other scripts and quoted cells across lines included.
TEST(MatchRows, GivesWhatReadingTheFileAgainGives)
{
    const QByteArray sheet = R"(<row><c r="A1" t="str"><v>Customer</v></c><c r="B1" t="str"><v>Mobile</v></c>)"
                             R"(<c r="C1" t="str"><v>Town</v></c></row>)"
                             R"(<row><c r="A2" t="str"><v>Asha</v></c><c r="C2" t="str"><v>Pune</v></c></row>)"
                             R"(<row><c r="E3" t="str"><v>right of the header</v></c></row>)"
                             R"(<row><c r="B4"><v>9845012345</v></c></row>)"
                             R"(<row><c r="A5" t="str"><v>अमर स्टोर्स</v></c><c r="B5"><v>97</v></c></row>)"
                             R"(<row><c r="A6" t="str"><v>asha</v></c><c r="C6" t="str"><v>Surat</v></c>)"
                             R"(<c r="D6" t="str"><v>x</v></c></row>)";
    const QByteArray csv = "Customer,Mobile,Town\nAsha,,Pune\n,,,,right of the header\n,9845012345\n"
                           "अमर स्टोर्स,97\nasha,,\"Surat,\r\n\"\"West\"\"\",x\n";
    const ImportSpec &spec = partyImportSpec();
    for (const auto &[bytes, name] : {std::pair {test::simpleWorkbook(sheet), QStringLiteral("p.xlsx")},
                                      std::pair {csv, QStringLiteral("p.csv")}}) {
        // readMatched fills this while it reads. matchRows then needs only these rows and a
        // mapping, not the bytes of the file.
        ReadRows kept;
        const MatchedFile first = readMatched(bytes, name, spec, std::nullopt, {}, &kept);
        // The row whose single cell lies in the fifth column, beyond the three headers, still
        // counts. Dropping it would give four rows and shift what follows.
        ASSERT_EQ(first.rows.size(), 5) << name.toStdString();
        const ColumnMapping automatic = first.mapping;
        // The name is taken from Town, then Phone and Billing Address are moved, and last the name
        // is left unmapped, where both ways must agree that the file is not named.
        const ColumnMapping mappings[] = {
            automatic,
            withPosition(automatic, QStringLiteral("Party Name"), 2),
            withPosition(withPosition(automatic, QStringLiteral("Phone"), 0), QStringLiteral("Billing Address"),
                         2),
            withPosition(automatic, QStringLiteral("Party Name"), std::nullopt),
        };
        for (const ColumnMapping &mapping : mappings) {
            const MatchedFile again = readMatched(bytes, name, spec, mapping);
            const MatchedFile matched = matchRows(kept, spec, mapping);
            EXPECT_EQ(matched.header, again.header);
            EXPECT_EQ(matched.mapping, again.mapping);
            EXPECT_EQ(matched.named, again.named);
            EXPECT_EQ(matched.rows, again.rows) << name.toStdString();
        }
    }
}

// A kept row gives back its cells as read, where a column number or a cell's length takes more than one byte
// too; the cells not asked for are empty, and the row ends at its last cell kept.
TEST(ReadRows, GivesBackFarColumnsAndLongCells)
{
    QStringList header;
    for (int c = 0; c < 20000; ++c)
        header.append(QStringLiteral("H%1").arg(c));
    const QString longCell = QString(300, QLatin1Char('x')) + QStringLiteral("ई");
    // Starts as 16,500 empty cells, of which four are filled. The last filled one is at 16400, so
    // the row given back has 16,401 cells and the empty tail is gone.
    QStringList wide(16500);
    wide[0] = QStringLiteral("A");
    wide[127] = QStringLiteral("edge");
    wide[128] = longCell;
    wide[16400] = QStringLiteral("far");
    ReadRows kept;
    // The first row appended is the header, which dataRows does not count. Row 0 below is
    // therefore the wide row.
    kept.append(header);
    kept.append(wide);
    kept.append({QString(), QStringLiteral("B")});
    ASSERT_EQ(kept.dataRows(), 2);

    QStringList row;
    // The list of flags says which columns to fill in. The same output list is used for all three
    // calls, so row must replace what the previous call left in it.
    kept.row(0, QList<bool>(header.size(), true), row);
    EXPECT_EQ(row, wide.mid(0, 16401));
    QList<bool> some(header.size(), false);
    some[128] = true;
    kept.row(0, some, row);
    // Leaving out cells does not shorten the row: it still ends at the last cell kept, at 16400,
    // although that cell was not asked for. One cell has text and the other 16,400 are empty.
    ASSERT_EQ(row.size(), 16401);
    EXPECT_EQ(row[128], longCell);
    EXPECT_EQ(row.count(QString()), 16400);
    kept.row(1, QList<bool>(header.size(), true), row);
    EXPECT_EQ(row, (QStringList {QString(), QStringLiteral("B")}));
}

TEST(SampleFiles, ReadBackAsValidRows)
{
    for (const ImportSpec *spec : {&partyImportSpec(), &itemImportSpec()}) {
        // The sample goes through the whole path a user's file takes, so a spec whose columns or
        // checks change without its sample fails here.
        const CsvTable table = parseCsv(spec->sampleCsv());
        EXPECT_EQ(table.first(), spec->columns);
        const QList<ImportRow> rows = spec->read(applyMapping(table, *spec, autoMap(table.first(), *spec)));
        ASSERT_EQ(rows.size(), 2) << spec->kind.toStdString();
        EXPECT_TRUE(rows[0].valid() && rows[1].valid()) << rows[0].error.value_or(QString()).toStdString();
    }
}

TEST(ItemsCsv, WritesTheImportLayoutAndImportsBackUnchanged)
{
    Item rice;
    rice.name = QStringLiteral("Rice \"Gold\", 5kg");
    rice.type = QStringLiteral("product");
    rice.itemCode = QStringLiteral("-R5"); // looks like a formula to a spreadsheet
    rice.hsnCode = QStringLiteral("1006");
    rice.unit = QStringLiteral("BAG");
    rice.categoryName = QStringLiteral("Grocery");
    rice.salePrice = 650;
    rice.purchasePrice = 12.5;
    rice.gstRate = 0.25;
    // Differs from stockQty so that the test can tell them apart: the export writes the current
    // stock, 42, in the opening stock column, and importing the file again makes 42 the opening
    // quantity.
    rice.openingQty = 5;
    rice.stockQty = 42;
    rice.minStock = 10;
    Item fee;
    fee.name = QStringLiteral("Delivery");
    fee.type = QStringLiteral("service");
    fee.salePrice = 50;
    fee.stockQty = 3; // a service's stock is never written
    const QString csv = itemsCsv({rice, fee});
    const QStringList lines = csv.split(QStringLiteral("\r\n"));
    // Two items and the header make three pieces, which also shows that no line break follows the
    // last row, as split would then give a fourth, empty piece.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], itemImportSpec().columns.join(u','));
    // The name is quoted for its comma and its quotes are doubled. The code gets an apostrophe in
    // front because it begins with a minus sign, and applyMapping takes it off again below.
    EXPECT_EQ(lines[1],
              QStringLiteral("\"Rice \"\"Gold\"\", 5kg\",product,'-R5,1006,BAG,Grocery,650,12.5,0.25,42,10"));
    // An unset GST rate and the stock cells are left empty, while the purchase price is written as
    // 0. The commas stay, so the row has the same eleven fields as the header.
    EXPECT_EQ(lines[2], QStringLiteral("Delivery,service,,,,,50,0,,,"));

    const CsvTable table = parseCsv(csv);
    const ColumnMapping mapping = autoMap(table.first(), itemImportSpec());
    for (int i = 0; i < mapping.size(); ++i)
        EXPECT_EQ(mapping[i].second, i) << mapping[i].first.toStdString(); // every column in the exact pass
    const QList<ImportRow> rows = itemImportSpec().read(applyMapping(table, itemImportSpec(), mapping));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(itemImportSpec().record(rows[0]).value(QStringLiteral("name")), rice.name);
    EXPECT_EQ(itemImportSpec().record(rows[0]).value(QStringLiteral("itemCode")), QStringLiteral("-R5"));
    EXPECT_EQ(itemImportSpec().record(rows[0]).value(QStringLiteral("purchasePrice")).toDouble(), 12.5);
    EXPECT_EQ(itemImportSpec().record(rows[0]).value(QStringLiteral("gstRate")).toDouble(), 0.25);
    EXPECT_EQ(itemImportSpec().record(rows[0]).value(QStringLiteral("openingQty")).toDouble(), 42);
    EXPECT_EQ(itemImportSpec().record(rows[1]).value(QStringLiteral("type")), QStringLiteral("service"));
}

} // namespace
} // namespace orvane
