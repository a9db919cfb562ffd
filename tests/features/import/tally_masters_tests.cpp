/*
 * Builds small Tally XML exports in memory and checks how parseTallyMasters turns them into tables
 * of parties and stock items. The helpers nest: group, ledger and stockItem each write one
 * message, and envelope wraps any number of them joined together. In both tables row 0 is the
 * header and the name is column 0, so a single accepted record gives a size of 2. Refused input is
 * checked through the message of the FormatError it raises, and _tallyAmount is also tested
 * directly, since signs and suffixes decide who owes whom.
 */
#include "core/api_exception.h"
#include "features/import/tally_masters_reader.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

QString envelope(const QString &messages)
{
    return QStringLiteral("<ENVELOPE><BODY><IMPORTDATA><REQUESTDATA>") + messages
        + QStringLiteral("</REQUESTDATA></IMPORTDATA></BODY></ENVELOPE>");
}

// The name and parent go in as raw markup, without escaping, so a test that needs a special
// character has to pass it already written as XML.
QString group(const QString &name, const QString &parent)
{
    return QStringLiteral("<TALLYMESSAGE><GROUP NAME=\"%1\"><PARENT>%2</PARENT></GROUP></TALLYMESSAGE>")
        .arg(name, parent);
}

QString ledger(const QString &name, const QString &parent, const QString &inner = {})
{
    // All three values are filled in by one arg() call, so a "%1" inside a value would stay as
    // text instead of being replaced by a later pass.
    return QStringLiteral("<TALLYMESSAGE><LEDGER NAME=\"%1\"><PARENT>%2</PARENT>%3</LEDGER></TALLYMESSAGE>")
        .arg(name, parent, inner);
}

QString stockItem(const QString &name, const QString &inner)
{
    return QStringLiteral("<TALLYMESSAGE><STOCKITEM NAME=\"%1\">%2</STOCKITEM></TALLYMESSAGE>")
        .arg(name, inner);
}

QString errorOf(const QString &text)
{
    // Only FormatError is caught, so another exception type still fails the test. When nothing is
    // thrown, "(none)" comes back, which matches none of the expected message openings.
    try {
        parseTallyMasters(text);
    } catch (const FormatError &error) {
        return error.message();
    }
    return QStringLiteral("(none)");
}

TEST(ParseTally, WalksGroupsToDebtorsAndCreditorsWithinTwentyNames)
{
    // "North Retail" names its parent as "retail" while the group is called "Retail", so the walk
    // has to ignore case. Loop A and Loop B are each other's parent and would never end without a
    // limit on the steps.
    QString groups = group(QStringLiteral("Retail"), QStringLiteral("Sundry Debtors"))
        + group(QStringLiteral("North Retail"), QStringLiteral("retail"))
        + group(QStringLiteral("Loop A"), QStringLiteral("Loop B"))
        + group(QStringLiteral("Loop B"), QStringLiteral("Loop A"));
    // A chain of 25 groups over the creditors is too deep to follow.
    for (int i = 1; i <= 25; ++i)
        groups += group(QStringLiteral("Deep %1").arg(i),
                        i == 1 ? QStringLiteral("Sundry Creditors") : QStringLiteral("Deep %1").arg(i - 1));
    // "Via Group" climbs North Retail, Retail, Sundry Debtors and is accepted. "Too Deep" starts
    // at Deep 25 and would need 25 steps to reach Sundry Creditors, beyond the limit. "HDFC Bank"
    // sits under a group that leads to neither debtors nor creditors.
    const QString text = envelope(
        ledger(QStringLiteral("Direct"), QStringLiteral("Sundry Creditors"))
        + ledger(QStringLiteral("Via Group"), QStringLiteral("North Retail"))
        + ledger(QStringLiteral("Looping"), QStringLiteral("Loop A"))
        + ledger(QStringLiteral("Too Deep"), QStringLiteral("Deep 25"))
        + ledger(QStringLiteral("HDFC Bank"), QStringLiteral("Bank Accounts"))
        + ledger(QStringLiteral("DIRECT"), QStringLiteral("Sundry Debtors")) // same name again: passed over
        + groups); // groups after the ledgers still count
    const TallyData data = parseTallyMasters(text);
    ASSERT_EQ(data.parties.size(), 3);
    EXPECT_EQ(data.parties[0].first(), QStringLiteral("Party Name"));
    EXPECT_EQ(data.parties[1][0], QStringLiteral("Direct"));
    EXPECT_EQ(data.parties[2][0], QStringLiteral("Via Group"));
    // Six ledgers go in and two become rows, yet the count is 3 and not 4, so one of the ledgers
    // left out is not counted as skipped.
    EXPECT_EQ(data.skipped, 3);
}

