/*
 * Runs the report cubit and the catalogue cubit against the loopback service and checks both their
 * state and the requests they sent. A test usually makes a cubit from the backend, runs load() to
 * its end, then changes the selection or the range and reads the recorded queries. The last tests
 * let two runs overlap by delaying one answer.
 */
#include "features/reports/report_cubit.h"
#include "report_backend.h"
#include "session/report_catalog_cubit.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using test::FakeAnswer;
using test::ReportBackend;

// GoogleTest builds a new fixture for each test, so answers replaced and requests recorded in one
// test do not reach the next.
class ReportCubitTest : public testing::Test
{
protected:
    ReportBackend backend;
};

// ---- the catalogue ----

TEST_F(ReportCubitTest, CatalogueLoadsInTheServersOrderAndAFailureEmptiesIt)
{
    // The state is already "loading" before load() is called, so a view has no moment of an empty
    // but finished catalogue.
    auto catalog = std::make_shared<ReportCatalogCubit>(backend.reports);
    EXPECT_EQ(catalog->state().status, LoadStatus::loading);
    test::runTask(catalog->load());
    EXPECT_EQ(catalog->state().status, LoadStatus::success);
    ASSERT_EQ(catalog->state().reports.size(), 5);
    EXPECT_EQ(catalog->state().reports[2].id, QStringLiteral("bank"));

    // Replaces the answer after a good load, so the empty list below shows that the failure
    // cleared five reports that were there.
    backend.rig.service.on("GET", QStringLiteral("/reports"), FakeAnswer::error(500, QStringLiteral("Down")));
    test::runTask(catalog->load());
    EXPECT_EQ(catalog->state().status, LoadStatus::failure);
    EXPECT_TRUE(catalog->state().reports.isEmpty());
    EXPECT_EQ(catalog->state().error, QStringLiteral("Down"));
}

// ---- the selector decides when and what the report asks for ----

TEST_F(ReportCubitTest, RequiredPartyWaitsAndThenSendsOnlyTheParty)
{
    // Waiting for a party is a success, not a failure or an endless load: the options are ready,
    // there is no data, and no run has been sent.
    auto cubit = backend.cubit(QStringLiteral("statement"));
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::success)
        << cubit->state().error.value_or(QString()).toStdString();
    EXPECT_TRUE(cubit->state().awaitingSelection());
    EXPECT_FALSE(cubit->state().data);
    EXPECT_EQ(cubit->state().options.size(), 2);
    EXPECT_TRUE(backend.runQueries(QStringLiteral("statement")).isEmpty());

    test::runTask(cubit->selectionChanged(QStringLiteral("p2")));
    ASSERT_TRUE(cubit->state().data);
    const QStringList queries = backend.runQueries(QStringLiteral("statement"));
    ASSERT_EQ(queries.size(), 1);
    // The dates are taken from the cubit's own range, so the expected query does not depend on the
    // day the test runs.
    const PeriodRange &range = cubit->state().range;
    EXPECT_EQ(queries[0], QStringLiteral("from=%1&to=%2&partyId=p2").arg(range.from, range.to));
}

TEST_F(ReportCubitTest, OptionalPartyRunsAtOnceAndAllPartiesSendsNoParty)
{
    // Makes three runs: one from load(), one for p1 and one for all parties. Clearing the
    // selection has to run the report again, with the party gone from the query rather than sent
    // empty.
    auto cubit = backend.cubit(QStringLiteral("sales"));
    test::runTask(cubit->load());
    ASSERT_TRUE(cubit->state().data);
    test::runTask(cubit->selectionChanged(QStringLiteral("p1")));
    test::runTask(cubit->selectionChanged(std::nullopt));
    const QStringList queries = backend.runQueries(QStringLiteral("sales"));
    ASSERT_EQ(queries.size(), 3);
    EXPECT_FALSE(queries[0].contains(QStringLiteral("partyId")));
    EXPECT_TRUE(queries[1].endsWith(QStringLiteral("&partyId=p1")));
    EXPECT_FALSE(queries[2].contains(QStringLiteral("partyId")));
}

TEST_F(ReportCubitTest, BankReportChoosesTheOnlyAccountByItself)
{
    struct Case
    {
        int accounts;
        std::optional<QString> chosen;
    };
    // One account is chosen and run by load() itself. Two leave the choice open, and none leaves
    // nothing to choose, so neither sends a run.
    for (const Case &c : {Case {1, QStringLiteral("b1")}, Case {2, std::nullopt}, Case {0, std::nullopt}}) {
        SCOPED_TRACE(c.accounts);
        backend.givenBankAccounts(c.accounts);
        // The backend is shared by the three rounds. Without this, the run of the first round
        // would still be counted in the second, where none is expected.
        backend.rig.service.clearRequests();
        auto cubit = backend.cubit(QStringLiteral("bank"));
        test::runTask(cubit->load());
        EXPECT_EQ(cubit->state().selectedId, c.chosen);
        EXPECT_EQ(cubit->state().options.size(), c.accounts);
        EXPECT_EQ(cubit->state().data.has_value(), c.chosen.has_value());
        const QStringList queries = backend.runQueries(QStringLiteral("bank"));
        EXPECT_EQ(queries.size(), c.chosen ? 1 : 0);
        // The list is empty when nothing was chosen, so queries[0] may be read only in this case.
        if (c.chosen) {
            EXPECT_TRUE(queries[0].endsWith(QStringLiteral("&bankAccountId=b1")));
        }
    }
}

