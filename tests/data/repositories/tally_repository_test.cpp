/*
 * Pins the requests TallyRepository sends and how it reads the answers. The table pairs a call
 * with the verb, path, query and body it must produce, and RepoTable with ORVANE_REPOSITORY_TABLE
 * turns the rows into tests. The separate tests set up their own Harness for what a row can't
 * show: the cut of long errors, a missing count, and key order on the wire, in answers and in the
 * offline copy. The named namespace keeps Repo and kCases apart from the same names in the other
 * repository tests.
 */
#include "data/repositories/tally_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace tally_repository_cases {

using Repo = TallyRepository;
using TallyTable = RepoTable<Repo>;

const char *kCompany = R"({"id":"c1","guid":"G-1","name":"Asha Stores","altMstId":10,"altVchId":20,
    "syncedAlterId":20,"voucherCount":5,"ledgerCount":3,"stockItemCount":2})";
const char *kVoucher =
    R"({"voucherType":"Sales","baseType":"Sales","date":"2024-04-01","entries":[],"items":[]})";

// Only name and guid are set, so dataPath and booksFrom have nothing to send and must go out as
// null. The Tally version isn't part of this record; link takes it as a second argument.
TallyCompanyInfo companyInfo()
{
    TallyCompanyInfo info;
    info.name = QStringLiteral("Asha Stores");
    info.guid = QStringLiteral("G-1");
    return info;
}

// hsn and gstRate stay unset here, and the masters body must still carry both keys as null.
TallyStockItem stockItem()
{
    TallyStockItem item;
    item.name = QStringLiteral("Soap");
    item.parent = QStringLiteral("Primary");
    item.unit = QStringLiteral("pcs");
    item.openingQty = 2;
    item.openingValue = 60;
    item.closingQty = 1;
    item.closingValue = 30.5;
    return item;
}

TallyLedger ledger()
{
    TallyLedger l;
    l.name = QStringLiteral("Cash");
    l.parent = QStringLiteral("Cash-in-Hand");
    l.primaryGroup = QStringLiteral("Cash-in-Hand");
    l.openingBalance = 100;
    return l;
}

// Number, party, reference and narration stay unset and are expected as null in the body, while
// the untouched bills and items are expected as empty arrays and the two flags as false.
TallyVoucher voucher()
{
    TallyVoucher v;
    v.guid = QStringLiteral("V-1");
    v.alterId = 21;
    v.date = QStringLiteral("2024-04-01");
    v.voucherType = QStringLiteral("Sales");
    v.baseType = QStringLiteral("Sales");
    v.entries = {TallyEntry {QStringLiteral("Cash"), 100}};
    return v;
}

// The voucher goes in as a nested object, not as text, and the row is wrapped in an array because
// the outbox call reads a list.
QJsonValue outboxRows()
{
    QJsonObject row = parse(R"({"id":"j1","action":"create","status":"queued","marker":"M1","attempts":1,
        "createdAt":"2024-04-01T10:00:00Z"})")
                          .toObject();
    row.insert(QStringLiteral("voucher"), parse(kVoucher));
    return QJsonArray {row};
}

