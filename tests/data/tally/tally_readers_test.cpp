/*
 * Checks how XML exported by Tally turns into plain values and records. Short texts are first
 * tried on the value helpers for amounts, quantities, dates and credit days. Then whole fragments
 * go through doc() into the readers for companies, ledgers, stock and vouchers, which rely on the
 * same conventions. The parent maps link the two halves: a group or voucher type is walked up to
 * its root, and ledgers and vouchers are classified by that root. Many fragments hold one record
 * with no name, GUID or readable date, to fix which records are dropped and which are kept with a
 * gap.
 */
#include "data/tally/tally_readers.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// Wraps a fragment in the envelope that surrounds a collection, so a test spells out only the
// records it is about. The body is inserted as it stands and has to be well-formed XML with its
// own escapes.
TallyDocument doc(const QString &body)
{
    return parseTally(QString(u"<ENVELOPE><BODY><DATA><COLLECTION>"_s + body
                              + u"</COLLECTION></DATA></BODY></ENVELOPE>"_s));
}

// Value helpers
// -----------------------------------------------------------------------------------------------

struct NumberCase
{
    // Becomes part of the test's name, so GoogleTest needs it unique within the suite and made of
    // letters, digits and underscores.
    std::string name;
    QString text;
    // The signed reading, with debits above zero and credits below. It is the reverse of the raw
    // sign in Tally's XML, where a minus marks a debit.
    double debitPositive;
    // The same text read for its size alone, so neither a minus nor a Cr suffix shows in it.
    double magnitude;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << c.name;
}

class TallyNumbers : public testing::TestWithParam<NumberCase>
{ };

// Each text goes through both helpers, so a change to number parsing that suits one and upsets the
// other shows up under the same case name.
TEST_P(TallyNumbers, ReadAsTheyShould)
{
    EXPECT_DOUBLE_EQ(debitPositive(GetParam().text), GetParam().debitPositive);
    EXPECT_DOUBLE_EQ(magnitude(GetParam().text), GetParam().magnitude);
}

// A Dr or Cr suffix decides the side in either letter case, and only without one does the sign
// count: "-500" is a debit of 500, " 500" a credit and so -500, while "- 500 Cr" stays -500
// despite its minus. With a currency sign in front and a unit behind, debitPositive gives 0 but
// magnitude still finds 100000.5, Indian digit grouping included. Text without digits reads as 0
// in both.
INSTANTIATE_TEST_SUITE_P(
    Cases, TallyNumbers,
    testing::Values(NumberCase {"DrSuffix", u"1,250.00 Dr"_s, 1250, 1250},
                    NumberCase {"CrSuffix", u"1,250.00 cr"_s, -1250, 1250},
                    NumberCase {"MinusIsADebit", u"-500"_s, 500, 500},
                    NumberCase {"NoSignIsACredit", u" 500"_s, -500, 500},
                    NumberCase {"SuffixWinsOverSign", u"- 500 Cr"_s, -500, 500},
                    NumberCase {"NoDigits", u"abc"_s, 0, 0}, NumberCase {"Empty", QString(), 0, 0},
                    NumberCase {"CurrencyAndUnit", u"\u20B9 1,00,000.50/Nos"_s, 0, 100000.5},
                    NumberCase {"PointWithoutFraction", u"12."_s, -12, 12},
                    NumberCase {"LeadingPoint", u".5 Dr"_s, 0.5, 0.5}),
    [](const auto &info) { return info.param.name; });

