/*
 * Checks the XML text that vouchers become on their way into Tally, and the reading of Tally's
 * answer to an import. The request tests build a voucher, pass it to importVoucherRequest() or
 * cancelVoucherRequest() and compare the text, in several cases to the last character, so the
 * order of elements, the signs and the spacing are all fixed here. In the vouchers a positive
 * amount is a debit, while the XML carries the opposite sign together with a yes or no flag. The
 * remaining tests cover amount formatting and parseImportResult().
 */
#include "data/tally/tally_import.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// Both arguments go in unchanged, so a caller has to pass text that is already escaped, such as
// Asha &amp; Sons.
QString envelope(const QString &company, const QString &voucher)
{
    return u"<ENVELOPE><HEADER><TALLYREQUEST>Import "
           u"Data</TALLYREQUEST></HEADER><BODY><IMPORTDATA><REQUESTDESC>"
           u"<REPORTNAME>Vouchers</REPORTNAME><STATICVARIABLES><SVCURRENTCOMPANY>"_s
        + company
        + u"</SVCURRENTCOMPANY></STATICVARIABLES></REQUESTDESC><REQUESTDATA><TALLYMESSAGE xmlns:UDF=\"TallyUDF\">"_s
        + voucher + u"</TALLYMESSAGE></REQUESTDATA></IMPORTDATA></BODY></ENVELOPE>"_s;
}

TallyOutboxVoucher saleWithItem(const QString &baseType)
{
    TallyOutboxVoucher v;
    v.voucherType = baseType;
    v.baseType = baseType;
    v.date = u"2024-04-01"_s;
    v.number = u"S/1"_s;
    v.party = u"Asha & Co"_s;
    v.narration = u"  Thank you  "_s;
    // The voucher balances across entries and items: 118 debit against 18 of IGST and 100 for the
    // item, which is 2 at 50. The bill covers the full 118 and has 30 days of credit.
    v.entries = {TallyOutboxEntry {u"Asha & Co"_s, 118, {TallyOutboxBill {u"S/1"_s, u"New Ref"_s, 30, 118}}},
                 TallyOutboxEntry {u"IGST"_s, -18, {}}};
    v.items = {TallyOutboxItem {u"Soap"_s, 2, u"Nos"_s, 50, 100, u"Sales"_s}};
    return v;
}

TEST(TallyImportRequest, SalesInvoiceWithItems)
{
    // The party's debit of 118 is written as -118.00 with the flag at Yes, and the IGST credit of
    // 18 as 18.00 with No. The narration is trimmed before the marker is added in brackets, and
    // the guid passed below leaves no trace, because a create has no target.
    const QString expected = envelope(
        u"Asha &amp; Sons"_s,
        u"<VOUCHER VCHTYPE=\"Sales\" ACTION=\"Create\" OBJVIEW=\"Invoice Voucher View\"><DATE>20240401</DATE>"
        u"<VOUCHERTYPENAME>Sales</VOUCHERTYPENAME><VOUCHERNUMBER>S/1</VOUCHERNUMBER>"
        u"<PARTYLEDGERNAME>Asha &amp; Co</PARTYLEDGERNAME><PERSISTEDVIEW>Invoice Voucher View</PERSISTEDVIEW>"
        u"<ISINVOICE>Yes</ISINVOICE><NARRATION>Thank you [job-1]</NARRATION>"
        u"<LEDGERENTRIES.LIST><LEDGERNAME>Asha &amp; Co</LEDGERNAME><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE>"
        u"<ISPARTYLEDGER>Yes</ISPARTYLEDGER><AMOUNT>-118.00</AMOUNT><BILLALLOCATIONS.LIST><NAME>S/1</NAME>"
        u"<BILLTYPE>New Ref</BILLTYPE><BILLCREDITPERIOD>30 Days</BILLCREDITPERIOD><AMOUNT>-118.00</AMOUNT>"
        u"</BILLALLOCATIONS.LIST></LEDGERENTRIES.LIST>"
        u"<LEDGERENTRIES.LIST><LEDGERNAME>IGST</LEDGERNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE>"
        u"<AMOUNT>18.00</AMOUNT></LEDGERENTRIES.LIST>"
        u"<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Soap</STOCKITEMNAME><ISDEEMEDPOSITIVE>No</"
        u"ISDEEMEDPOSITIVE>"
        u"<RATE>50.00/Nos</RATE><AMOUNT>100.00</AMOUNT><ACTUALQTY> 2 Nos</ACTUALQTY><BILLEDQTY> 2 "
        u"Nos</BILLEDQTY>"
        u"<ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Sales</LEDGERNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE>"
        u"<AMOUNT>100.00</AMOUNT></ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST></VOUCHER>"_s);
    // Compared as std::string so that GoogleTest prints a mismatch as readable text.
    EXPECT_EQ(importVoucherRequest(u"Asha & Sons"_s, saleWithItem(u"Sales"_s), u"create"_s, u"job-1"_s,
                                   u"ignored-guid"_s)
                  .toStdString(),
              expected.toStdString());
}