// A row gives the test name, verb, path, query, expected body, the service's answer and the call
// to make. A body of std::nullopt stands for a request without one, which is not the same as an
// empty object.
const std::vector<RepoCase<Repo>> kCases = {
    {"Companies", "GET", "/tally/companies", "", std::nullopt, listOf({kCompany}),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.companies()).first().voucherCount, 5);
     }},
    {"LinkSendsNullForWhatTallyDidNotGive", "POST", "/tally/companies", "",
     parse(R"({"guid":"G-1","name":"Asha Stores","dataPath":null,"booksFrom":null,"tallyVersion":null})"),
     parse(kCompany),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.link(companyInfo(), std::nullopt)).id, QStringLiteral("c1"));
     }},
    {"Unlink", "DELETE", "/tally/companies/c1", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.unlink(QStringLiteral("c1")));
     }},
    {"PutMastersSendsAllThreeLists", "PUT", "/tally/companies/c1/masters", "",
     parse(
         R"({"ledgers":[{"name":"Cash","parent":"Cash-in-Hand","primaryGroup":"Cash-in-Hand","openingBalance":100,
        "gstin":null,"phone":null,"email":null,"state":null,"address":null,"pincode":null,"creditDays":null,
        "openingBills":[]}],
        "stockItems":[{"name":"Soap","parent":"Primary","unit":"pcs","hsn":null,"gstRate":null,"openingQty":2,
        "openingValue":60,"closingQty":1,"closingValue":30.5}],
        "stockValues":[{"asOf":"2024-03-31","value":30.5}]})"),
     parse("{}"),
     [](Repo &r) {
         runTask(r.putMasters(QStringLiteral("c1"), {ledger()}, {stockItem()},
                              {TallyStockValue {QStringLiteral("2024-03-31"), 30.5}}));
     }},
    {"PutMastersWithNoStockItems", "PUT", "/tally/companies/c1/masters", "",
     parse(R"({"ledgers":[],"stockItems":[],"stockValues":[]})"), parse("null"),
     [](Repo &r) {
         // Empty lists still go out as three empty arrays, not as missing keys, and the call has
         // to accept a plain null as its answer.
         runTask(r.putMasters(QStringLiteral("c1"), {}, {}, {}));
     }},
    {"PostVouchers", "POST", "/tally/companies/c1/vouchers", "",
     parse(
         R"({"vouchers":[{"guid":"V-1","alterId":21,"date":"2024-04-01","voucherType":"Sales","baseType":"Sales",
        "number":null,"party":null,"reference":null,"narration":null,"cancelled":false,"optional":false,
        "entries":[{"ledger":"Cash","amount":100}],"bills":[],"items":[]}]})"),
     parse(R"({"voucherCount":6})"),
     [](Repo &r) {
         // The 6 is the voucherCount from the answer, not the number of vouchers posted, which is
         // one.
         EXPECT_EQ(runTask(r.postVouchers(QStringLiteral("c1"), {voucher()})), 6);
     }},
    {"Prune", "POST", "/tally/companies/c1/vouchers/prune", "", parse(R"({"keep":["V-1","V-2"]})"),
     parse(R"({"voucherCount":2})"),
     [](Repo &r) {
         EXPECT_EQ(runTask(r.prune(QStringLiteral("c1"), {QStringLiteral("V-1"), QStringLiteral("V-2")})), 2);
     }},
    {"SyncDone", "POST", "/tally/companies/c1/sync-done", "",
     parse(R"({"altMstId":11,"altVchId":22,"syncedAlterId":22,"tallyVersion":"TallyPrime 4.1"})"),
     parse(kCompany),
     [](Repo &r) {
         // The numbers follow the order altMstId, altVchId, syncedAlterId. The last two are both
         // 22 here, so their order shows only in the key order test below, which passes 1, 2 and
         // 3.
         runTask(r.syncDone(QStringLiteral("c1"), 11, 22, 22, QStringLiteral("TallyPrime 4.1")));
     }},
    {"SyncFailed", "POST", "/tally/companies/c1/sync-failed", "",
     parse(R"({"error":"Tally is not running"})"), parse("{}"),
     [](Repo &r) {
         runTask(r.syncFailed(QStringLiteral("c1"), QStringLiteral("Tally is not running")));
     }},
    {"ClaimOutboxWithoutBody", "POST", "/tally/companies/c1/outbox/claim", "", std::nullopt, parse("[]"),
     [](Repo &r) {
         EXPECT_TRUE(runTask(r.claimOutbox(QStringLiteral("c1"))).isEmpty());
     }},
    {"ReportOutboxOnlyOk", "POST", "/tally/companies/c1/outbox/j1/result", "", parse(R"({"ok":true})"),
     parse("{}"),
     [](Repo &r) {
         // Without a reason the error key is left out altogether, unlike the absent values in
         // link, which are written as null.
         runTask(r.reportOutbox(QStringLiteral("c1"), QStringLiteral("j1"), true));
     }},
    {"ReportOutboxWithReason", "POST", "/tally/companies/c1/outbox/j1/result", "",
     parse(R"({"ok":false,"error":"Ledger missing"})"), parse("{}"),
     [](Repo &r) {
         runTask(r.reportOutbox(QStringLiteral("c1"), QStringLiteral("j1"), false,
                                QStringLiteral("Ledger missing")));
     }},
    {"OutboxAsksForUnsent", "GET", "/tally/companies/c1/outbox", "status=unsent", std::nullopt, outboxRows(),
     [](Repo &r) {
         // The caller passes only the company id; the status=unsent filter comes from the
         // repository itself.
         EXPECT_EQ(runTask(r.outbox(QStringLiteral("c1"))).first().status, QStringLiteral("queued"));
     }},
    {"RetryVoucher", "POST", "/tally/companies/c1/outbox/j1/retry", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.retryVoucher(QStringLiteral("c1"), QStringLiteral("j1")));
     }},
    {"DiscardVoucher", "DELETE", "/tally/companies/c1/outbox/j1", "", std::nullopt, parse("{}"),
     [](Repo &r) {
         runTask(r.discardVoucher(QStringLiteral("c1"), QStringLiteral("j1")));
     }},
};