// Quantities keep the sign they are written with, unlike amounts. Missing or unreadable credit
// days come back as nullopt, so they can be told from a real number.
TEST(TallyValues, QuantitiesDatesAndCreditDays)
{
    const TallyQuantity nos = quantity(u"12.5 Nos"_s);
    EXPECT_DOUBLE_EQ(nos.value, 12.5);
    EXPECT_EQ(nos.unit, u"Nos"_s);
    // Only the part before the equals sign counts: " -3 kg = 3000 g" is -3 with unit "kg", and the
    // alternate quantity in grams is dropped.
    const TallyQuantity kg = quantity(u" -3 kg = 3000 g"_s);
    EXPECT_DOUBLE_EQ(kg.value, -3);
    EXPECT_EQ(kg.unit, u"kg"_s);
    // A word without a number in front is not taken for a unit: both parts stay empty, not 0
    // "Nos".
    EXPECT_EQ(quantity(u"Nos"_s).value, 0);
    EXPECT_TRUE(quantity(u"Nos"_s).unit.isEmpty());

    // The one accepted shape is eight digits, with spaces around them allowed. Even a date that is
    // already in ISO form is turned down, so running the conversion twice loses the date.
    EXPECT_EQ(isoFromTally(u" 20240401 "_s), u"2024-04-01"_s);
    EXPECT_EQ(isoFromTally(u"2024-04-01"_s), std::nullopt);
    EXPECT_EQ(isoFromTally(u"1-Apr-2024"_s), std::nullopt);

    // Six spellings of a credit period, in the order of the expected list. A bare number, "Days"
    // and "day" are understood, but a trailing word as in "30 Days net" makes the whole text
    // unreadable. In the fifth node the P attribute gives 15 although the element's own text is
    // "later".
    const TallyDocument periods =
        doc(u"<P>30</P><P> 45 Days </P><P>1 day</P><P>30 Days net</P><P P=\"15 Days\">later</P><P/>"_s);
    QList<std::optional<qint64>> days;
    // creditDays takes a pointer so that a lookup that found no node can be passed on directly;
    // the nullptr check at the end covers that case.
    periods.forEach(u"P"_s, [&days](const TallyNode &node) { days.append(creditDays(&node)); });
    // The extra parentheses are needed: the preprocessor does not see braces as grouping and would
    // split the list at its commas into several macro arguments.
    EXPECT_EQ(days, (QList<std::optional<qint64>> {30, 45, 1, std::nullopt, 15, std::nullopt}));
    EXPECT_EQ(creditDays(nullptr), std::nullopt);
}

// Trees
// -------------------------------------------------------------------------------------------------------

TEST(TallyTrees, RootStopsAtPrimaryStopGroupsAndLoops)
{
    // The map goes from a group's name to its parent's name. A name may come from the NAME
    // attribute or from a NAME child, as for group A, and A and B name each other as parent to
    // form a loop.
    const TallyParents parents = parseParents(
        doc(u"<GROUP NAME=\"Sundry Debtors\"><PARENT>Current Assets</PARENT></GROUP>"
            u"<GROUP NAME=\"Current Assets\"><PARENT>Primary</PARENT></GROUP>"
            u"<GROUP NAME=\"Retail\"><PARENT>Sundry Debtors</PARENT></GROUP>"
            u"<GROUP><NAME>A</NAME><PARENT>B</PARENT></GROUP><GROUP NAME=\"B\"><PARENT>A</PARENT></GROUP>"
            u"<GROUP NAME=\"Shop Sales\"><PARENT>Sales</PARENT></GROUP><GROUP "
            u"NAME=\"Sales\"><PARENT>primary</PARENT></GROUP>"
            u"<GROUP><PARENT>nameless</PARENT></GROUP>"_s),
        u"GROUP"_s);
    EXPECT_EQ(parents.size(), 7); // the nameless group is left out
    // The climb from Retail ends at Sundry Debtors because that is a stop group. The next check
    // repeats it without stop groups and gets one level higher, to Current Assets.
    EXPECT_EQ(rootOf(u"Retail"_s, parents, ledgerStopGroups()), u"Sundry Debtors"_s);
    EXPECT_EQ(rootOf(u"Retail"_s, parents), u"Current Assets"_s);
    // A root is the last group below Primary, not Primary itself, and the lower-case "primary"
    // here has to end the climb just the same.
    EXPECT_EQ(rootOf(u"Shop Sales"_s, parents), u"Sales"_s);
    EXPECT_EQ(rootOf(u"A"_s, parents), u"A"_s); // the loop is found back at A
    // A name without an entry is its own root, so a group that was not exported still gives a
    // usable answer. An empty name gives an empty root.
    EXPECT_EQ(rootOf(u"Unknown"_s, parents), u"Unknown"_s);
    EXPECT_EQ(rootOf(QString(), parents), QString());
}

// Companies
// ---------------------------------------------------------------------------------------------------