TEST(TallyImportRequest, PurchaseLinesAreDebitsAndQuantitiesKeepTheirFraction)
{
    TallyOutboxVoucher v = saleWithItem(u"Purchase"_s);
    // The amount stays at 100 although 1.5 at 50 would be 75: the item's own amount is written and
    // not worked out again from quantity and rate.
    v.items[0].qty = 1.5;
    const QString text = importVoucherRequest(u"C"_s, v, u"create"_s, u"m"_s, std::nullopt);
    EXPECT_TRUE(text.contains(
        u"<ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE><RATE>50.00/Nos</RATE><AMOUNT>-100.00</AMOUNT>"
        u"<ACTUALQTY> 1.5 Nos</ACTUALQTY>"_s));
    // The ledger line nested in the item must take the same side as the item, or the two would
    // contradict each other.
    EXPECT_TRUE(text.contains(u"<LEDGERNAME>Sales</LEDGERNAME><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE>"
                              u"<AMOUNT>-100.00</AMOUNT>"_s));
}

TEST(TallyImportRequest, JournalAlterWithAndWithoutTarget)
{
    TallyOutboxVoucher v;
    v.voucherType = u"Journal"_s;
    v.baseType = u"Journal"_s;
    v.date = u"2024-12-31"_s;
    // The zero entry pins down the boundary: it is written as 0.00 with the flag at No, so only an
    // amount above zero counts as a debit.
    v.entries = {TallyOutboxEntry {u"Rent"_s, 500, {}}, TallyOutboxEntry {u"Cash"_s, -500, {}},
                 TallyOutboxEntry {u"Round"_s, 0, {}}};
    const QString expected = envelope(
        u"C"_s,
        u"<VOUCHER REMOTEID=\"g&quot;1\" VCHTYPE=\"Journal\" ACTION=\"Alter\"><DATE>20241231</DATE>"
        u"<VOUCHERTYPENAME>Journal</VOUCHERTYPENAME><NARRATION>[m]</NARRATION>"
        u"<ALLLEDGERENTRIES.LIST><LEDGERNAME>Rent</LEDGERNAME><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE>"
        u"<AMOUNT>-500.00</AMOUNT></ALLLEDGERENTRIES.LIST><ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash</"
        u"LEDGERNAME>"
        u"<ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE><AMOUNT>500.00</AMOUNT></ALLLEDGERENTRIES.LIST>"
        u"<ALLLEDGERENTRIES.LIST><LEDGERNAME>Round</LEDGERNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE>"
        u"<AMOUNT>0.00</AMOUNT></ALLLEDGERENTRIES.LIST></VOUCHER>"_s);
    // The guid holds a quotation mark, which has to become &quot; because it is written inside an
    // attribute.
    EXPECT_EQ(importVoucherRequest(u"C"_s, v, u"alter"_s, u"m"_s, u"g\"1"_s).toStdString(),
              expected.toStdString());
    // Without a guid the action is still Alter and the REMOTEID attribute is left out altogether,
    // not written empty.
    const QString noTarget = importVoucherRequest(u"C"_s, v, u"alter"_s, u"m"_s, std::nullopt);
    EXPECT_TRUE(noTarget.contains(u"<VOUCHER VCHTYPE=\"Journal\" ACTION=\"Alter\">"_s));
    // Only the base type changes, and with it the view. VCHTYPE still says Journal, as it comes
    // from the voucher type. An action the builder does not know is treated as a create, and the
    // guid is then ignored.
    v.baseType = u"Receipt"_s;
    EXPECT_TRUE(
        importVoucherRequest(u"C"_s, v, u"anything"_s, u"m"_s, u"g"_s)
            .contains(
                u"<VOUCHER VCHTYPE=\"Journal\" ACTION=\"Create\" OBJVIEW=\"Accounting Voucher View\">"_s));
}

