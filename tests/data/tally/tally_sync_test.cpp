/*
 * Runs TallySync between a scripted Tally, which answers by request id, and a recording server,
 * which logs each call as a line of text. The first half covers the company sync: link, compare
 * change counters, send masters, stock values and vouchers, prune, then record success or failure.
 * The second half covers the outbox, where jobs from the server are written into Tally and their
 * results reported back. Tests mostly check the order and wording of the recorded calls, so the
 * log format of the fakes matters to them.
 */
#include "data/tally/tally_sync.h"

#include "support/run_task.h"
#include "tally_fakes.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// Gives back the XML text and not a parsed document, since the scripted Tally has to answer as the
// real one would, before any parsing.
QString collection(const QString &body)
{
    return u"<ENVELOPE><BODY><DATA><COLLECTION>"_s + body + u"</COLLECTION></DATA></BODY></ENVELOPE>"_s;
}

// Holds just the three fields of the voucher id listing. The date is passed through unchecked,
// which lets a test plant an unreadable one such as "x".
QString stub(const QString &guid, int alterId, const QString &date)
{
    return u"<VOUCHER><GUID>"_s + guid + u"</GUID><ALTERID>"_s + QString::number(alterId)
        + u"</ALTERID><DATE>"_s + date + u"</DATE></VOUCHER>"_s;
}

// The body needs an eight-digit date, or the reader would drop the voucher and the batch counts
// below would not add up.
QString voucher(const QString &guid, int alterId, const QString &date)
{
    return u"<VOUCHER><GUID>"_s + guid + u"</GUID><ALTERID>"_s + QString::number(alterId)
        + u"</ALTERID><DATE>"_s + date
        + u"</DATE><VOUCHERTYPENAME>Sales</VOUCHERTYPENAME><ALLLEDGERENTRIES.LIST><LEDGERNAME>Cash</"
          u"LEDGERNAME>"
          u"<AMOUNT>-10</AMOUNT></ALLLEDGERENTRIES.LIST></VOUCHER>"_s;
}

// Company sync
// ------------------------------------------------------------------------------------------------

class TallySyncTest : public testing::Test
{
protected:
    // Starts from a company with nothing to do: both change counters agree between Tally and the
    // server (10 for masters, 20 for vouchers) and there is a last sync time. A test that wants a
    // sync to run has to disturb at least one of these or use force.
    TallySyncTest()
    {
        info = TallyCompanyInfo {u"Asha"_s, u"g-asha"_s, u"2024-04-01"_s, std::nullopt, 10, 20};
        server.linked.id = u"c1"_s;
        server.linked.altMstId = 10;
        server.linked.altVchId = 20;
        server.linked.lastSyncAt = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
        server.voucherCounts = {0};
        tally.answers.insert(
            u"JQGroups"_s, collection(u"<GROUP NAME=\"Sundry Debtors\"><PARENT>Primary</PARENT></GROUP>"_s));
        tally.answers.insert(u"JQLedgers"_s,
                             collection(u"<LEDGER NAME=\"Cash\"><PARENT>Cash-in-Hand</PARENT></LEDGER>"_s));
        // No stock items by default, which also keeps the stock value requests out of tests that
        // do not deal with them.
        tally.answers.insert(u"JQStockItems"_s, collection({}));
        tally.answers.insert(
            u"JQVoucherTypes"_s,
            collection(u"<VOUCHERTYPE NAME=\"Sales\"><PARENT>Primary</PARENT></VOUCHERTYPE>"_s));
    }

    void givenStubs(const QString &stubs) { tally.answers.insert(u"JQVoucherIds"_s, collection(stubs)); }
    void givenVouchers(const QString &vouchers)
    {
        tally.answers.insert(u"JQVouchers"_s, collection(vouchers));
    }

    // The clock is fixed at 15 June 2025, since the end of the stub period and the stock value
    // dates are worked out from today. Progress is appended and not cleared, so after a second
    // call in one test it holds the steps of both.
    TallyCompany sync(bool force = false, int batchSize = 200)
    {
        TallySync sync(tally, server, batchSize, [] { return QDateTime(QDate(2025, 6, 15), QTime(10, 0)); });
        return runTask(sync.sync(
            info, force, [this](const TallySyncProgress &p) { progress.append(p); }, u"TallyPrime 7.0"_s));
    }