TEST(TallyReaders, Companies)
{
    // The second company shows the fallbacks: its name stands in for the missing GUID, and
    // STARTINGFROM for the missing BOOKSFROM. The third has a GUID but no name and is left out.
    const QList<TallyCompanyInfo> companies = parseCompanies(doc(
        u"<COMPANY "
        u"NAME=\"Asha\"><GUID>g-1</GUID><BOOKSFROM>20240401</BOOKSFROM><DESTINATION>C:\\Data</DESTINATION>"
        u"<ALTMSTID>12</ALTMSTID><ALTVCHID>x</ALTVCHID></COMPANY>"
        u"<COMPANY><NAME>No Guid</NAME><STARTINGFROM>20230401</STARTINGFROM></COMPANY>"
        u"<COMPANY><GUID>nameless</GUID></COMPANY>"_s));
    // ASSERT rather than EXPECT, since the lines below index the list and must not run when it is
    // shorter.
    ASSERT_EQ(companies.size(), 2);
    // The members are filled by position. The last two are the change counters for masters and
    // vouchers, and the unreadable "x" in ALTVCHID becomes 0.
    EXPECT_EQ(companies[0], (TallyCompanyInfo {u"Asha"_s, u"g-1"_s, u"2024-04-01"_s, u"C:\\Data"_s, 12, 0}));
    EXPECT_EQ(companies[1],
              (TallyCompanyInfo {u"No Guid"_s, u"No Guid"_s, u"2023-04-01"_s, std::nullopt, 0, 0}));
    // The release is trimmed and given the product name in front. An empty element gives no
    // version rather than a bare product name.
    EXPECT_EQ(parseVersion(doc(u"<JQRELEASE> 7.0 </JQRELEASE>"_s)), u"TallyPrime 7.0"_s);
    EXPECT_EQ(parseVersion(doc(u"<JQRELEASE/>"_s)), std::nullopt);
}

// Ledgers
// -----------------------------------------------------------------------------------------------------

TEST(TallyReaders, LedgersTakeContactsFromWhereTallyPutsThem)
{
    // Written by hand instead of parsed, so a failure here points at the ledger reader and not at
    // parseParents.
    const TallyParents groups {{u"Retail"_s, u"Sundry Debtors"_s},
                               {u"Sundry Debtors"_s, u"Current Assets"_s}};
    // The first ledger keeps its GSTIN, state and address in nested lists, the second has its
    // GSTIN and state directly on the ledger. Both layouts have to end up in the same fields.
    const QList<TallyLedger> ledgers = parseLedgers(
        doc(u"<LEDGER NAME=\"Asha Stores\"><PARENT>Retail</PARENT><OPENINGBALANCE>-1,500.00</OPENINGBALANCE>"
            u"<LEDGERPHONE>080-1234</LEDGERPHONE><EMAIL></EMAIL>"
            u"<LEDGSTREGDETAILS.LIST><GSTIN>29ABCDE1234F1Z5</GSTIN></LEDGSTREGDETAILS.LIST>"
            u"<LEDMAILINGDETAILS.LIST><ADDRESS.LIST><ADDRESS>1 Main Rd</ADDRESS><ADDRESS> </ADDRESS>"
            u"<ADDRESS>Blr</ADDRESS><ADDRESS>1 Main Rd</ADDRESS></ADDRESS.LIST><STATE>Karnataka</STATE>"
            u"<PINCODE></PINCODE><PINCODE>560001</PINCODE></LEDMAILINGDETAILS.LIST>"
            u"<BILLCREDITPERIOD>30 Days</BILLCREDITPERIOD>"
            u"<BILLALLOCATIONS.LIST><NAME>INV-1</NAME><BILLDATE>20240310</BILLDATE>"
            u"<BILLCREDITPERIOD>15</BILLCREDITPERIOD><OPENINGBALANCE>1000 "
            u"Dr</OPENINGBALANCE></BILLALLOCATIONS.LIST>"
            u"<BILLALLOCATIONS.LIST><NAME></NAME><OPENINGBALANCE>5</OPENINGBALANCE></BILLALLOCATIONS.LIST>"
            u"</LEDGER>"
            u"<LEDGER "
            u"NAME=\"Cash\"><PARENT></PARENT><LEDGERMOBILE>98</LEDGERMOBILE><LEDGERPHONE>080</LEDGERPHONE>"
            u"<PARTYGSTIN>X</PARTYGSTIN><LEDSTATENAME>Goa</LEDSTATENAME></LEDGER>"
            u"<LEDGER><PARENT>nameless</PARENT></LEDGER>"_s),
        groups);
    ASSERT_EQ(ledgers.size(), 2);
    const TallyLedger &asha = ledgers[0];
    // Retail sits below Sundry Debtors, which itself sits below Current Assets. The expected value
    // shows that the reader climbs with the ledger stop groups.
    EXPECT_EQ(asha.primaryGroup, u"Sundry Debtors"_s);
    EXPECT_DOUBLE_EQ(asha.openingBalance, 1500);
    EXPECT_EQ(asha.gstin, u"29ABCDE1234F1Z5"_s);
    EXPECT_EQ(asha.phone, u"080-1234"_s);
    // An element that is there but empty counts as missing, so callers have one state to test for
    // and not two.
    EXPECT_EQ(asha.email, std::nullopt);
    EXPECT_EQ(asha.state, u"Karnataka"_s);
    // Four address lines shrink to two: the blank one is dropped and so is the second "1 Main Rd".
    // The rest keep their order.
    EXPECT_EQ(asha.address, u"1 Main Rd, Blr"_s);
    // The first PINCODE is empty, so the search has to go on to the next one instead of settling
    // for the first match.
    EXPECT_EQ(asha.pincode, u"560001"_s);
    // The ledger's own period, not the 15 days that belong to its opening bill further down.
    EXPECT_EQ(asha.creditDays, 30);
    // The second bill allocation has an amount but an empty name, and is dropped.
    ASSERT_EQ(asha.openingBills.size(), 1);
    EXPECT_EQ(asha.openingBills[0].date, u"2024-03-10"_s);
    EXPECT_EQ(asha.openingBills[0].creditDays, 15);
    EXPECT_DOUBLE_EQ(asha.openingBills[0].amount, 1000);

    const TallyLedger &cash = ledgers[1];
    // An empty parent leaves the primary group empty. Qt compares null and empty strings as equal,
    // so this holds for either kind.
    EXPECT_EQ(cash.primaryGroup, QString());
    // With both numbers present the mobile wins over the landline.
    EXPECT_EQ(cash.phone, u"98"_s);
    EXPECT_EQ(cash.gstin, u"X"_s);
    EXPECT_EQ(cash.state, u"Goa"_s);
    EXPECT_EQ(cash.address, std::nullopt);
}