TEST(TallyImportRequest, Cancel)
{
    TallyOutboxVoucher v = saleWithItem(u"Sales"_s);
    v.date = u"2024-04-09"_s;
    // With no narration the marker stands alone, without a leading space.
    v.narration.reset();
    // A cancel finds its voucher by date, type and number instead of by guid, and carries no
    // entries. The day has no leading zero here, so 2024-04-09 becomes 9-Apr-2024.
    EXPECT_EQ(
        cancelVoucherRequest(u"C"_s, v, u"m-2"_s).toStdString(),
        envelope(
            u"C"_s,
            u"<VOUCHER DATE=\"9-Apr-2024\" TAGNAME=\"Voucher Number\" TAGVALUE=\"S/1\" VCHTYPE=\"Sales\" "
            u"ACTION=\"Cancel\"><NARRATION>[m-2]</NARRATION></VOUCHER>"_s)
            .toStdString());
    EXPECT_EQ(tallyLongDate(u"2024-12-25"_s), u"25-Dec-2024"_s);
}

TEST(TallyImportValues, AmountsHaveTwoPlacesAndNoNegativeZero)
{
    EXPECT_EQ(_amt(0), u"0.00"_s);
    // Rounds to zero, and the minus sign must go with it, or the text would read -0.00.
    EXPECT_EQ(_amt(-0.004), u"0.00"_s);
    // 1.125 is exact in binary, so this is a true tie: it is rounded away from zero to -1.13,
    // where rounding to even would give -1.12.
    EXPECT_EQ(_amt(-1.125), u"-1.13"_s);
    EXPECT_EQ(_amt(1234567.5), u"1234567.50"_s);
    // An entry without bills adds no text at all, not an empty list element.
    EXPECT_EQ(_bills(TallyOutboxEntry {u"L"_s, 1, {}}), QString());
}

TEST(TallyImportResults, ReadFromTheAnswerText)
{
    // The count is read despite the spaces around it, and a line error made up only of spaces is
    // dropped, so a successful import does not look like a refused one.
    const TallyImportResult created =
        parseImportResult(u"<RESPONSE><CREATED> 1 "
                          u"</CREATED><ALTERED>0</ALTERED><LASTVCHID>512</LASTVCHID><LINEERROR> </LINEERROR>"
                          u"</RESPONSE>"_s);
    EXPECT_EQ(created, (TallyImportResult {1, 0, 0, 0, 0, u"512"_s, {}}));

    const TallyImportResult refused = parseImportResult(
        u"<RESPONSE><LINEERROR>Ledger &apos;A &amp; B&apos;\n  does not exist!</LINEERROR>"
        u"<LINEERROR>Second &lt;one&gt;</LINEERROR><ERRORS>2</ERRORS><EXCEPTIONS>-1</EXCEPTIONS>"
        u"<LASTVCHID>0</LASTVCHID></RESPONSE>"_s);
    // Entities are decoded and the line break with its two spaces shrinks to one space, which
    // makes the text fit to show as a single message. Both errors are kept, in their order.
    EXPECT_EQ(refused.lineErrors, (QStringList {u"Ledger 'A & B' does not exist!"_s, u"Second <one>"_s}));
    EXPECT_EQ(refused.errors, 2);
    EXPECT_EQ(refused.exceptions, -1);
    // An id of 0 means that no voucher was made, so it is read as no id.
    EXPECT_EQ(refused.lastVchId, std::nullopt);

    // Text without any of the expected tags gives a result of zeros instead of an exception, so a
    // caller has to look at the created count and not rely on the absence of errors.
    EXPECT_EQ(parseImportResult(u"not xml at all"_s), TallyImportResult {});
}

} // namespace
} // namespace orvane