TEST_F(ReportCubitTest, ItemReportOffersProductsAndNoPeriod)
{
    // "stock" has the item as its only parameter, so its query is exactly "itemId=i1", with no
    // from or to. The parties are not asked for either, as this selector does not need them.
    auto cubit = backend.cubit(QStringLiteral("stock"));
    test::runTask(cubit->load());
    ASSERT_EQ(cubit->state().options.size(), 1);
    EXPECT_EQ(cubit->state().options[0], ReportOption(QStringLiteral("i1"), QStringLiteral("Rice")));
    EXPECT_EQ(backend.rig.service.requestsTo("GET", QStringLiteral("/items"))[0].query,
              QStringLiteral("type=product"));
    EXPECT_TRUE(backend.rig.service.requestsTo("GET", QStringLiteral("/parties")).isEmpty());
    test::runTask(cubit->selectionChanged(QStringLiteral("i1")));
    EXPECT_EQ(backend.runQueries(QStringLiteral("stock")), QStringList {QStringLiteral("itemId=i1")});
}

// ---- failures ----

TEST_F(ReportCubitTest, UnknownIdAndFailedRuns)
{
    // The id is in no catalogue entry, so the cubit fails with its own message and has no
    // definition to show.
    auto unknown = backend.cubit(QStringLiteral("nope"));
    test::runTask(unknown->load());
    EXPECT_EQ(unknown->state().status, LoadStatus::failure);
    EXPECT_EQ(unknown->state().error, QStringLiteral("Unknown report."));
    EXPECT_FALSE(unknown->state().def);

    // A good run comes first so that there is a result to keep. Unlike the catalogue, a report
    // that fails to reload holds on to its old data next to the error.
    auto cubit = backend.cubit(QStringLiteral("summary"));
    test::runTask(cubit->load());
    ASSERT_TRUE(cubit->state().data);
    backend.rig.service.on("GET", QStringLiteral("/reports/summary"),
                           FakeAnswer::error(500, QStringLiteral("Broken")));
    test::runTask(cubit->load());
    EXPECT_EQ(cubit->state().status, LoadStatus::failure);
    EXPECT_EQ(cubit->state().error, QStringLiteral("Broken"));
    EXPECT_TRUE(cubit->state().data); // the previous result stays
    EXPECT_TRUE(cubit->state().def);
}

// ---- overlapping runs ----

TEST_F(ReportCubitTest, AQuickSecondPeriodChangeDropsTheFirstAnswer)
{
    auto cubit = backend.cubit(QStringLiteral("sales"));
    test::runTask(cubit->load());
    const PeriodRange lastMonth = PeriodRange::of(Period::lastMonth);
    const PeriodRange thisYear = PeriodRange::of(Period::thisYear);
    // The handler tells the runs apart by the from date in the query. It captures the ranges by
    // reference, so they must live until both runs below have ended.
    backend.rig.service.setHandler([&](const test::FakeRequest &r) -> std::optional<FakeAnswer> {
        if (r.path != QLatin1String("/reports/sales"))
            return std::nullopt;
        // The first change answers late with its own figures; the second at once.
        if (r.query.contains(lastMonth.from))
            return FakeAnswer::json(ReportBackend::result(QStringLiteral("sales"), 1, 1)).after(300);
        return FakeAnswer::json(ReportBackend::result(QStringLiteral("sales"), 7, 7));
    });
    // The first change is under way while the second runs to its end, and only then is the first
    // awaited. Its late answer therefore arrives when the cubit already holds the newer range and
    // result.
    auto first = cubit->rangeChanged(lastMonth);
    test::runTask(cubit->rangeChanged(thisYear));
    test::runTask(std::move(first));
    EXPECT_EQ(cubit->state().range, thisYear);
    ASSERT_TRUE(cubit->state().data);
    // The first row holds 7 from the second answer; a 1 here would mean that the late answer had
    // overwritten it.
    EXPECT_EQ(cubit->state().data->rows[0].value(QStringLiteral("total")).toDouble(), 7);
    EXPECT_EQ(cubit->state().status, LoadStatus::success);
}

// Counterpart to the dropped answer above: a late success is ignored, but a late error still sets
// the status and the message, even though the newer run has already ended.
TEST_F(ReportCubitTest, AFailureOfAnOutdatedRunIsStillShown)
{
    auto cubit = backend.cubit(QStringLiteral("sales"));
    test::runTask(cubit->load());
    const PeriodRange lastMonth = PeriodRange::of(Period::lastMonth);
    backend.rig.service.setHandler([&](const test::FakeRequest &r) -> std::optional<FakeAnswer> {
        if (r.path == QLatin1String("/reports/sales") && r.query.contains(lastMonth.from))
            return FakeAnswer::error(500, QStringLiteral("Late failure")).after(200);
        return std::nullopt;
    });
    auto first = cubit->rangeChanged(lastMonth);
    test::runTask(cubit->rangeChanged(PeriodRange::of(Period::thisYear)));
    test::runTask(std::move(first));
    EXPECT_EQ(cubit->state().status, LoadStatus::failure);
    EXPECT_EQ(cubit->state().error, QStringLiteral("Late failure"));
}

} // namespace
} // namespace orvane