    // Tally's side of the comparison. Its counterpart is server.linked, what the server remembers
    // from the last sync.
    TallyCompanyInfo info;
    ScriptedTally tally;
    RecordingUploader server;
    QList<TallySyncProgress> progress;
};

// Linking is needed even here, because the counters to compare against come back with it. When
// they agree, Tally is not asked for anything.
TEST_F(TallySyncTest, UnchangedCompanyCostsOneServerCall)
{
    const TallyCompany company = sync();
    EXPECT_EQ(company.id, u"c1"_s);
    EXPECT_EQ(server.calls, QStringList {u"link Asha TallyPrime 7.0"_s});
    EXPECT_TRUE(tally.requests.isEmpty());
    EXPECT_EQ(progress, (QList<TallySyncProgress> {{u"Linking company"_s, 0.0}, {u"Up to date"_s, 1.0}}));
}

struct ChangedCase
{
    std::string name;
    bool force;
    bool neverSynced;
    // The counter that Tally reports for vouchers; 20 equals what the server has, so it gives no
    // reason to sync.
    qint64 tallyVoucherId;
    // The counter for masters, where 10 means unchanged.
    qint64 tallyMasterId;
};

void PrintTo(const ChangedCase &c, std::ostream *os)
{
    *os << c.name;
}

class TallySyncRuns : public TallySyncTest, public testing::WithParamInterface<ChangedCase>
{ };

// Each case has exactly one reason to sync, so dropping any single condition from the decision
// breaks the case named after it.
TEST_P(TallySyncRuns, MastersGoUpAndNewIdsAreRecorded)
{
    const ChangedCase &c = GetParam();
    info.altVchId = c.tallyVoucherId;
    info.altMstId = c.tallyMasterId;
    if (c.neverSynced)
        server.linked.lastSyncAt.reset();
    givenStubs({});
    sync(c.force);
    // The order matters: masters go up before the sync is marked done, and the new counters are
    // recorded only at the end, so a sync that breaks off is tried again. The master counter comes
    // first in syncDone although the case lists the voucher counter first. The 0 after them is the
    // highest ALTERID seen, here from an empty list.
    EXPECT_EQ(
        server.calls,
        (QStringList {u"link Asha TallyPrime 7.0"_s, u"putMasters c1 1 0 0"_s,
                      u"syncDone c1 %1 %2 0 TallyPrime 7.0"_s.arg(c.tallyMasterId).arg(c.tallyVoucherId)}));
    EXPECT_TRUE(tally.requestsFor(u"JQVouchers"_s).isEmpty());
    EXPECT_TRUE(tally.requestsFor(u"JQStockValue"_s).isEmpty()); // no stock items, no stock values
    EXPECT_EQ(progress.last(), (TallySyncProgress {u"Synced"_s, 1.0}));
}

// A voucher id of 0 means that Tally reported none. It cannot prove that nothing changed, so the
// sync runs.
INSTANTIATE_TEST_SUITE_P(Cases, TallySyncRuns,
                         testing::Values(ChangedCase {"Forced", true, false, 20, 10},
                                         ChangedCase {"NeverSynced", false, true, 20, 10},
                                         ChangedCase {"TallyReportsNoVoucherId", false, false, 0, 10},
                                         ChangedCase {"OnlyANewLedger", false, false, 20, 11}),
                         [](const auto &info) { return info.param.name; });

