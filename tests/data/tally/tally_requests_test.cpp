/*
 * Compares the XML requests built for Tally with complete expected texts, character by character.
 * golden() assembles the expected envelope from the parts that vary, and each parameterised case
 * pairs a builder's output with such a text, so a change in field order, escaping or filter
 * placement fails at once. The remaining tests cover the helpers that prepare text for a request:
 * escaping, date conversion, and the checks on markers and dates.
 */
#include "data/tally/tally_requests.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

// The whole text of a collection export with these pieces, as Tally is sent it.
QString golden(const QString &id, const QString &statics, const QString &type, const QString &fetch,
               const QString &afterFetch = {}, const QString &afterCollection = {})
{
    // Nothing is escaped here, so pieces must be passed in the form in which they appear in the
    // XML. The id goes in twice, as the requested ID and as the collection's NAME, because the
    // request asks for the collection that it defines itself. afterFetch lands inside the
    // COLLECTION element, afterCollection behind it.
    return u"<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>Collection</TYPE><ID>"_s
        + id + u"</ID></HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>$$SysName:XML</SVEXPORTFORMAT>"_s
        + statics + u"</STATICVARIABLES><TDL><TDLMESSAGE><COLLECTION NAME=\""_s + id
        + u"\" ISMODIFY=\"No\"><TYPE>"_s + type + u"</TYPE><FETCH>"_s + fetch + u"</FETCH>"_s + afterFetch
        + u"</COLLECTION>"_s + afterCollection + u"</TDLMESSAGE></TDL></DESC></BODY></ENVELOPE>"_s;
}

// The escaped form of kName, written out by hand rather than made with _esc, so that a fault in
// the escaping cannot hide on both sides of the comparison.
const QString kCompany = u"<SVCURRENTCOMPANY>Asha &amp; &quot;Sons&quot; 's</SVCURRENTCOMPANY>"_s;
// Matches the ISO dates 2024-04-01 and 2024-04-30 given to the builders. The hyphens go, and both
// ends of the period are sent.
const QString kPeriod =
    u"<SVFROMDATE TYPE=\"Date\">20240401</SVFROMDATE><SVTODATE TYPE=\"Date\">20240430</SVTODATE>"_s;
// Contains an ampersand, double quotes and an apostrophe, so each request made for a company also
// exercises the escaping.
const QString kName = u"Asha & \"Sons\" 's"_s;

struct RequestCase
{
    std::string name;
    // Filled while the parameters are generated, so the builders run before the test bodies and
    // the test itself only compares two strings.
    QString built;
    QString expected;
};

void PrintTo(const RequestCase &c, std::ostream *os)
{
    *os << c.name;
}

class ExportRequest : public testing::TestWithParam<RequestCase>
{ };

// Converted to std::string because GoogleTest prints that as readable text when the comparison
// fails.
TEST_P(ExportRequest, IsExactlyTheText)
{
    EXPECT_EQ(GetParam().built.toStdString(), GetParam().expected.toStdString());
}

