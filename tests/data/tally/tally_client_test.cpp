/*
 * Drives TallyClient over HTTP against a fake Tally on a local port and checks the parsed values,
 * or the message of the exception, that come back. Each test gets its own fake holding one company
 * and one ledger, sets the fake's knobs to change encoding, status, delay or error, and then waits
 * for the client's task through runTask() or failure(). Under HTTP, connection and timeout
 * failures the reading and sending calls must throw, while isRunning() and version() must turn a
 * failure into false or an empty optional. The company name holds an accent and an ampersand, so
 * both text encoding and XML escaping are put to the test.
 */
#include "data/tally/tally_client.h"

#include "data/tally/tally_readers.h"
#include "data/tally/tally_requests.h"
#include "support/fake_service.h"
#include "support/fake_tally.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvane::test {
namespace {

class TallyClientTest : public testing::Test
{
protected:
    TallyClientTest()
    {
        tally.addCompany(u"Café & Co"_s, u"g-1"_s, u"20240401"_s);
        tally.addLedger(u"Café & Co"_s, FakeTallyLedger {u"Asha"_s, u"Sundry Debtors"_s, 10, {}, {}});
    }

    TallyClient client(TallyClient::Limits limits = {})
    {
        return TallyClient(u"127.0.0.1"_s, tally.port(), limits);
    }

    // The message of the TallyException the task throws; empty when it throws none.
    template<typename T>
    static QString failure(QCoro::Task<T> task)
    {
        // Only TallyException is caught. An exception of another type leaves this function and
        // fails the test, so a wrong error type cannot pass for a matching message.
        try {
            runTask(std::move(task));
        } catch (const TallyException &e) {
            return e.message();
        }
        return {};
    }