// Stock
// -------------------------------------------------------------------------------------------------------

TEST(TallyReaders, StockItemsAndTheirValues)
{
    // Soap has two GST blocks that disagree, a negative closing quantity and no BASEUNITS. Rice
    // has an empty BASEUNITS and a rate that is no number. The third item has no name and must not
    // appear.
    const TallyDocument answer = doc(
        u"<STOCKITEM NAME=\"Soap\"><PARENT>Toiletries</PARENT><OPENINGBALANCE>10 Nos</OPENINGBALANCE>"
        u"<OPENINGVALUE>-300.00</OPENINGVALUE><CLOSINGBALANCE>-2 Nos</CLOSINGBALANCE>"
        u"<CLOSINGVALUE>60.00</CLOSINGVALUE><HSNCODE>3401</HSNCODE>"
        u"<GSTDETAILS.LIST><HSNCODE>9999</HSNCODE><STATEWISEDETAILS.LIST>"
        u"<RATEDETAILS.LIST><GSTRATEDUTYHEAD>IGST</GSTRATEDUTYHEAD><GSTRATE>12</GSTRATE></RATEDETAILS.LIST>"
        u"</STATEWISEDETAILS.LIST></GSTDETAILS.LIST>"
        u"<GSTDETAILS.LIST><STATEWISEDETAILS.LIST>"
        u"<RATEDETAILS.LIST><GSTRATEDUTYHEAD>CGST</GSTRATEDUTYHEAD><GSTRATE>9</GSTRATE></RATEDETAILS.LIST>"
        u"<RATEDETAILS.LIST><GSTRATEDUTYHEAD>igst</GSTRATEDUTYHEAD><GSTRATE>18</GSTRATE></RATEDETAILS.LIST>"
        u"</STATEWISEDETAILS.LIST></GSTDETAILS.LIST></STOCKITEM>"
        u"<STOCKITEM NAME=\"Rice\"><BASEUNITS></BASEUNITS><OPENINGBALANCE>5 kg</OPENINGBALANCE>"
        u"<CLOSINGBALANCE>4 kg</CLOSINGBALANCE><CLOSINGVALUE>-200.004</CLOSINGVALUE>"
        u"<GSTDETAILS.LIST><RATEDETAILS.LIST><GSTRATEDUTYHEAD>IGST</GSTRATEDUTYHEAD><GSTRATE>n/a</GSTRATE>"
        u"</RATEDETAILS.LIST></GSTDETAILS.LIST></STOCKITEM><STOCKITEM><PARENT>x</PARENT></STOCKITEM>"_s);
    const QList<TallyStockItem> items = parseStockItems(answer);
    ASSERT_EQ(items.size(), 2);
    // The head is matched without regard to case: "igst" at 18 counts, while the CGST line beside
    // it does not.
    EXPECT_EQ(items[0].gstRate, 18.0); // the last GST block, its last IGST line
    EXPECT_EQ(items[0].hsn, u"3401"_s); // the last block has no HSN: the item's own
    EXPECT_EQ(items[0].unit, u"Nos"_s); // no BASEUNITS: the opening quantity's unit
    // Stock values follow the debit rule of amounts, so an exported -300.00 is 300 worth of stock.
    EXPECT_DOUBLE_EQ(items[0].openingValue, 300);
    EXPECT_DOUBLE_EQ(items[0].closingQty, -2);
    EXPECT_DOUBLE_EQ(items[0].closingValue, -60); // signed like its quantity
    EXPECT_EQ(items[1].unit, u"kg"_s);
    // "n/a" gives no rate rather than 0, since a zero rate would be a statement about the item's
    // tax.
    EXPECT_EQ(items[1].gstRate, std::nullopt);
    EXPECT_DOUBLE_EQ(parseStockValue(answer), 140); // -60 + 200.004, to two places
}

