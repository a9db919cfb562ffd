/*
 * Checks the records exchanged about Tally in both directions: companies and outbox jobs are read
 * from JSON, while vouchers, ledgers, stock items and stock values are written to it. The reading
 * tests start from a complete sample, change one key at a time and compare the path carried by the
 * resulting JsonReadError, down to array indexes. The writing tests compare exact bytes, so key
 * order and number format count as much as the values. Two conventions for absent values meet
 * here: an outbox voucher leaves the key out, whereas an uploaded record writes null.
 */
#include "data/models/ordered_json.h"
#include "data/models/tally_records.h"
#include "data/models/tally_upload.h"
#include "record_check.h"

#include <QJsonArray>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::expectRequired;
using test::expectWrongTypeFails;
using test::failurePath;
using test::jsonObject;
using test::with;
using test::without;

// The bytes a record writes, as text for readable failures.
std::string written(const OrderedJson &json)
{
    // Comparing the serialized bytes instead of the JSON objects is what makes key order and the
    // difference between 30 and 30.0 visible to the tests.
    return jsonBytes(json).toStdString();
}

// The json delimiter is needed because the company name ends in a parenthesis followed by a quote,
// which would close a plain raw string early. The doubled backslashes reach the JSON parser as
// they stand and become single ones there. The second mismatch has no balances and contra is
// fractional on purpose; both are checked below.
const char *const kCompany = R"json({
  "id": "tc-1", "guid": "6f1b-44", "name": "Sharma Traders (2026-27)", "dataPath": "C:\\TallyPrime\\Data\\10001",
  "altMstId": 812, "altVchId": 4410, "syncedAlterId": 4402, "lastSyncAt": "2026-06-01T04:30:00Z",
  "lastSyncError": null, "voucherCount": 1532, "ledgerCount": 210, "stockItemCount": 96, "mirrorFirmId": "f-9",
  "booksFrom": "2026-04-01", "tallyVersion": "TallyPrime 4.1", "lastVoucherDate": null,
  "mirrorReport": {
    "parties": 120, "items": 96, "invoices": 800, "payments": 400, "expenses": 31,
    "mismatches": [{"party": "Gupta & Sons", "app": 1200.5, "tally": 1100}, {"party": "Mehta"}],
    "skipped": {"journal": 4, "contra": 2.9}
  }
})json";

// The three entries show the three forms bills can take: a list, a missing key and null. The
// amounts add up to zero (1180 - 1000 - 180), and creditDays is fractional to exercise the cut to
// a whole number.
const char *const kVoucher = R"({
  "voucherType": "Sales", "baseType": "Sales", "date": "2026-06-02", "number": "S-101", "party": "Gupta & Sons",
  "reference": "PO-7", "narration": "Invoice from app",
  "entries": [
    {"ledger": "Gupta & Sons", "amount": 1180, "bills": [{"name": "S-101", "type": "New Ref", "creditDays": 30.9, "amount": 1180}]},
    {"ledger": "Sales", "amount": -1000},
    {"ledger": "Output IGST", "amount": -180, "bills": null}
  ],
  "items": [{"item": "Steel bolt M8", "qty": 100, "unit": "Nos", "rate": 10, "amount": 1000, "ledger": "Sales"}]
})";

// Wraps the given voucher in an otherwise valid claim, so that a failed read can be blamed on the
// voucher the test has altered.
QJsonObject claimWith(const QJsonObject &voucher)
{
    QJsonObject claim =
        jsonObject(R"({"id": "job-1", "action": "new", "targetGuid": null, "marker": "ORV-job-1",
                                       "attempts": 2})");
    claim.insert(u"voucher"_s, voucher);
    return claim;
}

// The approval and posting keys are null here, which the wrong-kind checks on a row have to work
// around.
QJsonObject rowWith(const QJsonObject &voucher)
{
    QJsonObject row = jsonObject(R"({"id": "job-2", "action": "cancel", "status": "failed", "total": 1180,
        "error": "Voucher not found", "marker": "ORV-job-2", "attempts": 3, "createdAt": "2026-06-02T10:00:00+05:30",
        "createdBy": "Asha", "approvedBy": null, "rejectReason": null, "postedAt": null})");
    row.insert(u"voucher"_s, voucher);
    return row;
}

// --- Linked companies and their mirror report ---