TEST(ParseTally, LedgerCells)
{
    struct Case
    {
        QString inner;
        QStringList cells; // from Phone on
    };
    // A minus sign or "Dr" marks a debit, which the party owes us ("receive"); "Cr" or no mark is
    // a credit ("pay"), and zero has no direction. Amounts lose their sign and commas, and whole
    // ones their decimals: "-12,500.00" gives "12500" but "1,250.50 Dr" gives "1250.50". The state
    // code 27 comes from the first two digits of the GSTIN, and 33 from the name Tamil Nadu. The
    // mobile number wins over the phone, and address lines are tidied, blank ones dropped and the
    // rest joined with commas.
    const Case cases[] = {
        {QStringLiteral("<OPENINGBALANCE>-12,500.00</OPENINGBALANCE>"),
         {"", "", "", "", "", "12500", "receive"}},
        {QStringLiteral("<OPENINGBALANCE>12500.00 Cr</OPENINGBALANCE>"),
         {"", "", "", "", "", "12500", "pay"}},
        {QStringLiteral("<OPENINGBALANCE>12500.00</OPENINGBALANCE>"), {"", "", "", "", "", "12500", "pay"}},
        {QStringLiteral("<OPENINGBALANCE>1,250.50 Dr</OPENINGBALANCE>"),
         {"", "", "", "", "", "1250.50", "receive"}},
        {QStringLiteral("<OPENINGBALANCE>0</OPENINGBALANCE>"), {"", "", "", "", "", "0", ""}},
        {QStringLiteral("<PARTYGSTIN>27aapfu0939f1zv</PARTYGSTIN><LEDGERPHONE>+91 98765-43210</LEDGERPHONE>"
                        "<EMAIL> a@b.in </EMAIL>"),
         {"+919876543210", "a@b.in", "27AAPFU0939F1ZV", "27", "", "0", ""}},
        {QStringLiteral(
             "<LEDSTATENAME>Tamil "
             "Nadu</LEDSTATENAME><LEDGERMOBILE>99</LEDGERMOBILE><LEDGERPHONE>11</LEDGERPHONE>"
             "<ADDRESS.LIST><ADDRESS>12  Main\n Road</ADDRESS><ADDRESS> </ADDRESS><ADDRESS>Chennai</ADDRESS>"
             "</ADDRESS.LIST>"),
         {"99", "", "", "33", "12 Main Road, Chennai", "0", ""}},
    };
    for (const Case &c : cases) {
        const TallyData data = parseTallyMasters(
            envelope(ledger(QStringLiteral("P"), QStringLiteral("Sundry Debtors"), c.inner)));
        ASSERT_EQ(data.parties.size(), 2) << c.inner.toStdString();
        // mid(1) drops the name, so the expected lists begin at Phone.
        EXPECT_EQ(data.parties[1].mid(1), c.cells) << c.inner.toStdString();
    }
}