// Vouchers
// ----------------------------------------------------------------------------------------------------

const TallyParents kTypes {{u"Shop Sale"_s, u"Sales"_s}, {u"Sales"_s, u"Primary"_s}};

// A stub with an unreadable date is still proof that the voucher exists, and the sync builds its
// list of GUIDs to keep from these stubs. Only a stub without a GUID is useless for that and is
// dropped. An ALTERID that is no number reads as 0.
TEST(TallyReaders, VoucherStubsKeepDatelessOnes)
{
    const QList<TallyVoucherStub> stubs =
        parseVoucherStubs(doc(u"<VOUCHER><GUID>a</GUID><ALTERID>5</ALTERID><DATE>20240405</DATE></VOUCHER>"
                              u"<VOUCHER><GUID>b</GUID><ALTERID>x</ALTERID><DATE>5-Apr-2024</DATE></VOUCHER>"
                              u"<VOUCHER><GUID></GUID><ALTERID>9</ALTERID></VOUCHER>"_s));
    EXPECT_EQ(stubs, (QList<TallyVoucherStub> {{u"a"_s, 5, u"2024-04-05"_s}, {u"b"_s, 0, std::nullopt}}));
}

// The three ledger lines add up to zero by themselves: -118.125 + 100 + 18.125. The item's
// accounting allocation repeats the 100 for Sales, so adding it as well would count the sale twice
// and upset the balance.
TEST(TallyReaders, InvoiceKeepsBalancedLedgerEntriesAlone)
{
    const QList<TallyVoucher> vouchers = parseVouchers(
        doc(u"<VOUCHER VCHTYPE=\"Shop Sale\"><GUID>g1</GUID><ALTERID>7</ALTERID><DATE>20240405</DATE>"
            u"<VOUCHERNUMBER>12</VOUCHERNUMBER><PARTYLEDGERNAME>Asha</PARTYLEDGERNAME><NARRATION> "
            u"</NARRATION>"
            u"<ISCANCELLED>Yes</ISCANCELLED><ISOPTIONAL>no</ISOPTIONAL>"
            u"<LEDGERENTRIES.LIST><LEDGERNAME>Asha</LEDGERNAME><AMOUNT>-118.125</AMOUNT>"
            u"<BILLALLOCATIONS.LIST><NAME>12</NAME><AMOUNT>-118</AMOUNT><BILLCREDITPERIOD>30 "
            u"Days</BILLCREDITPERIOD>"
            u"</BILLALLOCATIONS.LIST></LEDGERENTRIES.LIST>"
            u"<LEDGERENTRIES.LIST><LEDGERNAME>Sales</LEDGERNAME><AMOUNT>100</AMOUNT></LEDGERENTRIES.LIST>"
            u"<LEDGERENTRIES.LIST><LEDGERNAME>IGST</LEDGERNAME><AMOUNT>18.125</AMOUNT></LEDGERENTRIES.LIST>"
            u"<INVENTORYENTRIES.LIST><STOCKITEMNAME>Soap</STOCKITEMNAME><BILLEDQTY> -2 Nos</BILLEDQTY>"
            u"<RATE>50.00/Nos</RATE><AMOUNT>100.00</AMOUNT><ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Sales</"
            u"LEDGERNAME>"
            u"<AMOUNT>100.00</AMOUNT></ACCOUNTINGALLOCATIONS.LIST></INVENTORYENTRIES.LIST></VOUCHER>"_s),
        kTypes);
    ASSERT_EQ(vouchers.size(), 1);
    const TallyVoucher &v = vouchers[0];
    EXPECT_EQ(v.voucherType, u"Shop Sale"_s);
    // Found by climbing kTypes: Shop Sale has the parent Sales, and Sales sits directly below
    // Primary.
    EXPECT_EQ(v.baseType, u"Sales"_s);
    EXPECT_EQ(v.number, u"12"_s);
    EXPECT_EQ(v.narration, std::nullopt);
    EXPECT_TRUE(v.cancelled);
    EXPECT_FALSE(v.optional);
    ASSERT_EQ(v.entries.size(), 3);
    // 118.125 can be held exactly in binary, so this is a true half and tests the rounding rule,
    // not a representation error.
    EXPECT_DOUBLE_EQ(v.entries[0].amount, 118.13); // rounded half away from zero
    EXPECT_DOUBLE_EQ(v.entries[1].amount, -100);
    ASSERT_EQ(v.bills.size(), 1);
    // The allocation in the XML names no bill type, so this is the reader's default. The ledger
    // name checked below is also not in the allocation but comes from the ledger line around it.
    EXPECT_EQ(v.bills[0].type, u"New Ref"_s);
    EXPECT_EQ(v.bills[0].creditDays, 30);
    EXPECT_EQ(v.bills[0].ledger, u"Asha"_s);
    ASSERT_EQ(v.items.size(), 1);
    // The exported quantity is -2. On a voucher line the sign is dropped, whereas a stock item's
    // closing balance keeps it.
    EXPECT_DOUBLE_EQ(v.items[0].qty, 2);
    EXPECT_EQ(v.items[0].unit, u"Nos"_s);
    EXPECT_DOUBLE_EQ(v.items[0].rate, 50);
}