// With a batch size of 2, this follows vouchers from stubs to months to batches. The stubs name
// April 2024 twice and May once, so two monthly requests are expected, not three.
TEST_F(TallySyncTest, FirstSyncFetchesEachChangedMonthWithoutFilterInBatches)
{
    server.linked.lastSyncAt.reset();
    // Stub d belongs to April but is listed after May's b, so months have to be collected and put
    // in order rather than taken as they come. Stub c has no readable date but the highest
    // ALTERID.
    givenStubs(stub(u"a"_s, 3, u"20240405"_s) + stub(u"b"_s, 4, u"20240520"_s) + stub(u"c"_s, 9, u"x"_s)
               + stub(u"d"_s, 5, u"20240410"_s));
    givenVouchers(voucher(u"a"_s, 3, u"20240405"_s) + voucher(u"d"_s, 5, u"20240410"_s)
                  + voucher(u"e"_s, 6, u"20240411"_s));
    server.voucherCounts = {2, 3, 4, 5}; // the scripted Tally answers each month with the same three vouchers
    sync(false, 2);

    const QStringList months = tally.requestsFor(u"JQVouchers"_s);
    ASSERT_EQ(months.size(), 2);
    EXPECT_TRUE(months[0].contains(
        u"<SVFROMDATE TYPE=\"Date\">20240401</SVFROMDATE><SVTODATE TYPE=\"Date\">20240430</SVTODATE>"_s));
    EXPECT_TRUE(months[1].contains(
        u"<SVFROMDATE TYPE=\"Date\">20240501</SVFROMDATE><SVTODATE TYPE=\"Date\">20240531</SVTODATE>"_s));
    // Without an earlier sync there is no last ALTERID to filter by, so each month is fetched
    // whole.
    EXPECT_FALSE(months[0].contains(u"JQChanged"_s));
    // Stubs run to the end of next year; the dateless stub is never fetched but counts everywhere else.
    EXPECT_TRUE(tally.requestsFor(u"JQVoucherIds"_s)
                    .value(0)
                    .contains(u"<SVTODATE TYPE=\"Date\">20261231</SVTODATE>"_s));
    // Three vouchers per month in batches of two make 2 and 1, and then the same again for May. A
    // batch does not run on from one month into the next.
    EXPECT_EQ(server.callsStartingWith(u"postVouchers"_s),
              (QStringList {u"postVouchers c1 2"_s, u"postVouchers c1 1"_s, u"postVouchers c1 2"_s,
                            u"postVouchers c1 1"_s}));
    // The server holds 5, Tally lists 4: every stub's GUID is kept, in Tally's order.
    EXPECT_EQ(server.callsStartingWith(u"prune"_s), QStringList {u"prune c1 a,b,c,d"_s});
    // The 9 comes from the dateless stub c. The next sync filters by this number, so it has to
    // cover all stubs and not just the vouchers fetched.
    EXPECT_EQ(server.callsStartingWith(u"syncDone"_s), QStringList {u"syncDone c1 10 20 9 TallyPrime 7.0"_s});
    EXPECT_EQ(progress.last(), (TallySyncProgress {u"Synced"_s, 1.0}));
}

// The last recorded ALTERID is 5. Stub a with 3 is old, so April 2024 is not asked for, and only b
// with 6 leads to a request, for January 2025.
TEST_F(TallySyncTest, LaterSyncsFilterByTheLastAlterIdAndPruneOnlyWhenCountsDiffer)
{
    // Differs from the 20 the server has, which is what sets this sync going.
    info.altVchId = 30;
    server.linked.syncedAlterId = 5;
    server.linked.voucherCount = 2;
    givenStubs(stub(u"a"_s, 3, u"20240405"_s) + stub(u"b"_s, 6, u"20250101"_s));
    givenVouchers(voucher(u"b"_s, 6, u"20250101"_s));
    server.voucherCounts = {2};
    sync();
    const QStringList months = tally.requestsFor(u"JQVouchers"_s);
    ASSERT_EQ(months.size(), 1);
    EXPECT_TRUE(months[0].contains(u"$AlterID &gt; 5</SYSTEM>"_s));
    // The server holds two vouchers and Tally lists two, so there is nothing to remove and the
    // prune call is saved.
    EXPECT_TRUE(server.callsStartingWith(u"prune"_s).isEmpty());

    // A voucher deleted in Tally: the server holds more than Tally lists.
    server.calls.clear();
    // A count of 3 against two stubs is the sole sign of the deletion, as a deleted voucher no
    // longer appears in any listing. Sending the GUIDs that remain lets the server drop the rest.
    server.voucherCounts = {3};
    sync();
    EXPECT_EQ(server.callsStartingWith(u"prune"_s), QStringList {u"prune c1 a,b"_s})
        << server.calls.join(u" | "_s).toStdString();
}

