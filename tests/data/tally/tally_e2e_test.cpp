/*
 * Runs the whole exchange between Tally and the service: sync() copies a company from the fake
 * Tally to the service through TallyRepository, and push() takes queued vouchers from the
 * service's outbox and imports them into Tally. A test syncs first, because the company id that
 * the outbox calls need comes from that result. It then seeds jobs, pushes, and compares three
 * views of the outcome: the number reported as sent, the rows left in the outbox, and the vouchers
 * and requests the fake has recorded. The later tests lose answers, refuse vouchers or fall
 * silent, to check that no voucher is written twice or wrongly reported as sent.
 */
#include "core/api_client.h"
#include "data/repositories/tally_repository.h"
#include "data/tally/tally_client.h"
#include "data/tally/tally_sync.h"
#include "support/e2e/service_fixture.h"
#include "support/fake_tally.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvane::test {
namespace {

const QString kCompany = u"Asha Traders"_s;
const int kWait = test::waitBound();

// FakeTally with one company, the local service in this process (jobs claimable again at once, the seeding
// route on) and the connector's two sides between them, signed in as the demo owner.
class TallyEndToEnd : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceSetup setup;
        // With no waiting time, a job that one push claimed but never reported can be claimed by
        // the next push at once. The lost-answer test depends on this for its second push.
        setup.limits.tally.reclaimAfterMs = 0;
        setup.limits.tally.testRoutes = true;
        startService(setup);
        // A failed ASSERT inside startService() only returns from that function, so SetUp has to
        // check for it and stop before it builds a client for a service that is not there.
        ASSERT_FALSE(HasFatalFailure());
        startClient(ApiClient::Timeouts {5000ms, 60000ms});
        m_repo = std::make_unique<TallyRepository>(*m_api);

        tally.addCompany(kCompany, u"asha-guid"_s, u"20240401"_s);
        tally.addLedger(kCompany,
                        FakeTallyLedger {u"Ravi Stores"_s, u"Sundry Debtors"_s, 1200, u"98450"_s, {}});
        tally.addLedger(kCompany, FakeTallyLedger {u"Mehta Supplies"_s, u"Sundry Creditors"_s, -400, {}, {}});
        tally.addStockItem(kCompany, FakeTallyStockItem {u"Soap"_s, u"Primary"_s, u"Nos"_s, 40, 1200});
        // Sales 1 to 3 fall on 11 to 13 April and sales 4 and 5 on 4 and 5 May, with amounts of
        // 100 to 500. The two months are what the sync test counts as two voucher requests.
        for (int i = 1; i <= 5; ++i)
            m_guids.append(tally.addSale(kCompany, i <= 3 ? u"2024-04-1%1"_s.arg(i) : u"2024-05-0%1"_s.arg(i),
                                         QString::number(i), u"Ravi Stores"_s, 100.0 * i));
    }

    TallyCompanyInfo info()
    {
        TallyClient client(u"127.0.0.1"_s, tally.port());
        // An empty list gives a default TallyCompanyInfo here instead of a crash.
        return runTask(client.companies(), kWait).value(0);
    }

    TallyCompany sync(bool force = false)
    {
        TallyClient client(u"127.0.0.1"_s, tally.port());
        // info() sends a company list request of its own, which is part of the request counts the
        // tests check. The client and TallySync are new on each call, so a later sync can be
        // incremental only through what the service and Tally hold.
        const TallyCompanyInfo company = info();
        TallySync sync(client, *m_repo);
        return runTask(sync.sync(company, force, {}, u"TallyPrime 7.0"_s), kWait);
    }

    TallyOutboxReport push(const QString &companyId, TallyClient::Limits limits = {})
    {
        TallyClient client(u"127.0.0.1"_s, tally.port(), limits);
        TallySync sync(client, *m_repo);
        // The wait is longer than kWait because one push may carry 200 vouchers. The given limits
        // apply to the outbox client only, since info() builds its own client with the default
        // ones.
        return runTask(sync.sendOutbox(info(), companyId), 120000);
    }

    QJsonObject saleJob(int n, const QString &date = u"2024-06-05"_s)
    {
        // The two entries cancel out: for n = 2 the party gets 52 and Sales gets -52. The APP-
        // number sets these vouchers apart from the ones made in SetUp, and no narration is given.
        const QJsonObject voucher {
            {u"voucherType"_s, u"Sales"_s},
            {u"baseType"_s, u"Sales"_s},
            {u"date"_s, date},
            {u"number"_s, u"APP-%1"_s.arg(n)},
            {u"party"_s, u"Ravi Stores"_s},
            {u"entries"_s,
             QJsonArray {QJsonObject {{u"ledger"_s, u"Ravi Stores"_s}, {u"amount"_s, 50.0 + n}},
                         QJsonObject {{u"ledger"_s, u"Sales"_s}, {u"amount"_s, -50.0 - n}}}},
            {u"items"_s, QJsonArray {}}};
        return QJsonObject {{u"action"_s, u"create"_s}, {u"voucher"_s, voucher}};
    }

    void seedJobs(const QString &companyId, const QJsonArray &jobs)
    {
        // The seed route can be used only because SetUp turned the service's test routes on.
        runTask(m_api->post(u"/tally/companies/"_s + companyId + u"/outbox/seed"_s,
                            QJsonObject {{u"jobs"_s, jobs}}),
                kWait);
    }

    QList<TallyOutboxRow> unsent(const QString &companyId)
    {
        // The list covers failed jobs and jobs still being sent as well as new ones; a job leaves
        // it once it is reported as sent.
        return runTask(m_repo->outbox(companyId), kWait);
    }

    int appVouchers()
    {
        int count = 0;
        // The SetUp sales are numbered 1 to 5 without a prefix, so they are not counted.
        for (const FakeTallyVoucher &v : tally.liveVouchers(kCompany))
            count += v.number.startsWith(u"APP-"_s) ? 1 : 0;
        return count;
    }

    FakeTally tally;
    QList<QString> m_guids;
    std::unique_ptr<TallyRepository> m_repo;
};