TEST(ParseTally, StockItemCells)
{
    struct Case
    {
        QString inner;
        QStringList cells; // from Type on
    };
    // Two GST blocks with different HSN codes and rates, of which the later one must win: 18 is
    // expected, not 12. The head "igst" is in lower case and the rate has a space and a percent
    // sign, so both need lenient reading. That percent sign has no digit after it, so arg() leaves
    // it alone and fills only %1.
    const QString gst = QStringLiteral(
        "<GSTDETAILS.LIST><HSNCODE>1111</"
        "HSNCODE><STATEWISEDETAILS.LIST><RATEDETAILS.LIST><GSTRATEDUTYHEAD>IGST"
        "</GSTRATEDUTYHEAD><GSTRATE>12</GSTRATE></RATEDETAILS.LIST></STATEWISEDETAILS.LIST></GSTDETAILS.LIST>"
        "<GSTDETAILS.LIST><HSNCODE>%1</HSNCODE><STATEWISEDETAILS.LIST>"
        "<RATEDETAILS.LIST><GSTRATEDUTYHEAD>CGST</GSTRATEDUTYHEAD><GSTRATE>9</GSTRATE></RATEDETAILS.LIST>"
        "<RATEDETAILS.LIST><GSTRATEDUTYHEAD>SGST</GSTRATEDUTYHEAD><GSTRATE>9</GSTRATE></RATEDETAILS.LIST>"
        "<RATEDETAILS.LIST><GSTRATEDUTYHEAD>igst</GSTRATEDUTYHEAD><GSTRATE> 18 %</GSTRATE></RATEDETAILS.LIST>"
        "</STATEWISEDETAILS.LIST></GSTDETAILS.LIST>");
    // The price comes from OPENINGRATE up to the slash, or else from value over quantity: 525.00 /
    // 10 gives "52.50", with the sign dropped. A parent of "Primary" after character 4 means no
    // category; XML 1.0 forbids that character even as a reference, so the parser has to get past
    // it. A three-digit HSN code is left blank while its rate of 18 is kept. The last case has no
    // BASEUNITS, so its unit stays empty although "Kg" appears in the rate and the balance.
    const Case cases[] = {
        {QStringLiteral("<OPENINGBALANCE> 10 Nos</OPENINGBALANCE><OPENINGRATE>50.00/Nos</OPENINGRATE>"
                        "<BASEUNITS>nos</BASEUNITS><PARENT>Grocery</PARENT>"),
         {"product", "", "", "NOS", "Grocery", "", "50", "", "10", ""}},
        {QStringLiteral("<OPENINGBALANCE>10</OPENINGBALANCE><OPENINGVALUE>-525.00</OPENINGVALUE><PARENT>&#4; "
                        "Primary</PARENT>"),
         {"product", "", "", "", "", "", "52.50", "", "10", ""}},
        {gst.arg(QStringLiteral("30049099")), {"product", "", "30049099", "", "", "", "", "18", "0", ""}},
        {gst.arg(QStringLiteral("300")), {"product", "", "", "", "", "", "", "18", "0", ""}},
        {QStringLiteral("<OPENINGRATE>1,200.50/Kg</OPENINGRATE><OPENINGBALANCE>2 Kg</OPENINGBALANCE>"),
         {"product", "", "", "", "", "", "1200.50", "", "2", ""}},
    };
    for (const Case &c : cases) {
        const TallyData data = parseTallyMasters(envelope(stockItem(QStringLiteral("Soap"), c.inner)));
        ASSERT_EQ(data.items.size(), 2) << c.inner.toStdString();
        EXPECT_EQ(data.items[0].size(), 11);
        EXPECT_EQ(data.items[1][0], QStringLiteral("Soap"));
        EXPECT_EQ(data.items[1].mid(1), c.cells) << c.inner.toStdString();
    }
    // Names that differ only in case count as one item, leaving the header and a single row.
    const TallyData twice = parseTallyMasters(
        envelope(stockItem(QStringLiteral("Soap"), {}) + stockItem(QStringLiteral("SOAP"), {})));
    EXPECT_EQ(twice.items.size(), 2);
}

TEST(ParseTally, RefusesWhatIsNotAMastersExport)
{
    EXPECT_TRUE(errorOf(QStringLiteral("<ENVELOPE><LEDGER>"))
                    .startsWith(QStringLiteral("That file is not valid XML (")));
    // This text is well formed, but a document that declares its own entities is refused with the
    // same message as broken XML.
    EXPECT_TRUE(errorOf(QStringLiteral("<!DOCTYPE E [<!ENTITY a \"x\">]><ENVELOPE>&a;</ENVELOPE>"))
                    .startsWith(QStringLiteral("That file is not valid XML (")));
    // A UTF-16 file read as UTF-8 is not XML either.
    const QByteArray utf16 =
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(u"<ENVELOPE/>"), 22);
    // The length of 22 is 11 characters of two bytes each. It has to be given, because the zero
    // bytes in UTF-16 would otherwise end the array early.
    EXPECT_TRUE(errorOf(QString::fromUtf8(utf16)).startsWith(QStringLiteral("That file is not valid XML (")));
    // The XML is valid here, but groups alone give nothing to import, so the reader raises an
    // error instead of returning empty tables.
    EXPECT_TRUE(errorOf(envelope(group(QStringLiteral("G"), QStringLiteral("Primary"))))
                    .startsWith(QStringLiteral("No ledgers or stock items found.")));
}

TEST(TallyAmount, ReadsSignsSuffixesAndNoise)
{
    struct Case
    {
        const char *text;
        double amount;
        bool debit;
    };
    // The amount is always a magnitude and the sign lives in the debit flag, so " - 5 dr" is 5 and
    // a debit, not -5. Trailing words such as "Nos" are ignored, and text without a number reads
    // as 0 and not a debit.
    const Case cases[] = {{"-12,500.00", 12500, true}, {"12500.00 Cr", 12500, false},
                          {" - 5 dr", 5, true},        {"7 Nos", 7, false},
                          {"abc", 0, false},           {"", 0, false}};
    for (const Case &c : cases) {
        const TallyAmount read = _tallyAmount(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(read.amount, c.amount) << c.text;
        EXPECT_EQ(read.debit, c.debit) << c.text;
    }
}

} // namespace
} // namespace orvane
