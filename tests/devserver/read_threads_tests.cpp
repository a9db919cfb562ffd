#include "devserver_fixture.h"
#include "service/local_service.h"
#include "service/route_table.h"
#include "store/collection_defs.h"
#include "support/run_task.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSemaphore>

#include <atomic>
#include <memory>

using namespace orvane::devserver;
using namespace orvane::test;
using namespace Qt::StringLiterals;

namespace {

// --- Which thread answers a GET
// -----------------------------------------------------------------------------------------------

// Every read the service answers, as its path after "/api/v1/". Only these few are not answered by a reader,
// each for its reason: the cheapest look-ups (on the thread that takes the requests), and the listing of kept
// backups, which may keep the schedule's backup.
const char *const kAnsweredElsewhere[] = {"imports/progress", "invoices/next-number", "backups"};

const char *const kGetRoutes[] = {
    "auth/me", "firms", "firm", "users", "parties", "parties/p1", "parties/p1/transactions", "items",
    "items/i1", "items/i1/batches", "invoices", "invoices/d1", "invoices/d1/eway-json", "dashboard",
    "search", "reminders", "reports", "reports/day-book", "backup", "backups/b1", "backups/drive/status",
    "backups/drive/auth-url", "utilities/verify", "utilities/setup", "cash-in-hand", "cheques",
    "tax-statements/gstr9", "tax-statements/codes", "tax-statements/statement", "tally/companies",
    "tally/companies/t1/outbox", "godowns", "godowns/g1/stock", "stock/i1/movements", "payments/linkable",
    "online-payments/links", "google-profile/locations", "platform/tenants", "platform/audit",
    "platform/tenants/f1/users", "locations", "tiles/1/2/3.png", "anything/else"};

TEST(RouteTableTest, EveryGetIsAnsweredByAReaderButTheFewNamed)
{
    const QSet<RouteWork> reads {RouteWork::Reads, RouteWork::ReadsWhole, RouteWork::Reports};
    for (const char *path : kGetRoutes) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(reads.contains(routeTraits(u"GET"_s, QString::fromLatin1(path).split(u'/')).work));
    }
    for (const char *path : kAnsweredElsewhere) {
        SCOPED_TRACE(path);
        const RouteWork work = routeTraits(u"GET"_s, QString::fromLatin1(path).split(u'/')).work;
        EXPECT_FALSE(work == RouteWork::Writes || work == RouteWork::WritesTogether);
    }
}

// The requests a row's method and path stand for, a few of each: "*" as an id, "**" as none or one segment,
// the collections' tokens as each collection's path.
std::vector<std::pair<QString, QStringList>> samplesOf(const RouteRow &row)
{
    QStringList methods = QString::fromLatin1(row.method).split(u' ');
    if (methods == QStringList {u"*"_s})
        methods = {u"GET"_s, u"POST"_s, u"PUT"_s, u"PATCH"_s, u"DELETE"_s};
    else if (methods == QStringList {u"!GET"_s})
        methods = {u"POST"_s, u"PUT"_s, u"PATCH"_s, u"DELETE"_s};
    std::vector<QStringList> paths {{}};
    for (const QString &token : QString::fromLatin1(row.path).split(u'/')) {
        std::vector<QStringList> ways;
        if (token == u"*"_s)
            ways = {{u"s1"_s}};
        else if (token == u"**"_s)
            ways = {{}, {u"s1"_s}};
        else if (token == u"{records}"_s || token == u"{collection}"_s) {
            for (const CollectionDef &def : collectionDefs()) {
                if (token == u"{collection}"_s || !def.path.contains(u'/'))
                    ways.push_back(def.path.split(u'/'));
            }
        } else {
            ways = {{token}};
        }
        std::vector<QStringList> longer;
        for (const QStringList &path : paths) {
            for (const QStringList &way : ways)
                longer.push_back(path + way);
        }
        paths = std::move(longer);
    }
    std::vector<std::pair<QString, QStringList>> samples;
    for (const QString &method : methods) {
        for (const QStringList &path : paths)
            samples.emplace_back(method, path);
    }
    return samples;
}

// A row written below another that takes all its requests would never answer: each row takes some request.
TEST(RouteTableTest, EveryRowTakesSomeRequestNoRowAboveItTakes)
{
    for (const RouteRow &row : routeRows()) {
        SCOPED_TRACE(std::string(row.method) + " " + row.path);
        bool reached = false;
        for (const auto &[method, path] : samplesOf(row))
            reached = reached || &routeOf(method, path) == &row;
        EXPECT_TRUE(reached);
    }
}