TEST(TallyCompanyRecord, ReadsRequiresAndKeepsTheReportOutOfEquality)
{
    const QJsonObject full = jsonObject(kCompany);
    const TallyCompany company = TallyCompany::fromJson(full);
    EXPECT_EQ(company.altMstId, 812);
    EXPECT_EQ(company.syncedAlterId, 4402);
    EXPECT_EQ(company.lastSyncError, std::nullopt);
    // An ASSERT guards the dereferences that follow.
    ASSERT_TRUE(company.lastSyncAt.has_value());
    // QDateTime equality compares the instant, so a value left in UTC would pass the next check
    // too. Conversion to local time therefore needs its own check.
    EXPECT_EQ(company.lastSyncAt->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(*company.lastSyncAt, QDateTime(QDate(2026, 6, 1), QTime(4, 30), QTimeZone::utc()));

    ASSERT_TRUE(company.mirrorReport.has_value());
    const TallyMirrorReport &report = *company.mirrorReport;
    EXPECT_EQ(report.invoices, 800);
    ASSERT_EQ(report.mismatches.size(), 2);
    EXPECT_DOUBLE_EQ(report.mismatches[0].app, 1200.5);
    EXPECT_DOUBLE_EQ(report.mismatches[1].app, 0); // a missing balance reads 0
    EXPECT_DOUBLE_EQ(report.mismatches[1].tally, 0);
    // The counts arrive in key order, contra before journal, although the sample text lists
    // journal first, because QJsonObject iterates its keys sorted. The 2.9 is cut to 2, not
    // rounded to 3.
    const QList<std::pair<QString, qint64>> skipped = {{u"contra"_s, 2}, {u"journal"_s, 4}};
    EXPECT_EQ(report.skipped, skipped);

    expectRequired<TallyCompany>(full,
                                 {u"id"_s, u"guid"_s, u"name"_s, u"altMstId"_s, u"altVchId"_s,
                                  u"syncedAlterId"_s, u"voucherCount"_s, u"ledgerCount"_s,
                                  u"stockItemCount"_s});
    // Each of these holds a value in the sample, so the helper can pick a wrong kind by looking at
    // it: 7 in place of a text, "x" in place of the report object. Optional keys may be absent but
    // not malformed.
    expectWrongTypeFails<TallyCompany>(full,
                                       {u"dataPath"_s, u"lastSyncAt"_s, u"mirrorFirmId"_s, u"mirrorReport"_s,
                                        u"booksFrom"_s, u"tallyVersion"_s});
    // Done by hand because the sample holds null here: the helper would have picked the text "x",
    // which is no wrong kind for a text key.
    EXPECT_EQ(failurePath<TallyCompany>(with(full, u"lastVoucherDate"_s, 20260601)), u"lastVoucherDate"_s);
    // The right JSON kind is not enough for a timestamp; a text that cannot be parsed fails the
    // read under the same key.
    EXPECT_EQ(failurePath<TallyCompany>(with(full, u"lastSyncAt"_s, u"yesterday"_s)), u"lastSyncAt"_s);

    // A missing key and an explicit null both have to read as no value, hence the separate null
    // check for the report below.
    const TallyCompany bare =
        TallyCompany::fromJson(without(without(full, u"mirrorReport"_s), u"lastSyncAt"_s));
    EXPECT_FALSE(bare.mirrorReport.has_value());
    EXPECT_FALSE(bare.lastSyncAt.has_value());
    EXPECT_FALSE(
        TallyCompany::fromJson(with(full, u"mirrorReport"_s, QJsonValue::Null)).mirrorReport.has_value());

    // The report takes no part in equality, so a company read without one equals the full one. The
    // counts and the last error do take part, so a change in either makes the records differ.
    EXPECT_EQ(TallyCompany::fromJson(without(full, u"mirrorReport"_s)), company);
    EXPECT_NE(TallyCompany::fromJson(with(full, u"stockItemCount"_s, 97)), company);
    EXPECT_NE(TallyCompany::fromJson(with(full, u"lastSyncError"_s, u"Tally is closed"_s)), company);
}

TEST(TallyCompanyRecord, ReportFailuresNameTheirPath)
{
    const QJsonObject full = jsonObject(kCompany);
    const QJsonObject report = full.value(u"mirrorReport"_s).toObject();
    // Puts an altered report back into the complete company, leaving the report as the only
    // possible cause of a failure.
    const auto withReport = [&full](const QJsonObject &r) {
        return with(full, u"mirrorReport"_s, r);
    };

    EXPECT_EQ(failurePath<TallyCompany>(withReport(without(report, u"payments"_s))),
              u"mirrorReport.payments"_s);
    EXPECT_EQ(failurePath<TallyCompany>(withReport(without(report, u"mismatches"_s))),
              u"mirrorReport.mismatches"_s);
    EXPECT_EQ(failurePath<TallyCompany>(withReport(without(report, u"skipped"_s))),
              u"mirrorReport.skipped"_s);
    // The keys under skipped are free-form, and the path still names the offending one instead of
    // stopping at skipped.
    EXPECT_EQ(failurePath<TallyCompany>(
                  withReport(with(report, u"skipped"_s, jsonObject(R"({"journal": "four"})")))),
              u"mirrorReport.skipped.journal"_s);
    // The element has app but no party. The balances of a mismatch default to 0, the party is
    // required, and the index in the path tells which element failed.
    EXPECT_EQ(failurePath<TallyCompany>(
                  withReport(with(report, u"mismatches"_s, QJsonArray {jsonObject(R"({"app": 1})")}))),
              u"mirrorReport.mismatches[0].party"_s);
}

// --- Outbox jobs ---

TEST(TallyOutboxRecords, ClaimReadsTheWholeVoucher)
{
    const QJsonObject voucherJson = jsonObject(kVoucher);
    const TallyOutboxClaim claim = TallyOutboxClaim::fromJson(claimWith(voucherJson));
    EXPECT_EQ(claim.marker, u"ORV-job-1"_s);
    EXPECT_EQ(claim.attempts, 2);
    EXPECT_EQ(claim.targetGuid, std::nullopt);

    const TallyOutboxVoucher &v = claim.voucher;
    EXPECT_EQ(v.number, u"S-101"_s);
    ASSERT_EQ(v.entries.size(), 3);
    // The sizes are asserted before indexing, since reading past the end of a list would abort the
    // run instead of reporting a failure.
    ASSERT_EQ(v.entries[0].bills.size(), 1);
    EXPECT_EQ(v.entries[0].bills[0].creditDays, 30); // cut toward zero
    EXPECT_TRUE(v.entries[1].bills.isEmpty());
    EXPECT_TRUE(v.entries[2].bills.isEmpty()); // null reads as none
    EXPECT_DOUBLE_EQ(v.entries[1].amount, -1000);
    ASSERT_EQ(v.items.size(), 1);
    EXPECT_EQ(v.items[0].unit, u"Nos"_s);

    const QJsonObject full = claimWith(voucherJson);
    expectRequired<TallyOutboxClaim>(full, {u"id"_s, u"action"_s, u"voucher"_s, u"marker"_s, u"attempts"_s});
    expectWrongTypeFails<TallyOutboxClaim>(full, {u"marker"_s, u"attempts"_s, u"voucher"_s});
    // targetGuid is null in the sample, so the wrong kind is supplied directly and not through the
    // helper.
    EXPECT_EQ(failurePath<TallyOutboxClaim>(with(full, u"targetGuid"_s, 7)), u"targetGuid"_s);
    // Failures inside the voucher carry the outer key as a prefix, as in "voucher.date". The
    // voucher's other top-level keys are optional, as the bare voucher in the writing test shows.
    for (const QString &key : {u"voucherType"_s, u"baseType"_s, u"date"_s, u"entries"_s, u"items"_s})
        EXPECT_EQ(failurePath<TallyOutboxClaim>(claimWith(without(voucherJson, key))), u"voucher."_s + key);
    QJsonArray entries = voucherJson.value(u"entries"_s).toArray();
    // toArray() returned a copy, so the edited array has to be put back into the voucher before
    // the claim is read again. The replacement entry lacks a ledger and sits at index 1, which the
    // path must repeat.
    entries[1] = jsonObject(R"({"amount": 5})");
    EXPECT_EQ(failurePath<TallyOutboxClaim>(claimWith(with(voucherJson, u"entries"_s, entries))),
              u"voucher.entries[1].ledger"_s);
    QJsonArray items = voucherJson.value(u"items"_s).toArray();
    items[0] = without(items[0].toObject(), u"ledger"_s);
    EXPECT_EQ(failurePath<TallyOutboxClaim>(claimWith(with(voucherJson, u"items"_s, items))),
              u"voucher.items[0].ledger"_s);
}

TEST(TallyOutboxRecords, RowChecksTheBookkeepingItDoesNotKeep)
{
    const QJsonObject full = rowWith(jsonObject(kVoucher));
    const TallyOutboxRow row = TallyOutboxRow::fromJson(full);
    EXPECT_EQ(row.status, u"failed"_s);
    EXPECT_DOUBLE_EQ(row.total, 1180);
    EXPECT_EQ(row.error, u"Voucher not found"_s);
    // A missing total reads as 0, yet the wrong-type check below still rejects a total that is a
    // text.
    EXPECT_DOUBLE_EQ(TallyOutboxRow::fromJson(without(full, u"total"_s)).total, 0);

    expectRequired<TallyOutboxRow>(
        full, {u"id"_s, u"action"_s, u"status"_s, u"voucher"_s, u"marker"_s, u"attempts"_s, u"createdAt"_s});
    expectWrongTypeFails<TallyOutboxRow>(full, {u"total"_s, u"error"_s, u"createdBy"_s, u"attempts"_s});
    // These are null in the sample, where the helper would insert a text; a number is needed to
    // prove that their kind is checked. For the two timestamps below, the content of the text is
    // checked as well.
    for (const QString &key : {u"approvedBy"_s, u"rejectReason"_s, u"postedAt"_s})
        EXPECT_EQ(failurePath<TallyOutboxRow>(with(full, key, 7)), key) << key.toStdString();
    EXPECT_EQ(failurePath<TallyOutboxRow>(with(full, u"createdAt"_s, u"2 June"_s)), u"createdAt"_s);
    EXPECT_EQ(failurePath<TallyOutboxRow>(with(full, u"postedAt"_s, u"soon"_s)), u"postedAt"_s);
}

TEST(TallyOutboxRecords, ItemsGoOnTheCreditSideOnlyForSalesAndDebitNotes)
{
    const QJsonObject voucher = jsonObject(kVoucher);
    // The match on baseType is exact: "Sales" gives true and "sales" gives false. The choice rests
    // on baseType, not on voucherType, which stays "Sales" in every case.
    const QList<std::pair<QString, bool>> cases = {{u"Sales"_s, true},     {u"Debit Note"_s, true},
                                                   {u"sales"_s, false},    {u"Credit Note"_s, false},
                                                   {u"Purchase"_s, false}, {u"Journal"_s, false}};
    for (const auto &[baseType, credit] : cases)
        EXPECT_EQ(TallyOutboxVoucher::fromJson(with(voucher, u"baseType"_s, baseType)).itemsCredit(), credit)
            << baseType.toStdString();
}

TEST(TallyOutboxRecords, WritesBackInOrderLeavingOutWhatIsAbsent)
{
    const TallyOutboxVoucher full = TallyOutboxVoucher::fromJson(jsonObject(kVoucher));
    // What was read is written back normalized: creditDays 30.9 comes out as 30, whole amounts
    // gain a decimal as in 1180.0, and an entry whose bills were null or missing has no bills key.
    EXPECT_EQ(written(full.toJson()),
              R"({"voucherType":"Sales","baseType":"Sales","date":"2026-06-02","number":"S-101",)"
              R"("party":"Gupta & Sons","reference":"PO-7","narration":"Invoice from app","entries":[)"
              R"({"ledger":"Gupta & Sons","amount":1180.0,"bills":[{"name":"S-101","type":"New Ref",)"
              R"("creditDays":30,"amount":1180.0}]},{"ledger":"Sales","amount":-1000.0},)"
              R"({"ledger":"Output IGST","amount":-180.0}],"items":[{"item":"Steel bolt M8","qty":100.0,)"
              R"("unit":"Nos","rate":10.0,"amount":1000.0,"ledger":"Sales"}]})");

    // Absent voucher texts such as number and party are left out again, but the empty entries list
    // is kept. An item behaves differently: its missing quantities and unit were read as 0 and an
    // empty text, so they are written as such.
    const TallyOutboxVoucher bare = TallyOutboxVoucher::fromJson(jsonObject(
        R"({"voucherType": "Journal", "baseType": "Journal", "date": "2026-06-03", "entries": [], "items": [
              {"item": "Nut", "ledger": "Purchase"}]})"));
    EXPECT_EQ(written(bare.toJson()),
              R"({"voucherType":"Journal","baseType":"Journal","date":"2026-06-03","entries":[],"items":[)"
              R"({"item":"Nut","qty":0.0,"unit":"","rate":0.0,"amount":0.0,"ledger":"Purchase"}]})");

    // Within one bill the two rules meet: missing creditDays stay absent, while a missing amount
    // becomes 0.0.
    const TallyOutboxBill noDays =
        TallyOutboxBill::fromJson(jsonObject(R"({"name": "B1", "type": "Agst Ref"})"));
    EXPECT_EQ(written(noDays.toJson()), R"({"name":"B1","type":"Agst Ref","amount":0.0})");
}