    FakeTally tally;
};

TEST_F(TallyClientTest, ListsCompaniesAndItsReleaseAndPostsUtf8Xml)
{
    TallyClient c = client();
    EXPECT_EQ(c.baseAddress(), u"http://127.0.0.1:"_s + QString::number(tally.port()));
    const QList<TallyCompanyInfo> companies = runTask(c.companies());
    ASSERT_EQ(companies.size(), 1);
    EXPECT_EQ(companies[0].name, u"Café & Co"_s);
    // The fake was given 20240401; the client hands dates on in ISO form with dashes.
    EXPECT_EQ(companies[0].booksFrom, u"2024-04-01"_s);
    EXPECT_EQ(runTask(c.version()), u"TallyPrime 7.0"_s);
    EXPECT_TRUE(runTask(c.isRunning()));

    // The request is built from the plain company name, and the body check below expects its
    // ampersand as &amp;, with the é sent as itself.
    const TallyDocument ledgers = runTask(c.exportXml(ledgersRequest(u"Café & Co"_s)));
    EXPECT_EQ(parseLedgers(ledgers, {}).last().name, u"Asha"_s);
    EXPECT_EQ(tally.requests().last().collection, u"JQLedgers"_s);
    EXPECT_TRUE(
        tally.requests().last().body.contains(u"<SVCURRENTCOMPANY>Café &amp; Co</SVCURRENTCOMPANY>"_s));
}

class TallyClientEncodings : public TallyClientTest,
                             public testing::WithParamInterface<std::pair<FakeTally::Encoding, bool>>
{ };

TEST_P(TallyClientEncodings, AnswersReadTheSame)
{
    tally.knobs().encoding = GetParam().first;
    tally.knobs().controlReferences = GetParam().second;
    TallyClient c = client();
    const QList<TallyCompanyInfo> companies = runTask(c.companies());
    ASSERT_EQ(companies.size(), 1);
    EXPECT_EQ(companies[0].name, u"Café & Co"_s);
}

// The second value of each pair sets controlReferences. UTF-16 with a byte order mark runs with it
// both on and off, so a failure there can be pinned on one setting or the other.
INSTANTIATE_TEST_SUITE_P(Cases, TallyClientEncodings,
                         testing::Values(std::pair {FakeTally::Encoding::Utf8, false},
                                         std::pair {FakeTally::Encoding::Utf8Bom, true},
                                         std::pair {FakeTally::Encoding::Utf16Le, true},
                                         std::pair {FakeTally::Encoding::Utf16LeBom, false},
                                         std::pair {FakeTally::Encoding::Utf16LeBom, true}));

TEST_F(TallyClientTest, TallysOwnErrorsAreItsMessages)
{
    TallyClient c = client();
    tally.knobs().error = FakeTally::Error::LineError;
    EXPECT_EQ(failure(c.companies()), u"Tally: Could not set 'SVCurrentCompany' to the company"_s);
    tally.knobs().error = FakeTally::Error::ErrorMsg;
    EXPECT_EQ(failure(c.companies()), u"Tally: Unknown company"_s);
    tally.knobs().error = FakeTally::Error::ResponseRoot;
    EXPECT_EQ(failure(c.companies()), u"Tally: Unknown Request, cannot be processed"_s);
    // An import's answer is text for its own reader, errors and all.
    EXPECT_EQ(runTask(c.send(u"<ENVELOPE/>"_s)),
              u"<RESPONSE>Unknown Request, cannot be processed</RESPONSE>"_s);
}

TEST_F(TallyClientTest, HttpFailures)
{
    TallyClient c = client();
    // The connection works here and only the status is bad, so the messages must be the general
    // read and send ones, not the "not answering" text of a closed port.
    tally.knobs().status = 500;
    EXPECT_TRUE(failure(c.companies()).startsWith(u"Could not read from Tally ("_s));
    EXPECT_TRUE(failure(c.send(u"<ENVELOPE/>"_s)).startsWith(u"Could not send to Tally ("_s));
    EXPECT_FALSE(runTask(c.isRunning()));
    EXPECT_EQ(runTask(c.version()), std::nullopt);
}

TEST_F(TallyClientTest, ClosedPortIsNotAnswering)
{
    TallyClient c = client();
    tally.close();
    // The port is read after close(), so the fake must still report the number the client was
    // built with, or the expected address would not match.
    const QString expected = u"TallyPrime is not answering on http://127.0.0.1:"_s
        + QString::number(tally.port()) + u". Is it open, with its port switched on?"_s;
    EXPECT_EQ(failure(c.companies()), expected);
    EXPECT_EQ(failure(c.send(u"<ENVELOPE/>"_s)), expected);
    EXPECT_FALSE(runTask(c.isRunning()));
    EXPECT_EQ(runTask(c.version()), std::nullopt);
}

TEST_F(TallyClientTest, ConnectingThatNeverCompletesTimesOut)
{
    FakeService service;
    const QUrl stalled = service.stalledBase();
    // The first limit bounds connecting. The second is ten minutes, so an error arriving promptly
    // can only come from the 300 ms connect limit.
    TallyClient c(stalled.host(), stalled.port(), TallyClient::Limits {300ms, 600000ms, 5000ms, 1 << 20});
    EXPECT_TRUE(failure(c.companies()).startsWith(u"TallyPrime is not answering on "_s));
}

TEST_F(TallyClientTest, SlowAnswersTimeOutAndTheProbeWaitsLess)
{
    // Connecting keeps a generous 5000 ms, while the two 300 ms limits fall well short of the 2000
    // ms delay. The failure is therefore one of waiting for an answer, and its text differs from
    // that of a failed connection.
    TallyClient c = client(TallyClient::Limits {5000ms, 300ms, 300ms, 1 << 20});
    tally.knobs().delayMs = 2000;
    EXPECT_EQ(failure(c.companies()), u"Tally took too long to answer. Try again when it is not busy."_s);
    EXPECT_TRUE(failure(c.send(u"<ENVELOPE/>"_s)).startsWith(u"Could not send to Tally ("_s));
    EXPECT_FALSE(runTask(c.isRunning()));
}

TEST_F(TallyClientTest, AnAnswerAboveTheCapIsRefused)
{
    for (int i = 0; i < 50; ++i)
        tally.addLedger(u"Café & Co"_s,
                        FakeTallyLedger {u"Ledger "_s + QString::number(i), u"Sundry Debtors"_s, 1, {}, {}});
    // The times are ample and the last limit, the largest answer accepted, drops to 2000 from the
    // 1 << 20 used above. The fifty extra ledgers push the export past it.
    TallyClient c = client(TallyClient::Limits {5000ms, 5000ms, 5000ms, 2000});
    EXPECT_TRUE(
        failure(c.exportXml(ledgersRequest(u"Café & Co"_s))).startsWith(u"Tally's answer is larger than"_s));
}

TEST_F(TallyClientTest, ProbeWantsRunningOnThePage)
{
    FakeService web;
    // A web server that answers normally is not enough for the probe: the page has to say that
    // Tally is running.
    web.setHandler([](const FakeRequest &) { return FakeAnswer::raw("<html>It works</html>"); });
    TallyClient c(u"127.0.0.1"_s, web.port());
    EXPECT_FALSE(runTask(c.isRunning()));
}

TEST_F(TallyClientTest, AClientGoneMidRequestEndsItsCallersRequest)
{
    tally.knobs().delayMs = 1000;
    auto *c = new TallyClient(u"127.0.0.1"_s, tally.port());
    // A QCoro task starts running when it is called, so the request is already under way before
    // anything waits for it. The 1000 ms delay keeps it unanswered until the client is deleted.
    QCoro::Task<QList<TallyCompanyInfo>> pending = c->companies();
    QCoreApplication::processEvents();
    delete c;
    // The task outlives its client and must still finish, with an exception. If it stayed
    // suspended, the caller would wait for an answer that can no longer come.
    EXPECT_EQ(failure(std::move(pending)), u"Could not read from Tally (cancelled)."_s);
}

// An import that reached Tally but whose answer was lost must not be sent a second time by the HTTP layer.
TEST_F(TallyClientTest, ALostImportAnswerIsAFailureAndIsNotSentAgain)
{
    tally.knobs().dropAfterImport = true;
    TallyClient c = client();
    QString request =
        u"<ENVELOPE><HEADER><TALLYREQUEST>Import Data</TALLYREQUEST></HEADER><BODY><IMPORTDATA>"
        u"<REQUESTDESC><STATICVARIABLES><SVCURRENTCOMPANY>Café &amp; Co</SVCURRENTCOMPANY>"
        u"</STATICVARIABLES></REQUESTDESC><REQUESTDATA><TALLYMESSAGE><VOUCHER VCHTYPE=\"Sales\" "
        u"ACTION=\"Create\"><DATE>20240405</DATE><VOUCHERTYPENAME>Sales</VOUCHERTYPENAME>"
        u"<ALLLEDGERENTRIES.LIST><LEDGERNAME>Asha</LEDGERNAME><AMOUNT>-10</AMOUNT>"
        u"</ALLLEDGERENTRIES.LIST></VOUCHER></TALLYMESSAGE></REQUESTDATA></IMPORTDATA></BODY>"
        u"</ENVELOPE>"_s;
    EXPECT_TRUE(failure(c.send(request)).startsWith(u"Could not send to Tally ("_s));
    // Gives a repeated request the chance to reach the fake before the requests are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(tally.requestsFor(u"Import"_s).size(), 1);
    // The voucher is in Tally although send() reported a failure, so a caller must not take that
    // failure as proof that nothing was written.
    EXPECT_EQ(tally.liveVouchers(u"Café & Co"_s).size(), 1);
}

} // namespace
} // namespace orvane::test