TEST_F(TallyEndToEnd, SyncMirrorsTheCompanyAndStaysIncremental)
{
    const TallyCompany first = sync();
    EXPECT_EQ(first.voucherCount, 5);
    EXPECT_EQ(first.ledgerCount, 5); // the three every company has, and two parties
    EXPECT_EQ(first.stockItemCount, 1);
    EXPECT_TRUE(first.lastSyncAt.has_value());
    ASSERT_TRUE(first.mirrorFirmId.has_value());
    ASSERT_TRUE(first.mirrorReport.has_value());
    EXPECT_EQ(first.mirrorReport->parties, 2);
    EXPECT_EQ(first.mirrorReport->items, 1);
    EXPECT_EQ(tally.requestsFor(u"JQVouchers"_s).size(), 2); // April and May
    // The first window opens at the start of the books, 1 April, and not at the first voucher,
    // which is dated 11 April.
    EXPECT_TRUE(tally.requestsFor(u"JQVouchers"_s).first().body.contains(u"20240401</SVFROMDATE>"_s));

    // Unchanged: nothing but the company list is read from Tally.
    tally.clearRequests();
    const TallyCompany again = sync();
    EXPECT_EQ(again.voucherCount, 5);
    EXPECT_EQ(tally.requests().size(), 1);
    EXPECT_EQ(tally.requests().first().collection, u"JQCompanies"_s);

    // A new voucher: only its month is fetched, and only what changed in it.
    tally.addSale(kCompany, u"2024-07-20"_s, u"6"_s, u"Ravi Stores"_s, 600);
    tally.clearRequests();
    const TallyCompany third = sync();
    EXPECT_EQ(third.voucherCount, 6);
    ASSERT_EQ(tally.requestsFor(u"JQVouchers"_s).size(), 1);
    EXPECT_TRUE(tally.requestsFor(u"JQVouchers"_s)
                    .first()
                    .body.contains(u"20240701</SVFROMDATE><SVTODATE TYPE=\"Date\">20240731</SVTODATE>"_s));
    EXPECT_TRUE(tally.requestsFor(u"JQVouchers"_s).first().body.contains(u"JQChanged"_s));

    // A voucher deleted in Tally is pruned from the mirror.
    tally.removeVoucher(kCompany, m_guids.first());
    // Sale 1 of 11 April is gone, which takes the count from 6 to 5. A deleted voucher cannot show
    // up among the changed ones, so this checks the pruning separately from the fetching.
    const TallyCompany fourth = sync();
    EXPECT_EQ(fourth.voucherCount, 5);
    // Asks the service again, to show that the count was stored and not just returned by the sync.
    EXPECT_EQ(runTask(m_repo->companies(), kWait).value(0).voucherCount, 5);
}