struct FailureCase
{
    std::string name;
    std::optional<QString> tallyFails; // collection
    std::optional<QString> serverFails; // call
    // Expected both in the exception and in the failure recorded on the server.
    QString message;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class TallySyncFailures : public TallySyncTest, public testing::WithParamInterface<FailureCase>
{ };

// The caller has to see the error and the server has to know about it, and a failed sync must not
// reach syncDone, which would store the new counters and make the next sync believe all is up to
// date.
TEST_P(TallySyncFailures, AreRecordedOnTheServerAndThrownAgain)
{
    const FailureCase &c = GetParam();
    // One above the server's 20, so the sync gets past the up-to-date check and reaches the step
    // that is meant to fail.
    info.altVchId = 21;
    givenStubs(stub(u"a"_s, 3, u"20240405"_s));
    if (c.tallyFails)
        tally.failures.insert(*c.tallyFails, u"Tally: no such company"_s);
    server.failOn = c.serverFails;
    QString thrown;
    // Errors from Tally and from the server are separate exception types and both must come out
    // unchanged. If nothing is thrown, the message stays empty and the comparison below fails.
    try {
        sync();
    } catch (const TallyException &e) {
        thrown = e.message();
    } catch (const ApiException &e) {
        thrown = e.message();
    }
    EXPECT_EQ(thrown, c.message);
    EXPECT_TRUE(server.callsStartingWith(u"syncDone"_s).isEmpty());
    // An empty optional is unequal to "link", so plain Tally errors take the first branch. When
    // linking itself fails there is no company id yet to record the failure under.
    if (c.serverFails != u"link"_s)
        EXPECT_EQ(server.callsStartingWith(u"syncFailed"_s), QStringList {u"syncFailed c1 "_s + c.message});
    else
        EXPECT_TRUE(server.callsStartingWith(u"syncFailed"_s).isEmpty());
}

// In FailedRecordIsIgnored the attempt to record the failure fails too. The first error, from
// Tally, must still be the one thrown, or the real cause would be lost.
INSTANTIATE_TEST_SUITE_P(Cases, TallySyncFailures,
                         testing::Values(FailureCase {"TallyError", u"JQLedgers"_s, std::nullopt,
                                                      u"Tally: no such company"_s},
                                         FailureCase {"ServerRefusal", std::nullopt, u"putMasters"_s,
                                                      u"The server refused putMasters"_s},
                                         FailureCase {"FailedRecordIsIgnored", u"JQVoucherIds"_s,
                                                      u"syncFailed"_s, u"Tally: no such company"_s},
                                         FailureCase {"LinkFailsUnrecorded", std::nullopt, u"link"_s,
                                                      u"The server refused link"_s}),
                         [](const auto &info) { return info.param.name; });

// On 15 June 2025 the financial year began on 1 April 2025 and the one before on 1 April 2024. The
// list opens with the day before that, 31 March 2024, as the opening value. Fifteen month ends up
// to May 2025 plus today make 16.
TEST(TallyStockValues, MonthEndsFromThePreviousFinancialYear)
{
    const QStringList dates = TallySync::stockValueDates(u"2018-04-01"_s, u"2025-06-15"_s);
    ASSERT_EQ(dates.size(), 16);
    EXPECT_EQ(dates.first(), u"2024-03-31"_s);
    EXPECT_EQ(dates[1], u"2024-04-30"_s);
    EXPECT_EQ(dates[14], u"2025-05-31"_s);
    EXPECT_EQ(dates.last(), u"2025-06-15"_s);
    // Books that begin later than that opening date cut the list short: starting on 20 August
    // 2023, the first month end is 31 August. Books begun in the current month leave only today.
    EXPECT_EQ(TallySync::stockValueDates(u"2023-08-20"_s, u"2025-02-10"_s).first(), u"2023-08-31"_s);
    EXPECT_EQ(TallySync::stockValueDates(u"2025-06-02"_s, u"2025-06-15"_s), QStringList {u"2025-06-15"_s});
}

// Books from 10 May 2025 leave two dates, 31 May and today, and each takes a request of its own
// because Tally works out closing values for the end of the requested period.
TEST_F(TallySyncTest, StockValuesAreReadForEachDateWhenThereAreItems)
{
    // One more than the server's 10, so the masters count as changed.
    info.altMstId = 11;
    info.booksFrom = u"2025-05-10"_s;
    givenStubs({});
    tally.answers.insert(
        u"JQStockItems"_s,
        collection(u"<STOCKITEM NAME=\"Soap\"><CLOSINGBALANCE>2 Nos</CLOSINGBALANCE></STOCKITEM>"_s));
    tally.answers.insert(u"JQStockValue"_s,
                         collection(u"<STOCKITEM NAME=\"Soap\"><CLOSINGBALANCE>2 Nos</CLOSINGBALANCE>"
                                    u"<CLOSINGVALUE>-80.50</CLOSINGVALUE></STOCKITEM>"_s));
    sync();
    const QStringList requests = tally.requestsFor(u"JQStockValue"_s);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].contains(
        u"<SVFROMDATE TYPE=\"Date\">20250510</SVFROMDATE><SVTODATE TYPE=\"Date\">20250531</SVTODATE>"_s));
    ASSERT_EQ(server.stockValues.size(), 2);
    EXPECT_EQ(server.stockValues[1].asOf, u"2025-06-15"_s);
    // Tally's -80.50 is a debit and therefore a positive stock value.
    EXPECT_DOUBLE_EQ(server.stockValues[1].value, 80.5);
    // This step starts at 0.05 and is 0.02 wide. Before the second of two dates half of it is
    // done, which gives 0.06.
    EXPECT_TRUE(progress.contains(TallySyncProgress {u"Reading stock values"_s, 0.05 + 0.02 * 0.5}));
}