// --- Records uploaded to the service's mirror ---

TEST(TallyUploadRecords, WriteEveryKeyInOrderWithNulls)
{
    // The optional fields left unset, such as phone and pincode, must appear as null, and the
    // untouched list of bills as an empty array.
    TallyLedger ledger;
    ledger.name = u"Gupta & Sons"_s;
    ledger.parent = u"North Debtors"_s;
    ledger.primaryGroup = u"Sundry Debtors"_s;
    ledger.openingBalance = 2500;
    ledger.gstin = u"07AAACG1234F1Z5"_s;
    ledger.creditDays = 30;
    EXPECT_EQ(written(ledger.toJson()),
              R"({"name":"Gupta & Sons","parent":"North Debtors","primaryGroup":"Sundry Debtors",)"
              R"("openingBalance":2500.0,"gstin":"07AAACG1234F1Z5","phone":null,"email":null,"state":null,)"
              R"("address":null,"pincode":null,"creditDays":30,"openingBills":[]})");
    ledger.openingBills = {TallyOpeningBill {u"OB-1"_s, u"2026-03-31"_s, std::nullopt, 2500}};
    // at() refers into the temporary object that toJson() returns. This works because written()
    // finishes within the same expression; keeping the reference for later would leave it
    // dangling.
    EXPECT_EQ(written(ledger.toJson().at("openingBills")),
              R"([{"name":"OB-1","date":"2026-03-31","creditDays":null,"amount":2500.0}])");

    // Initialized by position, so the order of the fields in the struct matters: several
    // neighbouring numbers have the same type and could be swapped unnoticed. Closing stock may be
    // negative and keeps its sign; both pairs give the same rate, 84 / 10 and -16.8 / -2, which is
    // 8.4.
    TallyStockItem item {
        u"Steel bolt M8"_s, u"Hardware"_s, u"Nos"_s, std::nullopt, std::nullopt, 10, 84, -2, -16.8};
    EXPECT_EQ(written(item.toJson()),
              R"({"name":"Steel bolt M8","parent":"Hardware","unit":"Nos","hsn":null,"gstRate":null,)"
              R"("openingQty":10.0,"openingValue":84.0,"closingQty":-2.0,"closingValue":-16.8})");
    item.hsn = u"7318"_s;
    item.gstRate = 18;
    EXPECT_EQ(written(item.toJson().at("hsn")), R"("7318")");
    EXPECT_EQ(written(item.toJson().at("gstRate")), "18.0");

    EXPECT_EQ(written(TallyStockValue {u"2026-04-30"_s, 152340.25}.toJson()),
              R"({"asOf":"2026-04-30","value":152340.25})");

    // optional is left unset and must come out as false, whereas the unset texts come out as null.
    // Bills form a list of their own beside the entries and name their ledger, unlike an outbox
    // voucher, where they are nested inside the entry.
    TallyVoucher voucher;
    voucher.guid = u"a1-b2"_s;
    voucher.alterId = 4411;
    voucher.date = u"2026-06-02"_s;
    voucher.voucherType = u"GST Sale"_s;
    voucher.baseType = u"Sales"_s;
    voucher.cancelled = true;
    voucher.entries = {TallyEntry {u"Gupta & Sons"_s, 1180}};
    voucher.bills = {TallyBillAllocation {u"Gupta & Sons"_s, u"S-101"_s, u"New Ref"_s, std::nullopt, 1180}};
    voucher.items = {TallyInventoryLine {u"Steel bolt M8"_s, 100, u"Nos"_s, 10, 1000}};
    EXPECT_EQ(
        written(voucher.toJson()),
        R"({"guid":"a1-b2","alterId":4411,"date":"2026-06-02","voucherType":"GST Sale","baseType":"Sales",)"
        R"("number":null,"party":null,"reference":null,"narration":null,"cancelled":true,"optional":false,)"
        R"("entries":[{"ledger":"Gupta & Sons","amount":1180.0}],"bills":[{"ledger":"Gupta & Sons",)"
        R"("name":"S-101","type":"New Ref","creditDays":null,"amount":1180.0}],"items":[{"item":"Steel bolt M8",)"
        R"("qty":100.0,"unit":"Nos","rate":10.0,"amount":1000.0}]})");
}

} // namespace
} // namespace orvane