ORVANE_REPOSITORY_TABLE(TallyTable, kCases);

TEST(TallyRepositorySyncFailed, ErrorIsCutToItsFirstThousandCharacters)
{
    Harness h;
    h.service.on("POST", QStringLiteral("/tally/companies/c1/sync-failed"), FakeAnswer::json(parse("{}")));
    TallyRepository repo(h.api);
    // 1000 is the longest error that goes out whole, and 1001 is the first length that loses a
    // character. Both requests must therefore carry exactly 1000.
    runTask(repo.syncFailed(QStringLiteral("c1"), QString(1000, QLatin1Char('e'))));
    runTask(repo.syncFailed(QStringLiteral("c1"), QString(1001, QLatin1Char('e'))));
    ASSERT_EQ(h.service.requests().size(), 2);
    for (const FakeRequest &r : h.service.requests())
        EXPECT_EQ(r.json().toObject().value(QStringLiteral("error")).toString().size(), 1000);
}

TEST(TallyRepositoryReads, VoucherCountMissingFails)
{
    Harness h;
    h.service.on("POST", QStringLiteral("/tally/companies/c1/vouchers"), FakeAnswer::json(parse("{}")));
    TallyRepository repo(h.api);
    // An answer without voucherCount has to throw, so that a missing count can't be mistaken for
    // zero vouchers.
    EXPECT_THROW(runTask(repo.postVouchers(QStringLiteral("c1"), {})), JsonReadError);
}