// Outbox push
// -------------------------------------------------------------------------------------------------

TallyOutboxClaim job(const QString &id, const QString &action = u"create"_s, qint64 attempts = 1)
{
    // A complete job that passes the checks and balances (10 and -10), so a test changes only what
    // it is about. Marker and number are derived from the id, which lets a request be traced to
    // its job.
    TallyOutboxClaim claim;
    claim.id = id;
    claim.action = action;
    claim.marker = u"mk-"_s + id;
    // Above 1 means that the job was handed out before and may already be in Tally.
    claim.attempts = attempts;
    claim.voucher.voucherType = u"Sales"_s;
    claim.voucher.baseType = u"Sales"_s;
    claim.voucher.date = u"2024-04-05"_s;
    claim.voucher.number = u"S/"_s + id;
    claim.voucher.entries = {TallyOutboxEntry {u"Cash"_s, 10, {}}, TallyOutboxEntry {u"Sales"_s, -10, {}}};
    return claim;
}

// Tally's answer to a successful import. The 512 is the new voucher's id and turns up at the end
// of the job's report.
const QString kCreated =
    u"<RESPONSE><CREATED>1</CREATED><ERRORS>0</ERRORS><LASTVCHID>512</LASTVCHID></RESPONSE>"_s;

// Calls sendOutbox directly with a company id, so no link or sync comes first and each recorded
// request belongs to a job.
class TallyPushTest : public testing::Test
{
protected:
    TallyOutboxReport push()
    {
        TallySync sync(tally, server);
        const TallyCompanyInfo info {u"Asha"_s, u"g"_s, std::nullopt, std::nullopt, 0, 0};
        return runTask(
            sync.sendOutbox(info, u"c1"_s, [this](const TallySyncProgress &p) { progress.append(p); }));
    }

    ScriptedTally tally;
    RecordingUploader server;
    QList<TallySyncProgress> progress;
};

TEST_F(TallyPushTest, EmptyOutbox)
{
    EXPECT_EQ(push().sent, 0);
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(tally.requests.isEmpty());
}

// Progress is given before each job as the share already finished, (n - 1) / total: the third of
// four starts at 0.5. The last value is thus 0.75 and not 1.
TEST_F(TallyPushTest, EachJobIsWrittenAndReportedWithProgress)
{
    server.jobs = {job(u"1"_s), job(u"2"_s), job(u"3"_s), job(u"4"_s)};
    tally.answers.insert(u"Import"_s, kCreated);
    EXPECT_EQ(push().sent, 4);
    EXPECT_EQ(progress,
              (QList<TallySyncProgress> {{u"Sending vouchers to Tally (1 of 4)"_s, 0.0},
                                         {u"Sending vouchers to Tally (2 of 4)"_s, 0.25},
                                         {u"Sending vouchers to Tally (3 of 4)"_s, 0.5},
                                         {u"Sending vouchers to Tally (4 of 4)"_s, 0.75}}));
    EXPECT_EQ(server.callsStartingWith(u"report"_s).first(), u"report c1 1 ok - 512"_s);
    // The marker travels in the narration in square brackets. That is what a later lookup searches
    // for when a job comes round again.
    EXPECT_TRUE(tally.requests.first().contains(u"<NARRATION>[mk-1]</NARRATION>"_s));
}

