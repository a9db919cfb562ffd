/*
 * Pins down how CSV text becomes rows of trimmed cells and how rows become text again. A table of
 * named cases drives parseCsv, further tests feed raw bytes to parseCsvRows with a callback per
 * row, and the rest check the quoting and escaping of toCsv before sending one table through both
 * directions.
 */
#include "shared/csv.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

QStringList cells(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *c : list)
        out << QString::fromUtf8(c);
    return out;
}

struct CsvCase
{
    const char *name;
    const char *text;
    CsvTable table;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of dumping the struct.
void PrintTo(const CsvCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParseCsvTable : public ::testing::TestWithParam<CsvCase>
{ };

TEST_P(ParseCsvTable, Reads)
{
    EXPECT_EQ(parseCsv(QString::fromUtf8(GetParam().text)), GetParam().table);
}

// The case names become test name suffixes, so they must be unique and free of spaces and
// punctuation. In quoteInsideCellContinuesIt a quote opens after ab, so the next comma is text:
// the cells are abc,de and f.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseCsvTable,
    ::testing::Values(
        CsvCase {"crlfRows", "a,b\r\nc,d", {cells({"a", "b"}), cells({"c", "d"})}},
        CsvCase {"quotedCommaAndNewline", "\"x, y\nz\",2\n", {cells({"x, y\nz", "2"})}},
        CsvCase {"doubledQuote", "\"say \"\"hi\"\"\"", {cells({"say \"hi\""})}},
        CsvCase {"blankAndCommaLinesDropped", "a\n  , ,\n\n\nb\n", {cells({"a"}), cells({"b"})}},
        CsvCase {"cellsTrimmedQuotedOrNot", "  word  ,\"  quoted  \"", {cells({"word", "quoted"})}},
        CsvCase {"quoteInsideCellContinuesIt", "ab\"c,d\"e,f", {cells({"abc,de", "f"})}},
        CsvCase {"byteOrderMarkGone", "\xEF\xBB\xBFname,qty\r\n", {cells({"name", "qty"})}},
        CsvCase {"unclosedQuoteRunsToEnd", "a,\"b\nc", {cells({"a", "b\nc"})}},
        CsvCase {"lastLineWithoutNewline", "a\nb", {cells({"a"}), cells({"b"})}},
        CsvCase {"ragged", "a,b,c\nd", {cells({"a", "b", "c"}), cells({"d"})}}),
    [](const auto &info) { return std::string(info.param.name); });

// Read straight from a file's bytes: the cells are made as the text would give them, and each row is handed
// on as it ends.
TEST(Csv, RowsFromBytes)
{
    // A byte that is not valid UTF-8 becomes U+FFFD without swallowing the separator after it: a
    // lone C3 before a comma still ends its cell there. A row holding only a no-break space counts
    // as blank and is dropped.
    const struct
    {
        QByteArray bytes;
        CsvTable table;
    } cases[] = {
        {"\xC2\xA0 caf\xC3\xA9\xC2\xA0,\xEF\xBB\xBFx\xEF\xBB\xBF\n", {{QStringLiteral("caf\u00E9"), QStringLiteral("x")}}},
        {"a\xFF,\xC3,\xC3\n", {{QStringLiteral("a\uFFFD"), QStringLiteral("\uFFFD"), QStringLiteral("\uFFFD")}}},
        {"\xEF\xBB\xBF\xC2\xA0\r\n\"\xE2\x82\xB9 1,250\"\r\n", {{QStringLiteral("\u20B9 1,250")}}},
    };
    for (const auto &c : cases) {
        CsvTable read;
        parseCsvRows(c.bytes, [&](QStringList &row) { read.append(row); });
        EXPECT_EQ(read, c.table) << c.bytes.toHex().constData();
    }

    int seen = 0;
    struct Stop
    { };
    // An exception from the callback leaves parseCsvRows at once, so the unclosed third row is
    // never handed on and seen stays at 2.
    EXPECT_THROW(parseCsvRows("a\nb\n\"never closed", [&](QStringList &row) {
                     ++seen;
                     if (row.first() == u"b")
                         throw Stop {};
                 }),
                 Stop);
    EXPECT_EQ(seen, 2);
}

TEST(Csv, WritesQuotingOnlyWhenNeeded)
{
    EXPECT_EQ(toCsv({cells({"plain", "a,b"}), cells({"say \"hi\"", "two\nlines"})}),
              QStringLiteral("plain,\"a,b\"\r\n\"say \"\"hi\"\"\",\"two\nlines\""));
    EXPECT_EQ(toCsv({}), QString());
}

TEST(Csv, FormulaLikeTextIsDefused)
{
    // Text starting with =, + or @, and a lone minus, gets a leading apostrophe, while real
    // negative numbers such as -5 and -1.5e3 stay as they are. The apostrophe goes in before
    // quoting, so it lands inside the quotes of the first cell.
    const CsvTable table {cells({"=HYPERLINK(\"x\")", "+91 98", "-5", "@sum", "-", "12", "-1.5e3", "a=b"})};
    const QString text = toCsv(table);
    EXPECT_EQ(text, QStringLiteral("\"'=HYPERLINK(\"\"x\"\")\",'+91 98,-5,'@sum,'-,12,-1.5e3,a=b"));
}

TEST(Csv, RoundTrip)
{
    // No cell here has outer spaces, since parsing trims them and the tables would then differ.
    const CsvTable table {cells({"Name", "Note", "Amount"}),
                          cells({"Asha, Pune", "said \"ok\"\r\nthen left", "1,250.50"}),
                          cells({"Ravi", "", "7"})};
    EXPECT_EQ(parseCsv(toCsv(table)), table);
}

} // namespace