// The counterpart of the balanced invoice: the party line of -100 is the only ledger entry taken,
// so the lines do not add up to zero and the item's allocation to Sales has to supply the other
// side. LEDGERENTRIES is passed over because ALLLEDGERENTRIES is present.
TEST(TallyReaders, InvoiceWithOnlyThePartyLineKeepsTheAllocations)
{
    const QList<TallyVoucher> vouchers = parseVouchers(
        doc(u"<VOUCHER><GUID>g2</GUID><DATE>20240406</DATE><VOUCHERTYPENAME>Sales</VOUCHERTYPENAME>"
            u"<ALLLEDGERENTRIES.LIST><LEDGERNAME>Asha</LEDGERNAME><AMOUNT>-100</AMOUNT></"
            u"ALLLEDGERENTRIES.LIST>"
            u"<LEDGERENTRIES.LIST><LEDGERNAME>Ignored</LEDGERNAME><AMOUNT>5</AMOUNT></LEDGERENTRIES.LIST>"
            u"<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Soap</STOCKITEMNAME><ACTUALQTY>2 Nos</ACTUALQTY>"
            u"<ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Sales</LEDGERNAME><AMOUNT>100</AMOUNT>"
            u"</ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>"
            u"<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME></STOCKITEMNAME></ALLINVENTORYENTRIES.LIST></VOUCHER>"
            u"<VOUCHER><GUID>dateless</GUID><DATE>2024-04-06</DATE></VOUCHER>"_s),
        kTypes);
    // The second voucher's date is not in Tally's eight-digit form, so the voucher is left out.
    // Stubs with such a date are kept.
    ASSERT_EQ(vouchers.size(), 1);
    ASSERT_EQ(vouchers[0].entries.size(), 2);
    EXPECT_EQ(vouchers[0].entries[0].ledger, u"Asha"_s);
    EXPECT_EQ(vouchers[0].entries[1].ledger, u"Sales"_s);
    // The allocation's 100 changes sign like any other amount, so the two entries are 100 and -100
    // and balance.
    EXPECT_DOUBLE_EQ(vouchers[0].entries[1].amount, -100);
    // The inventory entry with an empty item name is not counted.
    EXPECT_EQ(vouchers[0].items.size(), 1);
    EXPECT_EQ(vouchers[0].baseType, u"Sales"_s);
}

} // namespace
} // namespace orvane