TEST_F(TallyEndToEnd, PushCreatesTheVouchersAndEmptiesTheOutbox)
{
    const TallyCompany company = sync();
    seedJobs(company.id, QJsonArray {saleJob(1), saleJob(2), saleJob(3)});
    EXPECT_EQ(unsent(company.id).size(), 3);
    EXPECT_EQ(push(company.id).sent, 3);
    EXPECT_EQ(appVouchers(), 3);
    EXPECT_TRUE(unsent(company.id).isEmpty());
    // Each voucher carries its job's marker.
    for (const FakeTallyVoucher &v : tally.liveVouchers(kCompany)) {
        if (v.number.startsWith(u"APP-"_s)) {
            // The job had no narration, so the marker is the whole text and the pattern can be
            // anchored at both ends.
            EXPECT_TRUE(v.narration.contains(QRegularExpression(u"^\\[OV[0-9a-z]+\\]$"_s)))
                << v.narration.toStdString();
        }
    }
}

// One connector, and Tally loses every answer after taking the voucher: the jobs stay unreported, the next
// claim hands them out again, and each is found in Tally by its marker instead of being written twice.
TEST_F(TallyEndToEnd, LostAnswersAreFoundByMarkerAndNothingIsWrittenTwice)
{
    const TallyCompany company = sync();
    QJsonArray jobs;
    for (int i = 1; i <= 200; ++i)
        jobs.append(saleJob(i));
    seedJobs(company.id, jobs);

    tally.knobs().dropAfterImport = true;
    // Sent counts the vouchers Tally confirmed. All 200 are in Tally by now, yet none counts,
    // because no answer came back.
    EXPECT_EQ(push(company.id).sent, 0);
    EXPECT_EQ(appVouchers(), 200);
    EXPECT_EQ(tally.requestsFor(u"Import"_s).size(), 200);

    tally.knobs().dropAfterImport = false;
    tally.clearRequests();
    EXPECT_EQ(push(company.id).sent, 200);
    EXPECT_EQ(appVouchers(), 200);
    // Each job costs one marker lookup and no import. The lookup is what turns an unknown outcome
    // into a sent one.
    EXPECT_EQ(tally.requestsFor(u"JQMarker"_s).size(), 200);
    EXPECT_TRUE(tally.requestsFor(u"Import"_s).isEmpty());
    EXPECT_TRUE(unsent(company.id).isEmpty());
    // Reported once each: a third push finds nothing to claim.
    tally.clearRequests();
    EXPECT_EQ(push(company.id).sent, 0);
    EXPECT_EQ(tally.requestsFor(u"Import"_s).size(), 0);
}

