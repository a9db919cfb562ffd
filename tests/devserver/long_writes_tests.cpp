// Writes of many records in one request (a bulk change of items, a company's deletion) run as long work: a
// share at a time, other firms' writes answered in between, whole to the user, and finished or taken back on
// the next start when a stop cuts them short.
#include "devserver_fixture.h"
#include "support/run_task.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

constexpr int kRecords = 300;

// The service with its long work held once the first part it commits after `m_armed` is done, and the parts
// counted; parts of a few rows, so that a small company's work has many.
class LongWritesTest : public HeldLongWorkTestBase
{
protected:
    LongWritesTest()
    {
        m_limits.longWorkPartRows = 40;
        m_limits.longWorkPartDone = [this] {
            if (!m_armed)
                return;
            ++m_parts;
            if (m_held.exchange(true))
                return;
            m_holding = true;
            m_letGo.tryAcquire(1, 20000);
            m_holding = false;
        };
    }

    QNetworkRequest request(const QString &path, const QString &token) const
    {
        QNetworkRequest r(QUrl(u"http://127.0.0.1:%1/api/v1%2"_s.arg(m_port).arg(path)));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return r;
    }

    // Sends the request and waits until its work comes to its hold; fails the test when it ends first.
    std::unique_ptr<QNetworkReply> startHeld(const QByteArray &method, const QString &path,
                                             const QString &token, const QJsonObject &body)
    {
        m_armed = true;
        std::unique_ptr<QNetworkReply> work(m_network.sendCustomRequest(
            request(path, token), method, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        EXPECT_TRUE(waitUntil([&] { return m_held.load() || work->isFinished(); }, 120000));
        EXPECT_FALSE(work->isFinished())
            << "the work ended without coming to its hold: " << work->readAll().toStdString();
        return work;
    }

    // Lets the held work go on and waits for its answer.
    Answer finish(QNetworkReply *work)
    {
        m_letGo.release();
        EXPECT_TRUE(waitUntil([&] { return work->isFinished(); }, 120000));
        return Answer {work->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                       QJsonDocument::fromJson(work->readAll()).object()};
    }

    // Whether another firm's till bill is answered while the work is held.
    bool tillBillAnsweredWhileHeld(const QString &token)
    {
        QNetworkAccessManager other;
        const QJsonObject bill {{u"type"_s, u"sale"_s},
                                {u"isCash"_s, true},
                                {u"paymentMode"_s, u"cash"_s},
                                {u"lines"_s, linesComingTo(100)}};
        std::unique_ptr<QNetworkReply> posted(
            other.post(request(u"/invoices"_s, token), QJsonDocument(bill).toJson(QJsonDocument::Compact)));
        bool answeredWhileHeld = false;
        QObject::connect(posted.get(), &QNetworkReply::finished, posted.get(),
                         [&] { answeredWhileHeld = m_holding.load(); });
        EXPECT_TRUE(waitUntil([&] { return posted->isFinished(); }));
        EXPECT_EQ(posted->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        return answeredWhileHeld;
    }

    // `kRecords` new items of the demo firm, priced 10, and the body of a bulk change of them all to 25.
    QJsonObject bulkChangeOfNewItems(const QString &owner)
    {
        QJsonArray items;
        for (int i = 0; i < kRecords; ++i)
            items.append(QJsonObject {
                {u"name"_s, u"Bulk item %1"_s.arg(i)}, {u"salePrice"_s, 10}, {u"purchasePrice"_s, 8}});
        const Answer imported = call("POST", u"/items/import"_s, owner, QJsonObject {{u"items"_s, items}});
        EXPECT_EQ(imported.status, 200) << qPrintable(imported.errorMessage());
        QJsonArray changes;
        for (const QJsonValue &item : call("GET", u"/items"_s, owner).array()) {
            if (item[u"name"_s].toString().startsWith(u"Bulk item "_s))
                changes.append(QJsonObject {{u"id"_s, item[u"id"_s]},
                                            {u"salePrice"_s, 25},
                                            {u"purchasePrice"_s, 20},
                                            {u"gstRate"_s, 12}});
        }
        EXPECT_EQ(changes.size(), kRecords);
        return QJsonObject {{u"items"_s, changes}};
    }

    // The sale prices of the demo firm's bulk items, counted by price.
    QMap<double, int> bulkPrices(const QString &owner)
    {
        QMap<double, int> prices;
        for (const QJsonValue &item : call("GET", u"/items"_s, owner).array()) {
            if (item[u"name"_s].toString().startsWith(u"Bulk item "_s))
                ++prices[item[u"salePrice"_s].toDouble()];
        }
        return prices;
    }

    // A restored company of `kRecords` parties owned by the demo owner: its id and name.
    std::pair<QString, QString> restoredCompany(const QString &owner)
    {
        const Answer restored = call("POST", u"/firms/restore"_s, owner,
                                     QJsonObject {{u"backup"_s, backupWithParties(kRecords)}});
        EXPECT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
        return {idOf(restored), restored.object().value(u"name"_s).toString()};
    }

    int recordsOf(const QString &firmId)
    {
        return countIn(databasePath(), u"SELECT COUNT(*) FROM records WHERE firm_id = '%1'"_s.arg(firmId));
    }

    std::atomic<bool> m_armed {false};
    std::atomic<int> m_parts {0};
};

const QString kItemNotes = u"SELECT COUNT(*) FROM meta WHERE key LIKE 'item-changes:%'"_s;

enum class Work { BulkChange, Deletion };

struct HeldCase
{
    const char *name;
    Work work;
};

class LongWriteHeldTest : public LongWritesTest, public ::testing::WithParamInterface<HeldCase>
{ };

// A bulk change of many items and a company's deletion each held between two parts: another firm's till bill
// is answered meanwhile, the work is done in parts of a bounded number of rows (so its cost goes with its
// records), and it ends whole.
TEST_P(LongWriteHeldTest, AnotherFirmsTillBillIsAnsweredBetweenItsParts)
{
    const QString owner = ownerToken();
    const QString otherFirm = registerBusiness(u"till@other.local"_s);
    std::unique_ptr<QNetworkReply> work;
    QString firmId;
    if (GetParam().work == Work::BulkChange) {
        const QJsonObject change = bulkChangeOfNewItems(owner);
        work = startHeld("PATCH", u"/items/bulk"_s, owner, change);
    } else {
        QString name;
        std::tie(firmId, name) = restoredCompany(owner);
        ASSERT_GT(recordsOf(firmId), kRecords - 1);
        work = startHeld("DELETE", u"/firms/"_s + firmId, owner, QJsonObject {{u"name"_s, name}});
        // Gone for everyone at once, though its records are not all gone yet.
        for (const QJsonValue &firm : call("GET", u"/firms"_s, owner).array())
            EXPECT_NE(firm[u"id"_s].toString(), firmId);
        EXPECT_TRUE(switchFirm(owner, firmId).isEmpty());
    }
    ASSERT_TRUE(work);
    EXPECT_TRUE(tillBillAnsweredWhileHeld(otherFirm)) << "the bill waited for the work";

    const Answer done = finish(work.get());
    ASSERT_EQ(done.status, 200) << qPrintable(done.errorMessage());
    // Parts of a few dozen rows each, none holding the turn to write for all of them.
    EXPECT_GE(m_parts.load(), 3);
    if (GetParam().work == Work::BulkChange) {
        EXPECT_EQ(done.object().value(u"updated"_s).toInt(), kRecords);
        EXPECT_EQ(bulkPrices(owner), (QMap<double, int> {{25, kRecords}}));
        EXPECT_EQ(countIn(databasePath(), kItemNotes), 0);
    } else {
        EXPECT_EQ(recordsOf(firmId), 0);
        EXPECT_EQ(countIn(databasePath(), kStrayRecords), 0);
        EXPECT_EQ(countIn(databasePath(), u"SELECT COUNT(*) FROM meta WHERE key LIKE 'restoring-firm:%'"_s),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Work, LongWriteHeldTest,
                         ::testing::Values(HeldCase {"BulkChange", Work::BulkChange},
                                           HeldCase {"Deletion", Work::Deletion}),
                         [](const auto &info) { return std::string(info.param.name); });

class LongWriteCutTest : public LongWritesTest, public ::testing::WithParamInterface<HeldCase>
{ };

// The service dies while the work is held between two parts (the database as it then was is started again):
// the start takes a cut bulk change back whole, and finishes a cut deletion.
TEST_P(LongWriteCutTest, AStartAfterACutLeavesTheWorkWholeOrNone)
{
    const QString owner = ownerToken();
    std::unique_ptr<QNetworkReply> work;
    QString firmId;
    if (GetParam().work == Work::BulkChange) {
        const QJsonObject change = bulkChangeOfNewItems(owner);
        work = startHeld("PATCH", u"/items/bulk"_s, owner, change);
    } else {
        QString name;
        std::tie(firmId, name) = restoredCompany(owner);
        work = startHeld("DELETE", u"/firms/"_s + firmId, owner, QJsonObject {{u"name"_s, name}});
    }
    ASSERT_TRUE(work && m_holding);
    // What a kill would leave: the database and its log as the committed parts left them.
    const QString cut = m_dir.filePath(u"cut"_s);
    for (const char *suffix : {"", "-wal"})
        ASSERT_TRUE(QFile::copy(databasePath() + QLatin1String(suffix), cut + QLatin1String(suffix)));
    if (GetParam().work == Work::BulkChange) {
        ASSERT_GT(countIn(cut, kItemNotes), 0) << "no part was committed";
    }
    finish(work.get());
    stopService();
    for (const char *suffix : {"", "-wal", "-shm"}) {
        QFile::remove(databasePath() + QLatin1String(suffix));
        if (QFile::exists(cut + QLatin1String(suffix))) {
            ASSERT_TRUE(QFile::copy(cut + QLatin1String(suffix), databasePath() + QLatin1String(suffix)));
        }
    }
    startService();

    const QString again = ownerToken();
    if (GetParam().work == Work::BulkChange) {
        EXPECT_EQ(bulkPrices(again), (QMap<double, int> {{10, kRecords}}));
        EXPECT_EQ(countIn(databasePath(), kItemNotes), 0);
    } else {
        EXPECT_EQ(recordsOf(firmId), 0);
        EXPECT_EQ(call("GET", u"/firms"_s, again).array().size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Work, LongWriteCutTest,
                         ::testing::Values(HeldCase {"BulkChange", Work::BulkChange},
                                           HeldCase {"Deletion", Work::Deletion}),
                         [](const auto &info) { return std::string(info.param.name); });

// An item deleted while a bulk change of it is held between parts: the change is refused as a whole, and the
// items its committed parts had changed are as they were.
TEST_F(LongWritesTest, ABulkChangeThatFailsMidWayIsTakenBackWhole)
{
    const QString owner = ownerToken();
    const QJsonObject change = bulkChangeOfNewItems(owner);
    const QString last = change[u"items"_s].toArray().last()[u"id"_s].toString();
    const std::unique_ptr<QNetworkReply> work = startHeld("PATCH", u"/items/bulk"_s, owner, change);
    ASSERT_EQ(call("DELETE", u"/items/"_s + last, owner).status, 200);

    const Answer refused = finish(work.get());
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.errorMessage(), u"An item in the list does not exist."_s);
    EXPECT_EQ(bulkPrices(owner), (QMap<double, int> {{10, kRecords - 1}}));
    EXPECT_EQ(countIn(databasePath(), kItemNotes), 0);
}

// A company deleted while its import is held between parts: the deletion waits for the import, so nothing
// the import stores is left under a company that no longer exists.
TEST_F(LongWritesTest, ACompanyIsNotDeletedUnderItsImport)
{
    const QString owner = ownerToken();
    const auto [firmId, name] = restoredCompany(owner);
    const QString inRestored = switchFirm(owner, firmId);
    ASSERT_FALSE(inRestored.isEmpty());
    QJsonArray parties;
    for (int i = 0; i < kRecords; ++i)
        parties.append(QJsonObject {{u"name"_s, u"Imported %1"_s.arg(i)}});
    const std::unique_ptr<QNetworkReply> import =
        startHeld("POST", u"/parties/import"_s, inRestored, QJsonObject {{u"parties"_s, parties}});

    QNetworkAccessManager other;
    std::unique_ptr<QNetworkReply> deletion(other.sendCustomRequest(
        request(u"/firms/"_s + firmId, owner), "DELETE",
        QJsonDocument(QJsonObject {{u"name"_s, name}}).toJson(QJsonDocument::Compact)));
    // Given time to go through, it does not while the import is under way.
    waitUntil([&] { return deletion->isFinished(); }, 1500);
    EXPECT_FALSE(deletion->isFinished()) << "the company was deleted under its import";

    finish(import.get());
    ASSERT_TRUE(waitUntil([&] { return deletion->isFinished(); }, 120000));
    EXPECT_EQ(deletion->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(recordsOf(firmId), 0);
    EXPECT_EQ(countIn(databasePath(), kStrayRecords), 0);
}

// A bulk change sent again with the same key is answered as the first was and changes nothing again.
TEST_F(LongWritesTest, ABulkChangeSentAgainWithItsKeyIsNotAppliedTwice)
{
    const QString owner = ownerToken();
    const QJsonObject change = bulkChangeOfNewItems(owner);
    const QString first = change[u"items"_s].toArray().first()[u"id"_s].toString();
    ASSERT_EQ(call("PATCH", u"/items/bulk"_s, owner, change, "bulk-1").status, 200);
    QJsonObject item = call("GET", u"/items/"_s + first, owner).object();
    item.insert(u"salePrice"_s, 40);
    ASSERT_EQ(call("PATCH", u"/items/"_s + first, owner, item).status, 200);

    const Answer again = call("PATCH", u"/items/bulk"_s, owner, change, "bulk-1");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.object().value(u"updated"_s).toInt(), kRecords);
    EXPECT_EQ(bulkPrices(owner), (QMap<double, int> {{25, kRecords - 1}, {40, 1}}));
}

} // namespace
} // namespace orvane::test
