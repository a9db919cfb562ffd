/*
 * Checks the reports and dashboard repositories, each with its own table, since a table is typed
 * by the repository it drives. The report rows are mostly about which optional inputs reach the
 * query and in what order. Separate tests show that a cached report is found only for the same
 * inputs, and that a dashboard answer without its sales part is refused.
 */
#include "data/repositories/dashboard_repository.h"
#include "data/repositories/reports_repository.h"

#include "repository_harness.h"

namespace orvane::test {
namespace reports_repository_cases {

using ReportsTable = RepoTable<ReportsRepository>;
using DashboardTable = RepoTable<DashboardRepository>;

// Answers each run row whatever report it asks for, so the rows that check no result are there for
// the request alone.
const char *kReport =
    R"({"id":"sales","title":"Sales","subtitle":"April","columns":[],"rows":[],"summary":[]})";

const std::vector<RepoCase<ReportsRepository>> kReportCases = {
    {"Catalog", "GET", "/reports", "", std::nullopt,
     listOf({R"({"id":"sales","title":"Sales","group":"Sales","params":[]})"}),
     [](ReportsRepository &r) {
         EXPECT_EQ(runTask(r.catalog()).first().id, QStringLiteral("sales"));
     }},
    {"RunWithNothingSendsNoQuery", "GET", "/reports/sales", "", std::nullopt, parse(kReport),
     [](ReportsRepository &r) {
         // Inputs not given are left out by name too, so the query is empty and not "from&to".
         EXPECT_EQ(runTask(r.run(QStringLiteral("sales"))).title, QStringLiteral("Sales"));
     }},
    {"RunWithOnlyAParty", "GET", "/reports/party-ledger", "partyId=p1", std::nullopt, parse(kReport),
     [](ReportsRepository &r) {
         // The arguments after the report id are from, to, party, bank and item; a party given
         // alone must not leave traces of the empty period before it.
         runTask(r.run(QStringLiteral("party-ledger"), std::nullopt, std::nullopt, QStringLiteral("p1")));
     }},
    {"RunWithPeriodAndItemInOrder", "GET", "/reports/stock", "from=2024-04-01&to=2024-04-30&itemId=it1",
     std::nullopt, parse(kReport),
     [](ReportsRepository &r) {
         // The skipped party and bank leave no gap: the query is from, to and then itemId.
         runTask(r.run(QStringLiteral("stock"), QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"),
                       std::nullopt, std::nullopt, QStringLiteral("it1")));
     }},
    {"RunWithABank", "GET", "/reports/bank", "bankAccountId=b1", std::nullopt, parse(kReport),
     [](ReportsRepository &r) {
         runTask(
             r.run(QStringLiteral("bank"), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("b1")));
     }},
};

// The fixture name becomes the test suite's name, so the two tables in this namespace need
// different aliases.
ORVANE_REPOSITORY_TABLE(ReportsTable, kReportCases);

const std::vector<RepoCase<DashboardRepository>> kDashboardCases = {
    {"Summary", "GET", "/dashboard", "from=2024-04-01&to=2024-04-30", std::nullopt,
     parse(R"({"receivable":100,"receivableParties":1,"payable":0,"payableParties":0,"lowStockItems":2,
        "sales":{"total":900,"from":"2024-04-01","to":"2024-04-30","daily":[]}})"),
     [](DashboardRepository &r) {
         // The total of 900 sits inside the nested sales object, while the other figures are at
         // the top level.
         EXPECT_EQ(runTask(r.summary(QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"))).total, 900);
     }},
};

ORVANE_REPOSITORY_TABLE(DashboardTable, kDashboardCases);

TEST(ReportsRepositoryOffline, OnlyARunWithTheSameInputsComesFromTheCache)
{
    Harness h;
    h.signIn();
    h.service.on("GET", QStringLiteral("/reports/sales"), FakeAnswer::json(parse(kReport)));
    ReportsRepository online(h.api);
    runTask(online.run(QStringLiteral("sales"), QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30")));
    // The cache is filled after the answer has been returned, so the offline run must wait for the
    // extra key in the prefs.
    ASSERT_TRUE(waitUntil([&] { return h.prefs.keys().size() > 1; }));
    // Built anew on the refused client, so only the stores can supply the report.
    ReportsRepository offline(h.offline);
    EXPECT_EQ(runTask(offline.run(QStringLiteral("sales"), QStringLiteral("2024-04-01"),
                                  QStringLiteral("2024-04-30")))
                  .id,
              QStringLiteral("sales"));
    // Same report, but May instead of April: the cached April result must not be returned for it.
    EXPECT_THROW(runTask(offline.run(QStringLiteral("sales"), QStringLiteral("2024-05-01"),
                                     QStringLiteral("2024-05-31"))),
                 ApiException);
}

// All the other figures are present, so only the missing sales object can cause the read error.
TEST(DashboardRepositoryReads, AnswerWithoutSalesFails)
{
    Harness h;
    h.service.on(
        "GET", QStringLiteral("/dashboard"),
        FakeAnswer::json(parse(R"({"receivable":1,"receivableParties":1,"payable":0,"payableParties":0,
                     "lowStockItems":0})")));
    DashboardRepository repo(h.api);
    EXPECT_THROW(runTask(repo.summary(QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"))),
                 JsonReadError);
}

} // namespace reports_repository_cases
} // namespace orvane::test