TEST_F(TallyEndToEnd, RefusalsAreKeptWithTallysWordsAndABadDateWritesNothing)
{
    const TallyCompany company = sync();
    QJsonObject unknownLedger = saleJob(1);
    // QJsonObject hands out a copy of the nested voucher, so the changed one has to be inserted
    // again below or the job would keep its old party.
    QJsonObject voucher = unknownLedger.value(u"voucher"_s).toObject();
    voucher.insert(u"party"_s, u"Nobody & Sons"_s);
    voucher.insert(u"entries"_s,
                   QJsonArray {QJsonObject {{u"ledger"_s, u"Nobody & Sons"_s}, {u"amount"_s, 10}},
                               QJsonObject {{u"ledger"_s, u"Sales"_s}, {u"amount"_s, -10}}});
    unknownLedger.insert(u"voucher"_s, voucher);
    // 30 February does not exist, so the second job must fail before a request is made, while the
    // first can only be refused by Tally itself.
    seedJobs(company.id, QJsonArray {unknownLedger, saleJob(2, u"2024-02-30"_s)});
    EXPECT_EQ(push(company.id).sent, 0);
    EXPECT_EQ(tally.requestsFor(u"Import"_s).size(), 1); // the bad date never went to Tally
    const QList<TallyOutboxRow> rows = unsent(company.id);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].status, u"failed"_s);
    EXPECT_EQ(rows[0].error, u"Ledger 'Nobody & Sons' does not exist!"_s);
    EXPECT_EQ(rows[1].error, u"The voucher's date is not a valid date."_s);

    // Sent again after the ledger exists in Tally.
    tally.addLedger(kCompany, FakeTallyLedger {u"Nobody & Sons"_s, u"Sundry Debtors"_s, 0, {}, {}});
    // The ledger has to exist before the retry, or Tally would refuse the voucher again for the
    // same reason. Only this row is retried; the one with the bad date stays as it is.
    runTask(m_repo->retryVoucher(company.id, rows[0].id), kWait);
    EXPECT_EQ(push(company.id).sent, 1);
}

TEST_F(TallyEndToEnd, TallyGoingSilentMidPushLeavesTheRestUnreported)
{
    const TallyCompany company = sync();
    seedJobs(company.id, QJsonArray {saleJob(1), saleJob(2), saleJob(3)});
    tally.clearRequests();
    // The company list and the first import are answered; then nothing.
    tally.knobs().silentAfter = tally.answered() + 2;
    // The 500 ms limits end the wait for the second import. Job 1 was confirmed before that, so
    // the result is 1 and not 0.
    EXPECT_EQ(push(company.id, TallyClient::Limits {2000ms, 500ms, 500ms, 1 << 20}).sent, 1);
    const QList<TallyOutboxRow> rows = unsent(company.id);
    ASSERT_EQ(rows.size(), 2);
    // This is job 2, whose outcome is unknown. It must not be marked as failed: silence is not a
    // refusal, and the voucher may have to be looked for in Tally later.
    EXPECT_EQ(rows[0].status, u"sending"_s);
    EXPECT_EQ(rows[0].error, std::nullopt);
}

struct ImportReplyCase
{
    const char *name;
    FakeTally::ImportReply reply;
    const char *error;
    // Can be 1 although the job fails, because Tally may create a voucher and complain about it in
    // the same answer.
    int vouchersInTally;
};

// GoogleTest finds this overload through the struct's namespace, so it must stay in the same one.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ImportReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

class TallyImportReplies : public TallyEndToEnd, public testing::WithParamInterface<ImportReplyCase>
{ };

TEST_P(TallyImportReplies, ArePutInTheOutboxInTallysWords)
{
    const TallyCompany company = sync();
    seedJobs(company.id, QJsonArray {saleJob(1)});
    // Set only after the sync and the seeding, so the altered reply meets nothing but the push.
    tally.knobs().importReply = GetParam().reply;
    EXPECT_EQ(push(company.id).sent, 0);
    const QList<TallyOutboxRow> rows = unsent(company.id);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].status, u"failed"_s);
    EXPECT_EQ(rows[0].error, QString::fromUtf8(GetParam().error));
    EXPECT_EQ(appVouchers(), GetParam().vouchersInTally);
}

// The first case has a line error beside a created voucher, and the line error wins: the job fails
// although the voucher exists. The other two carry no words from Tally, so the client side
// supplies its own text. The names become part of the test names, so they have to be unique and
// made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, TallyImportReplies,
    testing::Values(ImportReplyCase {"CreatedWithLineError", FakeTally::ImportReply::CreatedWithLineError,
                                     "Voucher totals do not match! Dr: 100.00 Cr: 90.00", 1},
                    ImportReplyCase {"CreatedNone", FakeTally::ImportReply::CreatedZero,
                                     "Tally did not take the voucher.", 0},
                    ImportReplyCase {"Errors", FakeTally::ImportReply::Errors, "Tally refused the voucher.",
                                     0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::test