QNetworkRequest requestTo(const QString &url, const QString &token)
{
    QNetworkRequest request {QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    return request;
}

int statusOf(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A sale of ₹1,180 (₹180 of tax) to `partyId` on 10 May 2024, ₹500 of it received in cash.
QJsonObject taxedSale(const QString &partyId)
{
    return QJsonObject {
        {u"type"_s, u"sale"_s},
        {u"partyId"_s, partyId},
        {u"invoiceDate"_s, u"2024-05-10"_s},
        {u"received"_s, 500},
        {u"paymentMode"_s, u"cash"_s},
        {u"lines"_s,
         QJsonArray {QJsonObject {{u"name"_s, u"Goods"_s}, {u"quantity"_s, 1}, {u"price"_s, 1000}, {u"gstRate"_s, 18}}}}};
}

// --- Reads beside a write that holds the turn to write
// -----------------------------------------------------------------------------------------------

// The service with the next write that takes the turn to write, or the next read once its read has begun,
// held there until the test lets it go.
class HeldTurnTest : public DevServerTest
{
protected:
    HeldTurnTest()
    {
        m_limits.writeTurnTaken = [this] {
            hold(m_holdNextWrite);
        };
        m_limits.readBegun = [this] {
            hold(m_holdNextRead);
        };
    }

    void hold(std::atomic<bool> &next)
    {
        if (!next.exchange(false))
            return;
        m_holding = true;
        // Bounded, so that work held where the test cannot let it go ends the test rather than hangs.
        m_letGo.tryAcquire(1, 20000);
        m_holding = false;
    }

    void TearDown() override
    {
        m_letGo.release(2);
        DevServerTest::TearDown();
    }

    std::unique_ptr<QNetworkReply> send(QNetworkAccessManager &network, const QByteArray &method,
                                        const QString &path, const QString &token,
                                        const QJsonObject &body = {})
    {
        const QByteArray json = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson();
        return std::unique_ptr<QNetworkReply>(
            network.sendCustomRequest(requestTo(m_service->baseUrl() + path, token), method, json));
    }

    std::atomic<bool> m_holdNextWrite {false};
    std::atomic<bool> m_holdNextRead {false};
    std::atomic<bool> m_holding {false};
    QSemaphore m_letGo;
};

class ReadBesideHeldWriteTest : public HeldTurnTest, public ::testing::WithParamInterface<const char *>
{ };

// A read, however long, never waits for the turn to write: it is answered while a write holds it.
TEST_P(ReadBesideHeldWriteTest, IsAnsweredWhileAWriteHoldsTheTurn)
{
    const QString owner = ownerToken();
    m_holdNextWrite = true;
    QNetworkAccessManager writes;
    const auto held = send(writes, "POST", u"/parties"_s, owner, QJsonObject {{u"name"_s, u"Held"_s}});
    ASSERT_TRUE(waitUntil([&] { return m_holding.load(); }));

    const auto read = send(m_network, "GET", QString::fromLatin1(GetParam()), owner);
    bool answeredWhileHeld = false;
    QObject::connect(read.get(), &QNetworkReply::finished, read.get(),
                     [&] { answeredWhileHeld = m_holding.load(); });
    ASSERT_TRUE(waitUntil([&] { return read->isFinished(); }, 30000));
    EXPECT_EQ(statusOf(*read), 200) << read->readAll().constData();
    EXPECT_TRUE(answeredWhileHeld) << "the read waited for the turn to write";
    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return held->isFinished(); }));
    EXPECT_EQ(statusOf(*held), 201);
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadBesideHeldWriteTest,
                         ::testing::Values("/utilities/verify", "/cash-in-hand", "/cheques",
                                           "/tax-statements/gstr9?year=2024-25", "/utilities/setup", "/auth/me",
                                           "/firm", "/users", "/firms", "/tally/companies", "/godowns",
                                           "/reports/day-book?from=2024-04-01&to=2025-03-31", "/backup"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             QString name = QString::fromLatin1(info.param).section(u'?', 0, 0);
                             name.replace(QRegularExpression(u"[^A-Za-z0-9]"_s), QString());
                             return name.toStdString();
                         });