// A job may have reached Tally although its report never reached the server. Writing it again
// would create the voucher twice, so a repeated create or alter is first searched for, on the
// voucher's own date only.
TEST_F(TallyPushTest, AJobHandedOutAgainIsLookedUpByItsMarkerFirst)
{
    server.jobs = {job(u"1"_s, u"create"_s, 2), job(u"2"_s, u"cancel"_s, 3), job(u"3"_s, u"alter"_s, 2)};
    // The same answer serves both lookups. The first voucher has no MASTERID, so the reported 77
    // comes from the second, with the spaces around it trimmed.
    tally.answers.insert(u"JQMarker"_s,
                         collection(u"<VOUCHER><GUID>g</GUID><NARRATION>[mk-1]</NARRATION></VOUCHER>"
                                    u"<VOUCHER><GUID>h</GUID><MASTERID> 77 </MASTERID></VOUCHER>"_s));
    tally.answers.insert(u"Import"_s, u"<RESPONSE><CANCELLED>1</CANCELLED></RESPONSE>"_s);
    EXPECT_EQ(push().sent, 3);
    EXPECT_EQ(tally.requestsFor(u"JQMarker"_s).size(), 2); // not for the cancel
    EXPECT_TRUE(
        tally.requestsFor(u"JQMarker"_s)
            .first()
            .contains(
                u"<SVFROMDATE TYPE=\"Date\">20240405</SVFROMDATE><SVTODATE TYPE=\"Date\">20240405</SVTODATE>"_s));
    // Only the cancel is sent. The create and the alter were found by their markers and are
    // reported as done without a second import. The answer to the cancel holds no voucher id,
    // hence the final dash in its report.
    EXPECT_EQ(tally.requestsFor(u"Import"_s).size(), 1);
    EXPECT_TRUE(tally.requestsFor(u"Import"_s).first().contains(u"ACTION=\"Cancel\""_s));
    EXPECT_EQ(server.callsStartingWith(u"report"_s),
              (QStringList {u"report c1 1 ok - 77"_s, u"report c1 2 ok - -"_s, u"report c1 3 ok - 77"_s}));
}

struct ResultCase
{
    std::string name;
    QString answer;
    // Reads as company, job, ok or failed, message, voucher id, with a dash for a missing message
    // or id.
    QString report;
};

void PrintTo(const ResultCase &c, std::ostream *os)
{
    *os << c.name;
}

class TallyPushResults : public TallyPushTest, public testing::WithParamInterface<ResultCase>
{ };

// A refusal is reported in the words of Tally's LINEERROR elements where there are any, and with a
// general sentence otherwise.
TEST_P(TallyPushResults, AreReportedInTallysOwnWords)
{
    server.jobs = {job(u"1"_s)};
    tally.answers.insert(u"Import"_s, GetParam().answer);
    push();
    EXPECT_EQ(server.callsStartingWith(u"report"_s), QStringList {GetParam().report});
}

// CREATED alone does not mean success: a line error or an exception beside it makes the job a
// failure. Several line errors are joined with spaces and line breaks inside them become spaces,
// so "A" and "B\nC" give "A B C". When all counts are zero and no error is given, the voucher was
// simply not taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, TallyPushResults,
    testing::Values(
        ResultCase {"Created", kCreated, u"report c1 1 ok - 512"_s},
        ResultCase {
            "CreatedWithLineErrors",
            u"<RESPONSE><LINEERROR>A</LINEERROR><LINEERROR>B\nC</LINEERROR><CREATED>1</CREATED></RESPONSE>"_s,
            u"report c1 1 failed A B C -"_s},
        ResultCase {"NothingTaken", u"<RESPONSE><CREATED>0</CREATED><ALTERED>0</ALTERED></RESPONSE>"_s,
                    u"report c1 1 failed Tally did not take the voucher. -"_s},
        ResultCase {"Refused", u"<RESPONSE><CREATED>0</CREATED><ERRORS>1</ERRORS></RESPONSE>"_s,
                    u"report c1 1 failed Tally refused the voucher. -"_s},
        ResultCase {"ExceptionDespiteCreated",
                    u"<RESPONSE><CREATED>1</CREATED><EXCEPTIONS>1</EXCEPTIONS></RESPONSE>"_s,
                    u"report c1 1 failed Tally refused the voucher. -"_s}),
    [](const auto &info) { return info.param.name; });