// The filter cases come in pairs. An altered-after of 0 still produces a filter with "$AlterID
// &gt; 0", while leaving it out produces none, so the builder has to test whether the value is
// present and not whether it is zero. The two voucher requests differ in that filter alone.
// Release is spelled out in full because its collection lists OBJECTS instead of a type and a
// fetch list, which golden() cannot express.
INSTANTIATE_TEST_SUITE_P(
    Builders, ExportRequest,
    testing::Values(
        RequestCase {"BareCollection", collectionRequest({u"A"_s, u"B"_s}, u"JQX"_s, u"Thing"_s),
                     golden(u"JQX"_s, {}, u"Thing"_s, u"A, B"_s)},
        RequestCase {
            "AlteredAfterZeroIsStillAFilter",
            collectionRequest({u"A"_s}, u"JQX"_s, u"Thing"_s, {std::nullopt, std::nullopt, std::nullopt, 0}),
            golden(u"JQX"_s, {}, u"Thing"_s, u"A"_s, u"<FILTER>JQChanged</FILTER>"_s,
                   u"<SYSTEM TYPE=\"Formulae\" NAME=\"JQChanged\">$AlterID &gt; 0</SYSTEM>"_s)},
        RequestCase {"Companies", companiesRequest(),
                     golden(u"JQCompanies"_s, {}, u"Company"_s,
                            u"NAME, GUID, BOOKSFROM, STARTINGFROM, DESTINATION, ALTMSTID, ALTVCHID"_s)},
        RequestCase {"GroupsEscapeTheCompany", groupsRequest(kName),
                     golden(u"JQGroups"_s, kCompany, u"Group"_s, u"NAME, PARENT"_s)},
        RequestCase {"VoucherTypes", voucherTypesRequest(kName),
                     golden(u"JQVoucherTypes"_s, kCompany, u"VoucherType"_s, u"NAME, PARENT"_s)},
        RequestCase {"Ledgers", ledgersRequest(kName),
                     golden(u"JQLedgers"_s, kCompany, u"Ledger"_s,
                            u"NAME, PARENT, OPENINGBALANCE, LEDGERMOBILE, LEDGERPHONE, EMAIL, PARTYGSTIN, "
                            u"LEDSTATENAME, ADDRESS, PINCODE, BILLCREDITPERIOD, LEDGSTREGDETAILS, "
                            u"LEDMAILINGDETAILS, BILLALLOCATIONS"_s)},
        RequestCase {
            "StockItems", stockItemsRequest(kName, u"2024-04-01"_s, u"2024-04-30"_s),
            golden(u"JQStockItems"_s, kCompany + kPeriod, u"StockItem"_s,
                   u"NAME, PARENT, BASEUNITS, OPENINGBALANCE, OPENINGVALUE, CLOSINGBALANCE, CLOSINGVALUE, "
                   u"GSTDETAILS, HSNDETAILS, HSNCODE"_s)},
        RequestCase {"StockValue", stockValueRequest(kName, u"2024-04-01"_s, u"2024-04-30"_s),
                     golden(u"JQStockValue"_s, kCompany + kPeriod, u"StockItem"_s,
                            u"NAME, CLOSINGBALANCE, CLOSINGVALUE"_s)},
        RequestCase {"VoucherStubs", voucherStubsRequest(kName, u"2024-04-01"_s, u"2024-04-30"_s),
                     golden(u"JQVoucherIds"_s, kCompany + kPeriod, u"Voucher"_s, u"GUID, ALTERID, DATE"_s)},
        RequestCase {
            "VouchersChangedAfter", vouchersRequest(kName, u"2024-04-01"_s, u"2024-04-30"_s, 1234),
            golden(u"JQVouchers"_s, kCompany + kPeriod, u"Voucher"_s,
                   u"GUID, ALTERID, DATE, VOUCHERTYPENAME, VOUCHERNUMBER, PARTYLEDGERNAME, REFERENCE, "
                   u"NARRATION, ISCANCELLED, ISOPTIONAL, ALLLEDGERENTRIES, LEDGERENTRIES, "
                   u"ALLINVENTORYENTRIES, INVENTORYENTRIES"_s,
                   u"<FILTER>JQChanged</FILTER>"_s,
                   u"<SYSTEM TYPE=\"Formulae\" NAME=\"JQChanged\">$AlterID &gt; 1234</SYSTEM>"_s)},
        RequestCase {
            "VouchersWithoutFilter", vouchersRequest(kName, u"2024-04-01"_s, u"2024-04-30"_s),
            golden(u"JQVouchers"_s, kCompany + kPeriod, u"Voucher"_s,
                   u"GUID, ALTERID, DATE, VOUCHERTYPENAME, VOUCHERNUMBER, PARTYLEDGERNAME, REFERENCE, "
                   u"NARRATION, ISCANCELLED, ISOPTIONAL, ALLLEDGERENTRIES, LEDGERENTRIES, "
                   u"ALLINVENTORYENTRIES, INVENTORYENTRIES"_s)},
        RequestCase {"FindByMarker",
                     findByMarkerRequest(kName, u"2024-04-01"_s, u"2024-04-30"_s, u"job_7-a"_s),
                     golden(u"JQMarker"_s, kCompany + kPeriod, u"Voucher"_s,
                            u"GUID, MASTERID, NARRATION, ISCANCELLED"_s, u"<FILTER>JQHasMarker</FILTER>"_s,
                            u"<SYSTEM TYPE=\"Formulae\" NAME=\"JQHasMarker\">$Narration Contains "
                            u"\"job_7-a\"</SYSTEM>"_s)},
        RequestCase {
            "Release", releaseRequest(),
            u"<ENVELOPE><HEADER><VERSION>1</VERSION><TALLYREQUEST>Export</TALLYREQUEST><TYPE>Collection"
            u"</TYPE><ID>JQInfo</ID></HEADER><BODY><DESC><STATICVARIABLES><SVEXPORTFORMAT>"
            u"$$SysName:XML</SVEXPORTFORMAT></STATICVARIABLES><TDL><TDLMESSAGE><COLLECTION "
            u"NAME=\"JQInfo\" ISMODIFY=\"No\"><OBJECTS>JQInfoObj</OBJECTS></COLLECTION><OBJECT "
            u"NAME=\"JQInfoObj\"><LOCALFORMULA>JQRelease : @@VersionReleaseString</LOCALFORMULA>"
            u"</OBJECT></TDLMESSAGE></TDL></DESC></BODY></ENVELOPE>"_s}),
    [](const auto &info) { return info.param.name; });