// --- A read answers one moment
// -----------------------------------------------------------------------------------------------

class ReadOfOneMomentTest : public HeldTurnTest, public ::testing::WithParamInterface<const char *>
{ };

// A read that has begun answers the books as they stood when it began, every figure of it: a sale saved
// meanwhile is in none of them, and in the next read.
TEST_P(ReadOfOneMomentTest, AnswersTheMomentItBegan)
{
    const QString owner = ownerToken();
    const QString party = firstPartyId(owner);
    const QString path = QString::fromLatin1(GetParam()).replace(u"{party}"_s, party);
    const Answer before = call("GET", path, owner);
    ASSERT_EQ(before.status, 200) << qPrintable(before.errorMessage());

    m_holdNextRead = true;
    const auto read = send(m_network, "GET", path, owner);
    ASSERT_TRUE(waitUntil([&] { return m_holding.load(); }));
    // Saved while the read is held: the read holds nothing the write needs.
    QNetworkAccessManager writes;
    const auto sale = send(writes, "POST", u"/invoices"_s, owner, taxedSale(party));
    ASSERT_TRUE(waitUntil([&] { return sale->isFinished(); }));
    ASSERT_EQ(statusOf(*sale), 201) << sale->readAll().constData();
    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return read->isFinished(); }));
    ASSERT_EQ(statusOf(*read), 200);
    const QJsonDocument held = QJsonDocument::fromJson(read->readAll());
    EXPECT_EQ(held.isArray() ? QJsonValue(held.array()) : QJsonValue(held.object()), before.body);

    const Answer after = call("GET", path, owner);
    EXPECT_NE(after.body, before.body) << "the sale moves this read's figures";
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadOfOneMomentTest,
                         ::testing::Values("/dashboard?from=2024-05-01&to=2024-05-31",
                                           "/reports/gstr1-summary?from=2024-05-01&to=2024-05-31",
                                           "/reports/gstr3b-summary?from=2024-05-01&to=2024-05-31",
                                           "/reports/party-statement?partyId={party}&from=2024-04-01&to=2025-03-31",
                                           "/cash-in-hand", "/reminders/payments"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             QString name = QString::fromLatin1(info.param).section(u'?', 0, 0);
                             name.replace(QRegularExpression(u"[^A-Za-z0-9]"_s), QString());
                             return name.toStdString();
                         });

} // namespace

namespace {

// --- The whole backup beside the tills
// -----------------------------------------------------------------------------------------------

// The whole backup held once it has read its first table, with a log that passes its bound after a few bills.
class HeldBackupTest : public HeldLongWorkTestBase
{
protected:
    HeldBackupTest() { m_limits.walBytes = 64 * 1024; }
};

// While a backup is read, and once it is, another firm's bills are answered and stored: the log the read
// keeps in use grows past its bound meanwhile, and is started over only once the read has ended.
TEST_F(HeldBackupTest, AnotherFirmsBillsAreAnsweredWhileTheBackupIsReadAndAfter)
{
    const QString owner = ownerToken();
    const QString till = registerBusiness(u"till@shop.local"_s, u"Tea Stall"_s);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(call("POST", u"/parties"_s, owner, QJsonObject {{u"name"_s, u"Party %1"_s.arg(i)}}).status, 201);
    QNetworkAccessManager reads;
    const std::unique_ptr<QNetworkReply> backup(reads.get(requestTo(m_service->baseUrl() + u"/backup"_s, owner)));
    ASSERT_TRUE(waitUntil([&] { return m_holding.load() || backup->isFinished(); }));
    ASSERT_FALSE(backup->isFinished()) << "the backup ended without coming to its hold";
    const QJsonObject bill {{u"type"_s, u"sale"_s}, {u"isCash"_s, true}, {u"lines"_s, linesComingTo(30)}};
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(call("POST", u"/invoices"_s, till, bill).status, 201);
    }
    EXPECT_TRUE(m_holding.load());
    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return backup->isFinished(); }));
    EXPECT_EQ(statusOf(*backup), 200);
    const QJsonObject tables = QJsonDocument::fromJson(backup->readAll()).object().value(u"tables"_s).toObject();
    EXPECT_EQ(tables.value(u"parties"_s).toArray().size(),
              call("GET", u"/parties"_s, owner).array().size());
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(call("POST", u"/invoices"_s, till, bill).status, 201);
}

} // namespace