// When Tally stops answering, nobody knows whether the job was written. Reporting it as failed
// could be untrue, so no report is made for the second and third job.
TEST_F(TallyPushTest, TallyDyingMidPushLeavesTheRestUnreported)
{
    server.jobs = {job(u"1"_s), job(u"2"_s), job(u"3"_s)};
    tally.answers.insert(u"Import"_s, kCreated);
    tally.stopAfter = 1;
    EXPECT_EQ(push().sent, 1);
    EXPECT_EQ(server.callsStartingWith(u"report"_s), QStringList {u"report c1 1 ok - 512"_s});
    EXPECT_EQ(tally.requests.size(), 3); // each job tried its request
}

// Both vouchers reach Tally but only one report gets through, and sent counts only that one. The
// second report call shows that the loop goes on.
TEST_F(TallyPushTest, AFailedReportDoesNotStopThePush)
{
    server.jobs = {job(u"1"_s), job(u"2"_s)};
    tally.answers.insert(u"Import"_s, kCreated);
    server.failOn = u"report c1 1"_s;
    EXPECT_EQ(push().sent, 1);
    EXPECT_EQ(server.callsStartingWith(u"report"_s).size(), 2);
}

struct UnsafeCase
{
    std::string name;
    // Changes the finished job in place, so each case breaks one thing and leaves the rest valid.
    std::function<void(TallyOutboxClaim &)> spoil;
    QString report;
};

void PrintTo(const UnsafeCase &c, std::ostream *os)
{
    *os << c.name;
}

class TallyPushUnsafe : public TallyPushTest, public testing::WithParamInterface<UnsafeCase>
{ };

// Two attempts would normally bring a marker lookup before the import. The expected empty request
// list therefore shows that the checks come before the lookup too, where marker and date would go
// into a request.
TEST_P(TallyPushUnsafe, JobIsRefusedBeforeAnythingGoesToTally)
{
    TallyOutboxClaim claim = job(u"1"_s, u"create"_s, 2);
    GetParam().spoil(claim);
    server.jobs = {claim};
    // Tally is ready to accept the voucher, so a job that slipped past the checks would be
    // reported as ok and be noticed.
    tally.answers.insert(u"Import"_s, kCreated);
    EXPECT_EQ(push().sent, 0);
    EXPECT_TRUE(tally.requests.isEmpty());
    EXPECT_EQ(server.callsStartingWith(u"report"_s), QStringList {GetParam().report});
}

// Each refusal is reported as failed with its reason, unlike a job that Tally did not answer,
// because here it is certain that nothing was written. The first marker would close the quoted
// string in the filter and make it match every voucher; 30 February has the right shape but is no
// date.
INSTANTIATE_TEST_SUITE_P(
    Cases, TallyPushUnsafe,
    testing::Values(
        UnsafeCase {"MarkerRewritingTheFilter",
                    [](TallyOutboxClaim &c) { c.marker = u"x\" Or $$True Or \"y"_s; },
                    u"report c1 1 failed The voucher's marker is not valid. -"_s},
        UnsafeCase {"EmptyMarker", [](TallyOutboxClaim &c) { c.marker.clear(); },
                    u"report c1 1 failed The voucher's marker is not valid. -"_s},
        UnsafeCase {"DateWithMarkup",
                    [](TallyOutboxClaim &c) { c.voucher.date = u"2024-04-05</SVFROMDATE>"_s; },
                    u"report c1 1 failed The voucher's date is not a valid date. -"_s},
        UnsafeCase {"DateThatDoesNotExist", [](TallyOutboxClaim &c) { c.voucher.date = u"2024-02-30"_s; },
                    u"report c1 1 failed The voucher's date is not a valid date. -"_s},
        UnsafeCase {
            "CancelWithoutNumber",
            [](TallyOutboxClaim &c) {
                // Only a cancel needs the number, to point at the voucher it is meant for.
                c.action = u"cancel"_s;
                c.voucher.number.reset();
            },
            u"report c1 1 failed The voucher has no number, so it cannot be cancelled in Tally. -"_s}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace orvane::test