// The kinds a mirror left out are listed in the order the service wrote them, whichever call brought the
// company.
TEST(TallyRepositoryReads, SkippedKindsKeepTheServicesOrder)
{
    // Kept as text and served raw because QJsonObject sorts its keys: passed through parse(), the
    // skipped kinds would arrive as contra, journal, vouchers and the order under test would be
    // lost before the repository saw it.
    const QByteArray company =
        R"({"id":"c1","guid":"G-1","name":"Asha Stores","altMstId":10,"altVchId":20,"syncedAlterId":20,
        "voucherCount":5,"ledgerCount":3,"stockItemCount":2,"mirrorReport":{"parties":1,"items":1,"invoices":0,
        "payments":0,"expenses":0,"mismatches":[],"skipped":{"vouchers":7,"journal":4,"contra":2}}})";
    Harness h;
    h.signIn();
    h.service.on("GET", QStringLiteral("/tally/companies"),
                 FakeAnswer::raw("[" + company + "]", 200, "application/json"));
    h.service.on("POST", QStringLiteral("/tally/companies"),
                 FakeAnswer::raw(company, 201, "application/json"));
    h.service.on("POST", QStringLiteral("/tally/companies/c1/sync-done"),
                 FakeAnswer::raw(company, 200, "application/json"));
    TallyRepository repo(h.api);
    // A list of pairs makes the comparisons below depend on order as well as on the counts; a map
    // would hide a re-sorted answer.
    const QList<std::pair<QString, qint64>> written = {
        {QStringLiteral("vouchers"), 7}, {QStringLiteral("journal"), 4}, {QStringLiteral("contra"), 2}};
    const QList<TallyCompany> listed = runTask(repo.companies());
    ASSERT_EQ(listed.size(), 1);
    ASSERT_TRUE(listed.first().mirrorReport.has_value());
    EXPECT_EQ(listed.first().mirrorReport->skipped, written);
    const TallyCompany linked = runTask(repo.link(companyInfo(), std::nullopt));
    ASSERT_TRUE(linked.mirrorReport.has_value());
    EXPECT_EQ(linked.mirrorReport->skipped, written);
    const TallyCompany synced = runTask(repo.syncDone(QStringLiteral("c1"), 1, 2, 3, std::nullopt));
    ASSERT_TRUE(synced.mirrorReport.has_value());
    EXPECT_EQ(synced.mirrorReport->skipped, written);

    // Without a connection the list comes from the device's copy of that answer, in the same order.
    ASSERT_TRUE(waitUntil([&] {
        return h.cache.get(QStringLiteral("42|u1"), QStringLiteral("/tally/companies")).has_value();
    }));
    // This repository uses the same harness's offline client, so what it lists is the copy left by
    // the companies() call above.
    TallyRepository offline(h.offline);
    const QList<TallyCompany> cached = runTask(offline.companies());
    ASSERT_EQ(cached.size(), 1);
    ASSERT_TRUE(cached.first().mirrorReport.has_value());
    EXPECT_EQ(cached.first().mirrorReport->skipped, written);
}

// The server reads these bodies in the order the records write their keys: they go out as written, not
// re-sorted on the way.
TEST(TallyRepositoryBodies, KeepTheirKeyOrderOnTheWire)
{
    // Signing in comes before the calls because the last check expects an authorization header
    // that isn't empty.
    Harness h;
    h.signIn();
    h.service.on("POST", QStringLiteral("/tally/companies"), FakeAnswer::json(parse(kCompany)));
    h.service.on("POST", QStringLiteral("/tally/companies/c1/vouchers"),
                 FakeAnswer::json(parse(R"({"voucherCount":1})")));
    h.service.on("POST", QStringLiteral("/tally/companies/c1/sync-done"), FakeAnswer::json(parse(kCompany)));
    TallyRepository repo(h.api);
    runTask(repo.link(companyInfo(), QStringLiteral("TallyPrime 7.0")));
    runTask(repo.postVouchers(QStringLiteral("c1"), {voucher()}));
    runTask(repo.syncDone(QStringLiteral("c1"), 1, 2, 3, std::nullopt));
    ASSERT_EQ(h.service.requests().size(), 3);
    // The body is compared as bytes, since two parsed objects are equal whatever their key order.
    // Sorted, this one would begin with booksFrom instead of guid.
    EXPECT_EQ(
        h.service.requests()[0].body,
        R"({"guid":"G-1","name":"Asha Stores","dataPath":null,"booksFrom":null,"tallyVersion":"TallyPrime 7.0"})");
    // The opening is enough to show the order: sorted keys would put alterId before guid.
    EXPECT_TRUE(h.service.requests()[1].body.startsWith(
        R"({"vouchers":[{"guid":"V-1","alterId":21,"date":"2024-04-01","voucherType":"Sales","baseType":"Sales",)"));
    // These four keys are in alphabetical order anyway, so what this line pins is the pairing: 1,
    // 2 and 3 each land under their own key, and a missing version is written as null.
    EXPECT_EQ(h.service.requests()[2].body,
              R"({"altMstId":1,"altVchId":2,"syncedAlterId":3,"tallyVersion":null})");
    EXPECT_EQ(h.service.requests()[0].header("content-type"), "application/json");
    EXPECT_FALSE(h.service.requests()[0].header("authorization").isEmpty());
}

} // namespace tally_repository_cases
} // namespace orvane::test