// The ampersand has to be replaced first. Done last, it would turn the "&lt;" made from "<" into
// "&amp;lt;". Text that already looks escaped gets no special treatment, so "&amp;" becomes
// "&amp;amp;" and reads back as it was typed.
TEST(TallyText, EscapesInOrderAndLeavesTheApostrophe)
{
    EXPECT_EQ(_esc(u"<a & \"b\"> 'c' &amp;"_s), u"&lt;a &amp; &quot;b&quot;&gt; 'c' &amp;amp;"_s);
    EXPECT_EQ(tallyDate(u"2025-06-15"_s), u"20250615"_s);
}

// What may be written into a request as it stands.
TEST(TallyText, MarkersAndDatesAreCheckedBeforeUse)
{
    // A marker is placed between double quotes in a Tally formula, so a quote inside it would end
    // the string and let the rest act as formula text. Letters, digits, underscore and hyphen pass
    // here.
    EXPECT_TRUE(isSafeMarker(u"job_12-ab"_s));
    // 64 characters is the longest marker accepted; the list below starts just past both ends,
    // with an empty one and one of 65.
    EXPECT_TRUE(isSafeMarker(QString(64, u'a')));
    for (const QString &bad : {QString(), QString(65, u'a'), u"a\" Or $$True"_s, u"a b"_s, u"a&b"_s, u"é"_s})
        EXPECT_FALSE(isSafeMarker(bad)) << bad.toStdString();
    // 2024 is a leap year and 2023 is not, so the check must consult the calendar and not just the
    // shape.
    EXPECT_TRUE(isIsoDate(u"2024-02-29"_s));
    // Shape counts as well: a one-digit month, missing hyphens or anything after the day is
    // refused. tallyDate output would therefore fail this check, which has to come before the
    // conversion.
    for (const QString &bad :
         {u"2023-02-29"_s, u"2024-13-01"_s, u"2024-4-01"_s, u"20240401"_s, u"2024-04-01</DATE>"_s, QString()})
        EXPECT_FALSE(isIsoDate(bad)) << bad.toStdString();
}

} // namespace
} // namespace orvane
