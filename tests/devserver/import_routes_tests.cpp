#include "data/models/item.h"
#include "devserver_fixture.h"
#include "features/import/column_matching.h"
#include "features/import/import_spec.h"
#include "features/import/items_csv.h"
#include "features/import/table_reader.h"
#include "routes/import_progress.h"
#include "store/run_statements.h"
#include "store/store.h"
#include "store/store_tables.h"
#include "support/run_task.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

using ImportRoutesTest = DevServerTest;

// What the import screen sends for a file: its valid rows' records under the definition's key.
QJsonObject bodyFor(const ImportSpec &spec, const QByteArray &bytes, const QString &fileName,
                    int *refused = nullptr)
{
    const CsvTable table = readTable(bytes, fileName);
    QJsonArray records;
    int bad = 0;
    for (const ImportRow &row : spec.read(applyMapping(table, spec, autoMap(table.first(), spec)))) {
        if (row.valid())
            records.append(spec.record(row));
        else
            ++bad;
    }
    if (refused)
        *refused = bad;
    return {{spec.key, records}};
}

TEST_F(ImportRoutesTest, PartiesFromACsvWithOneBadRowAndOneNameTaken)
{
    const QString token = ownerToken();
    ASSERT_EQ(call("POST", u"/parties"_s, token, QJsonObject {{u"name"_s, u"Existing Co"_s}}).status, 201);
    const QByteArray csv = "Customer Name,Mobile,GSTIN,State,Balance,Dr/Cr\n"
                           "Asha Stores,98100 00001,,Delhi,\"1,500\",Dr\n"
                           "Bina Traders,9810000002,27AAPFU0939F1ZV,,800,Cr\n"
                           "Broken Ltd,,NOT-A-GSTIN,,,\n"
                           "Chetan & Sons,,,Tamil Nadu,,\n"
                           "Deepa Mart,,,7,200,\n";
    int refused = 0;
    const QJsonObject body = bodyFor(partyImportSpec(), csv, u"parties.csv"_s, &refused);
    EXPECT_EQ(refused, 1);
    const Answer answer = call("POST", u"/parties/import"_s, token, body);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.object().value(u"created"_s).toInt(), 4);
    EXPECT_TRUE(answer.object().value(u"errors"_s).toArray().isEmpty());

    const Answer again = call("POST", u"/parties/import"_s, token,
                              QJsonObject {{u"parties"_s,
                                            QJsonArray {QJsonObject {{u"name"_s, u"existing co"_s}},
                                                        QJsonObject {{u"name"_s, u"New One"_s}},
                                                        QJsonObject {{u"name"_s, u"New One"_s}}}}});
    EXPECT_EQ(again.object().value(u"created"_s).toInt(), 1);
    const QJsonArray errors = again.object().value(u"errors"_s).toArray();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].toObject().value(u"row"_s).toInt(), 1);
    EXPECT_EQ(errors[1].toObject().value(u"row"_s).toInt(), 3);
    EXPECT_EQ(errors[1].toObject().value(u"name"_s).toString(), u"New One"_s);

    const QJsonArray parties = call("GET", u"/parties"_s, token).array();
    QJsonObject asha;
    for (const QJsonValue &p : parties) {
        if (p.toObject().value(u"name"_s) == u"Asha Stores"_s)
            asha = p.toObject();
    }
    EXPECT_EQ(asha.value(u"stateCode"_s).toString(), u"07"_s);
    EXPECT_EQ(asha.value(u"openingBalance"_s).toDouble(), 1500);
    EXPECT_EQ(asha.value(u"phone"_s).toString(), u"98100 00001"_s);
}

TEST_F(ImportRoutesTest, ItemsSampleAsAWorkbookThenExportedAndReadBackUnchanged)
{
    const QString token = ownerToken();
    // The demo firm already sells "Home Delivery": the sample's names get a mark of their own.
    CsvTable sample = parseCsv(itemImportSpec().sampleCsv());
    sample[1][0] += u" (imported)"_s;
    sample[2][0] += u" (imported)"_s;
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(u"items.xlsx"_s).toUtf8();
    lxw_workbook *workbook = workbook_new(path.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    for (int r = 0; r < sample.size(); ++r) {
        for (int c = 0; c < sample[r].size(); ++c) {
            bool number = false;
            const double value = sample[r][c].toDouble(&number);
            if (number && r > 0)
                worksheet_write_number(sheet, r, c, value, nullptr);
            else if (!sample[r][c].isEmpty())
                worksheet_write_string(sheet, r, c, sample[r][c].toUtf8().constData(), nullptr);
        }
    }
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject body = bodyFor(itemImportSpec(), file.readAll(), u"items.xlsx"_s);
    ASSERT_EQ(body.value(u"items"_s).toArray().size(), 2);
    const Answer imported = call("POST", u"/items/import"_s, token, body);
    ASSERT_EQ(imported.status, 200);
    EXPECT_EQ(imported.object().value(u"created"_s).toInt(), 2)
        << QJsonDocument(imported.object()).toJson().toStdString();

    QList<Item> items;
    for (const QJsonValue &value : call("GET", u"/items?type=all"_s, token).array()) {
        const Item item = Item::fromJson(value.toObject());
        if (item.name.endsWith(u" (imported)"_s))
            items.append(item);
    }
    ASSERT_EQ(items.size(), 2);
    const CsvTable exported = parseCsv(itemsCsv(items));
    const ColumnMapping mapping = autoMap(exported.first(), itemImportSpec());
    for (int i = 0; i < mapping.size(); ++i)
        EXPECT_EQ(mapping[i].second, i);
    QJsonObject sent;
    for (const QJsonValue &v : body.value(u"items"_s).toArray())
        sent.insert(v.toObject().value(u"name"_s).toString(), v);
    for (const ImportRow &row : itemImportSpec().read(applyMapping(exported, itemImportSpec(), mapping)))
        EXPECT_EQ(QJsonDocument(itemImportSpec().record(row)).toJson().toStdString(),
                  QJsonDocument(sent.value(row.name()).toObject()).toJson().toStdString());
}

TEST_F(ImportRoutesTest, AnExportedItemSoldBeyondItsStockIsRefusedOnItsLineAndTheRestImport)
{
    const QString token = ownerToken();
    const auto make = [&](const QString &name, double opening) {
        const Answer made = call("POST", u"/items"_s, token,
                                 QJsonObject {{u"name"_s, name},
                                              {u"type"_s, u"product"_s},
                                              {u"salePrice"_s, 500},
                                              {u"purchasePrice"_s, 400},
                                              {u"openingQty"_s, opening},
                                              {u"minStock"_s, 1}});
        EXPECT_EQ(made.status, 201) << qPrintable(made.errorMessage());
        return idOf(made);
    };
    const QString oversold = make(u"Steel Bottle"_s, 2);
    const QString held = make(u"Glass Jar"_s, 5);
    ASSERT_EQ(call("POST", u"/items/"_s + oversold + u"/adjust"_s, token,
                   QJsonObject {{u"type"_s, u"reduce"_s}, {u"quantity"_s, 8}})
                  .status,
              201);
    const Item sold = Item::fromJson(call("GET", u"/items/"_s + oversold, token).object());
    const Item kept = Item::fromJson(call("GET", u"/items/"_s + held, token).object());
    ASSERT_EQ(sold.stockQty, -6);

    // The export's file, as the import screen reads it: an opening stock below nothing is no number the
    // import takes, so the oversold item's line is refused, naming the figure, and the other goes in whole.
    const QByteArray csv = itemsCsv({sold, kept}).toUtf8();
    const CsvTable table = readTable(csv, u"items.csv"_s);
    const auto rows = itemImportSpec().read(
        applyMapping(table, itemImportSpec(), autoMap(table.first(), itemImportSpec())));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows.at(0).valid());
    EXPECT_EQ(rows.at(0).error.value_or(QString()), u"Opening Stock \"-6\" is not a valid number"_s);
    EXPECT_TRUE(rows.at(1).valid());

    int refused = 0;
    const QJsonObject body = bodyFor(itemImportSpec(), csv, u"items.csv"_s, &refused);
    EXPECT_EQ(refused, 1);
    const QString other = registerBusiness(u"second@example.com"_s);
    const Answer imported = call("POST", u"/items/import"_s, other, body);
    ASSERT_EQ(imported.status, 200);
    EXPECT_EQ(imported.object().value(u"created"_s).toInt(), 1)
        << QJsonDocument(imported.object()).toJson().toStdString();
    const QJsonArray items = call("GET", u"/items?type=all"_s, other).array();
    ASSERT_EQ(items.size(), 1);
    const Item copy = Item::fromJson(items.first().toObject());
    EXPECT_EQ(copy.name, kept.name);
    EXPECT_EQ(copy.stockQty, 5);
}

// --- Long imports beside other work
// -----------------------------------------------------------------------------------

// Imports held once their first part is committed, with other firms' work beside them.
class HeldImportTest : public HeldLongWorkTestBase
{
protected:
    // Posts an import of `count` parties named "<prefix> <n>" and waits until it comes to its hold.
    std::unique_ptr<QNetworkReply> startHeldImport(const QString &token, const QString &prefix, int count)
    {
        std::unique_ptr<QNetworkReply> reply = postImport(m_network, token, prefix, count);
        EXPECT_TRUE(waitUntil([&] { return m_held.load() || reply->isFinished(); }, 120000));
        EXPECT_FALSE(reply->isFinished()) << "the import ended without coming to its hold";
        return reply;
    }

    std::unique_ptr<QNetworkReply> postImport(QNetworkAccessManager &network, const QString &token,
                                              const QString &prefix, int count)
    {
        QJsonArray parties;
        for (int i = 0; i < count; ++i)
            parties.append(QJsonObject {{u"name"_s, u"%1 %2"_s.arg(prefix).arg(i)}});
        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/api/v1/parties/import"_s.arg(m_port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return std::unique_ptr<QNetworkReply>(network.post(
            request, QJsonDocument(QJsonObject {{u"parties"_s, parties}}).toJson(QJsonDocument::Compact)));
    }

    // The id of the firm's party of that name; empty when it has none.
    QString partyNamed(const QString &token, const QString &name)
    {
        for (const QJsonValue &party : call("GET", u"/parties"_s, token).array()) {
            if (party.toObject().value(u"name"_s).toString() == name)
                return party.toObject().value(u"id"_s).toString();
        }
        return {};
    }
};

// Each firm sees how far its own import under way has come.
TEST_F(HeldImportTest, AnImportSaysHowFarItHasCome)
{
    const QString owner = ownerToken();
    const QString other = registerBusiness(u"second@shop.example"_s);
    const std::unique_ptr<QNetworkReply> big = startHeldImport(owner, u"Imported"_s, 3000);

    const Answer progress = call("GET", u"/imports/progress"_s, owner);
    ASSERT_EQ(progress.status, 200);
    EXPECT_TRUE(progress.object().value(u"running"_s).toBool());
    EXPECT_EQ(progress.object().value(u"total"_s).toInt(), 3000);
    EXPECT_GT(progress.object().value(u"done"_s).toInt(), 0);
    EXPECT_LT(progress.object().value(u"done"_s).toInt(), 3000);
    EXPECT_FALSE(call("GET", u"/imports/progress"_s, other).object().value(u"running"_s).toBool());

    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return big->isFinished(); }, 120000));
    EXPECT_FALSE(call("GET", u"/imports/progress"_s, owner).object().value(u"running"_s).toBool());
}

// Another firm's small import is done while a big one is held between its parts.
TEST_F(HeldImportTest, AnotherFirmsImportIsNotHeldBehindALongOne)
{
    const QString owner = ownerToken();
    const QString other = registerBusiness(u"second@shop.example"_s);
    const std::unique_ptr<QNetworkReply> big = startHeldImport(owner, u"Imported"_s, 3000);

    QNetworkAccessManager network;
    const std::unique_ptr<QNetworkReply> small = postImport(network, other, u"Small"_s, 5);
    bool answeredWhileHeld = false;
    QObject::connect(small.get(), &QNetworkReply::finished, small.get(),
                     [&] { answeredWhileHeld = m_holding.load(); });
    ASSERT_TRUE(waitUntil([&] { return small->isFinished(); }, 120000));
    EXPECT_TRUE(answeredWhileHeld) << "the other firm's import waited for the held one";
    EXPECT_EQ(QJsonDocument::fromJson(small->readAll()).object().value(u"created"_s).toInt(), 5);

    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return big->isFinished(); }, 120000));
    EXPECT_EQ(QJsonDocument::fromJson(big->readAll()).object().value(u"created"_s).toInt(), 3000);
}

// An import taken back (its sender gave up) leaves the records others made use of meanwhile: one renamed
// since, and one a sale names, so that the sale still names its party.
TEST_F(HeldImportTest, TakingAnImportBackKeepsTheRecordsOthersUsedMeanwhile)
{
    const QString owner = ownerToken();
    const int partiesBefore = call("GET", u"/parties"_s, owner).array().size();
    const std::unique_ptr<QNetworkReply> import = startHeldImport(owner, u"Imported"_s, 3000);
    const QString renamed = partyNamed(owner, u"Imported 0"_s);
    const QString named = partyNamed(owner, u"Imported 1"_s);
    ASSERT_FALSE(renamed.isEmpty() || named.isEmpty()) << "the first part is not usable yet";
    ASSERT_EQ(
        call("PATCH", u"/parties/"_s + renamed, owner, QJsonObject {{u"name"_s, u"Renamed Co"_s}}).status,
        200);
    const Answer sale =
        call("POST", u"/invoices"_s, owner,
             QJsonObject {{u"type"_s, u"sale"_s}, {u"partyId"_s, named}, {u"lines"_s, linesComingTo(500)}});
    ASSERT_EQ(sale.status, 201) << qPrintable(sale.errorMessage());

    import->abort();
    ASSERT_TRUE(waitUntil([&] { return m_callerGone.load(); }));
    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return partyNamed(owner, u"Imported 2"_s).isEmpty(); }, 120000))
        << "the import was not taken back";
    ASSERT_TRUE(waitUntil([&] { return m_failed.load(); }));
    // The failed answer names what was kept.
    QSet<QString> keptIds;
    for (const QJsonValue &record : m_failedAnswer.value(u"kept"_s).toArray()) {
        EXPECT_EQ(record[u"collection"_s].toString(), u"parties"_s);
        keptIds.insert(record[u"id"_s].toString());
    }
    EXPECT_EQ(keptIds, (QSet<QString> {renamed, named}));

    EXPECT_EQ(call("GET", u"/parties/"_s + renamed, owner).object().value(u"name"_s).toString(),
              u"Renamed Co"_s);
    EXPECT_EQ(call("GET", u"/parties/"_s + named, owner).object().value(u"name"_s).toString(),
              u"Imported 1"_s);
    EXPECT_EQ(call("GET", u"/parties"_s, owner).array().size(), partiesBefore + 2);
    // The sale can still be saved again.
    const Answer saved =
        call("PUT", u"/invoices/"_s + idOf(sale), owner,
             QJsonObject {{u"type"_s, u"sale"_s}, {u"partyId"_s, named}, {u"lines"_s, linesComingTo(600)}});
    EXPECT_EQ(saved.status, 200) << qPrintable(saved.errorMessage());
}

// Imports taken back (their sender gave up) in parts of few rows, held at the first part taken back.
class TakeBackTest : public HeldImportTest
{
protected:
    TakeBackTest()
    {
        m_limits.longWorkPartRows = 100;
        m_limits.importProgress = m_progress;
        // The import is held once it has stored `m_holdAt` records, and its taking back at its first part.
        m_limits.longWorkPartDone = [this] {
            std::atomic<bool> &held = m_takingBack.load() ? m_backHeld : m_held;
            if (!m_takingBack.load()
                && !m_progress->of(m_firmId).value_or(devserver::ImportProgress::Figures {}).done)
                return;
            if (!m_takingBack.load() && m_progress->of(m_firmId)->done < m_holdAt)
                return;
            if (held.exchange(true))
                return;
            std::atomic<bool> &holding = m_takingBack.load() ? m_backHolding : m_holding;
            holding = true;
            m_letGo.tryAcquire(1, 20000);
            holding = false;
        };
    }

    // Sends an import of `count` items of one new category and waits until it is held; none when it ended
    // before coming to its hold.
    std::unique_ptr<QNetworkReply> importHeld(const QString &owner, int count, const QString &category)
    {
        QJsonArray items;
        for (int i = 0; i < count; ++i)
            items.append(QJsonObject {{u"name"_s, u"Imported %1"_s.arg(i)}, {u"categoryName"_s, category}});
        QNetworkRequest post(QUrl(u"http://127.0.0.1:%1/api/v1/items/import"_s.arg(m_port)));
        post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        post.setRawHeader("Authorization", "Bearer " + owner.toLatin1());
        std::unique_ptr<QNetworkReply> import(m_network.post(
            post, QJsonDocument(QJsonObject {{u"items"_s, items}}).toJson(QJsonDocument::Compact)));
        const bool held = waitUntil([&] { return m_holding.load() || import->isFinished(); }, 120000);
        if (!held || import->isFinished())
            return {};
        return import;
    }

    // Sells one of the imported item `item` named `name`, so that the taking back must keep it; then lets the
    // import go and holds its taking back after its first part.
    void sellOneThenHoldTheTakingBack(const QString &owner, const QString &item, const QString &name,
                                      QNetworkReply &import)
    {
        const Answer sale =
            call("POST", u"/invoices"_s, owner,
                 QJsonObject {
                     {u"type"_s, u"sale"_s},
                     {u"isCash"_s, true},
                     {u"paymentMode"_s, u"cash"_s},
                     {u"lines"_s,
                      QJsonArray {QJsonObject {
                          {u"itemId"_s, item}, {u"name"_s, name}, {u"quantity"_s, 1}, {u"price"_s, 40}}}}});
        ASSERT_EQ(sale.status, 201) << qPrintable(sale.errorMessage());
        import.abort();
        ASSERT_TRUE(waitUntil([&] { return m_callerGone.load(); }));
        m_takingBack = true;
        m_letGo.release();
        ASSERT_TRUE(waitUntil([&] { return m_backHolding.load() || m_failed.load(); }, 120000));
        ASSERT_TRUE(m_backHolding.load()) << "the import was taken back in one go";
    }

    std::shared_ptr<devserver::ImportProgress> m_progress = std::make_shared<devserver::ImportProgress>();
    QString m_firmId;
    qint64 m_holdAt = 1000;
    std::atomic<bool> m_takingBack {false};
    std::atomic<bool> m_backHeld {false};
    std::atomic<bool> m_backHolding {false};
};

// Taking back a cut import gives the turn to write up between its parts, so that another firm's till bill is
// answered meanwhile; what stays is what others use, with what that names from the import: a sale names an
// item imported late, and the item names the category the import made at its start, which a part taken
// away long before the item's was told apart from the other items' category use.
TEST_F(TakeBackTest, ATillBillIsAnsweredBetweenThePartsOfTakingAnImportBack)
{
    const QString owner = ownerToken();
    m_firmId = tokenPayload(owner).value(u"firmId"_s).toString();
    const QString other = registerBusiness(u"second@shop.example"_s);
    const int itemsBefore = call("GET", u"/items?type=all"_s, owner).array().size();
    const std::unique_ptr<QNetworkReply> import = importHeld(owner, 1400, u"Pulses 2"_s);
    ASSERT_TRUE(import);

    QString used;
    for (const QJsonValue &item : call("GET", u"/items?type=all"_s, owner).array()) {
        if (item[u"name"_s].toString() == u"Imported 900"_s)
            used = item[u"id"_s].toString();
    }
    ASSERT_FALSE(used.isEmpty()) << "the item is not stored yet";
    const QString category =
        call("GET", u"/items/"_s + used, owner).object().value(u"categoryId"_s).toString();
    ASSERT_FALSE(category.isEmpty());
    ASSERT_NO_FATAL_FAILURE(sellOneThenHoldTheTakingBack(owner, used, u"Imported 900"_s, *import));
    const int itemsLeft = call("GET", u"/items?type=all"_s, owner).array().size();
    EXPECT_GT(itemsLeft, itemsBefore + 1) << "nothing was left to take away after the first part";
    const Answer bill = call("POST", u"/invoices"_s, other,
                             QJsonObject {{u"type"_s, u"sale"_s},
                                          {u"isCash"_s, true},
                                          {u"paymentMode"_s, u"cash"_s},
                                          {u"lines"_s, linesComingTo(100)}});
    EXPECT_EQ(bill.status, 201) << qPrintable(bill.errorMessage());
    EXPECT_TRUE(m_backHolding.load()) << "the bill waited for the taking back";

    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return m_failed.load(); }, 120000));
    QSet<QString> kept;
    for (const QJsonValue &record : m_failedAnswer.value(u"kept"_s).toArray())
        kept.insert(record[u"collection"_s].toString() + u'/' + record[u"id"_s].toString());
    EXPECT_EQ(kept, (QSet<QString> {u"items/"_s + used, u"categories/"_s + category}));
    EXPECT_EQ(call("GET", u"/items?type=all"_s, owner).array().size(), itemsBefore + 1);
    EXPECT_EQ(call("GET", u"/items/"_s + used, owner).object().value(u"categoryId"_s).toString(), category);
}

// The steps of a statement's plan on `db`, in order (its values are not needed: the plan does not weigh
// them).
QStringList stepsOfPlan(sqlite3 *db, const QString &sql)
{
    QStringList steps;
    sqlite3_stmt *plan = nullptr;
    const QByteArray text = (u"EXPLAIN QUERY PLAN "_s + sql).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &plan, nullptr) != SQLITE_OK)
        return QStringList {QString::fromUtf8(sqlite3_errmsg(db))};
    while (sqlite3_step(plan) == SQLITE_ROW)
        steps.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3))));
    sqlite3_finalize(plan);
    return steps;
}

// Taking an import back reads the one list of links as a delete does: the category the import made, named
// meanwhile only by an item of the owner's (a link a delete clears), goes, and the item's link with it.
TEST_F(TakeBackTest, ACategoryTheImportMadeGoesAndTheLinksThatADeleteClearsAreCleared)
{
    const QString owner = ownerToken();
    m_firmId = tokenPayload(owner).value(u"firmId"_s).toString();
    m_holdAt = 300;
    const std::unique_ptr<QNetworkReply> import = importHeld(owner, 600, u"Spices 9"_s);
    ASSERT_TRUE(import);

    QString category;
    for (const QJsonValue &item : call("GET", u"/items?type=all"_s, owner).array()) {
        if (item[u"name"_s].toString() == u"Imported 0"_s)
            category = item[u"categoryId"_s].toString();
    }
    ASSERT_FALSE(category.isEmpty()) << "the import's category is not stored yet";
    const Answer mine = call("POST", u"/items"_s, owner,
                             QJsonObject {{u"name"_s, u"Own Pepper"_s}, {u"categoryId"_s, category}});
    ASSERT_EQ(mine.status, 201) << qPrintable(mine.errorMessage());
    ASSERT_EQ(call("GET", u"/items/"_s + idOf(mine), owner).object().value(u"categoryId"_s).toString(),
              category);

    import->abort();
    ASSERT_TRUE(waitUntil([&] { return m_callerGone.load(); }));
    m_takingBack = true;
    m_letGo.release();
    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return m_failed.load(); }, 120000));
    EXPECT_TRUE(m_failedAnswer.value(u"kept"_s).toArray().isEmpty())
        << QJsonDocument(m_failedAnswer).toJson().toStdString();
    EXPECT_EQ(call("GET", u"/categories/"_s + category, owner).status, 404);
    const QJsonObject kept = call("GET", u"/items/"_s + idOf(mine), owner).object();
    EXPECT_EQ(kept.value(u"name"_s).toString(), u"Own Pepper"_s);
    EXPECT_FALSE(kept.contains(u"categoryId"_s)) << "the item names a category that is gone";
}

// A stop cuts the taking back short after its first part kept the last item the import stored (a sale names
// it); the next start goes on from there and still keeps what that item names of the import: its category,
// which the import made at its start, stays and the item still names it.
TEST_F(TakeBackTest, TakingBackCutByAStopGoesOnKeepingWhatItsFirstPartKept)
{
    const QString owner = ownerToken();
    m_firmId = tokenPayload(owner).value(u"firmId"_s).toString();
    const std::unique_ptr<QNetworkReply> import = importHeld(owner, 1400, u"Pulses 7"_s);
    ASSERT_TRUE(import);

    // The item stored last, so that the first part taken back is the one that keeps it.
    QString used;
    int last = -1;
    for (const QJsonValue &item : call("GET", u"/items?type=all"_s, owner).array()) {
        const QString name = item[u"name"_s].toString();
        if (!name.startsWith(u"Imported "_s))
            continue;
        const int n = name.mid(9).toInt();
        if (n > last) {
            last = n;
            used = item[u"id"_s].toString();
        }
    }
    ASSERT_GT(last, 600) << "too little is stored for the taking back to take parts";
    const QString category =
        call("GET", u"/items/"_s + used, owner).object().value(u"categoryId"_s).toString();
    ASSERT_FALSE(category.isEmpty());
    ASSERT_NO_FATAL_FAILURE(sellOneThenHoldTheTakingBack(owner, used, u"Imported %1"_s.arg(last), *import));

    // The database as a stop at this moment leaves it.
    const QString cutShort = m_dir.filePath(u"cut-short.sqlite"_s);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"cut-copy"_s);
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(u"VACUUM INTO '"_s + cutShort + u'\''));
    }
    QSqlDatabase::removeDatabase(u"cut-copy"_s);
    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return m_failed.load(); }, 120000));
    stopService();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(databasePath() + QLatin1String(suffix));
    ASSERT_TRUE(QFile::rename(cutShort, databasePath()));
    const QString workLeft = u"SELECT COUNT(*) FROM work_rows"_s;
    ASSERT_GT(countIn(databasePath(), workLeft), 0) << "the stop left no taking back to go on with";

    startService();
    ASSERT_TRUE(waitUntil([&] { return countIn(databasePath(), workLeft) == 0; }, 120000))
        << "the cut taking back was not finished after the start";
    const QString again = ownerToken();
    int importedLeft = 0;
    for (const QJsonValue &item : call("GET", u"/items?type=all"_s, again).array())
        importedLeft += item[u"name"_s].toString().startsWith(u"Imported "_s) ? 1 : 0;
    EXPECT_EQ(importedLeft, 1);
    EXPECT_EQ(call("GET", u"/categories/"_s + category, again).status, 200);
    EXPECT_EQ(call("GET", u"/items/"_s + used, again).object().value(u"categoryId"_s).toString(), category);
}

// An import wider than the service's body limit for other requests is taken whole.
TEST_F(ImportRoutesTest, AnImportBodyLargerThanOtherRequestsMayBeIsTaken)
{
    const QString token = ownerToken();
    const QByteArray padding(m_limits.maxBodyBytes + 1024 * 1024, ' ');
    const QByteArray body =
        "{\"parties\": [{\"name\": \"Wide One\"}," + padding + "{\"name\": \"Wide Two\"}]}";
    const Answer answer = callRaw("POST", u"/parties/import"_s, token, body);
    ASSERT_EQ(answer.status, 200) << qPrintable(answer.errorMessage());
    EXPECT_EQ(answer.object().value(u"created"_s).toInt(), 2);
    // Other requests keep their limit.
    EXPECT_EQ(callRaw("POST", u"/parties"_s, token, "{\"name\": \"Wide\"" + padding + "}").status, 413);
}

// Taking an import back, or what a stop cut short, goes a share at a time over the run of records the work
// stored, and each statement over the run reads it by its numbers. Read through the company's index instead,
// a share of an import cut at ~63,000 in a company of 100,000 invoices read all the company's 400,000 names
// for the run's records, and the taking back, holding its part open, did not end in over ten minutes.
TEST(RunStatementsTest, EachReadsTheRunByItsNumbersNotTheWholeCompany)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"runs.sqlite"_s);
    {
        devserver::Store store(path); // lays the tables and their indexes out
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto close = qScopeGuard([db] { sqlite3_close(db); });
    const auto planOf = [db](const QString &sql) {
        return stepsOfPlan(db, sql);
    };
    const QString run = u"USING INTEGER PRIMARY KEY (rowid>? AND rowid<?)"_s;
    struct Case
    {
        const char *what;
        QString sql;
        QString first; // the plan's first step
        QString then; // a step after it, when it matters
    };
    const std::vector<Case> cases {
        {"the run's records", devserver::runs::recordsOfRun(), u"SEARCH records "_s + run, {}},
        {"what names them from outside the run", devserver::runs::namedFromOutsideTheRun(),
         u"SEARCH r "_s + run,
         u"SEARCH n USING COVERING INDEX record_names_by_named (firm_id=? AND named=?)"_s},
        {"deleting their search text",
         devserver::runs::deleteSearchTextOfRun(devserver::storage::textTable(u"parties"_s)),
         {},
         u"SEARCH records "_s + run},
        {"deleting them", devserver::runs::deleteRecordsOfRun(), u"SEARCH records "_s + run, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList steps = planOf(c.sql);
        const QString all = steps.join(u" | "_s);
        if (!c.first.isEmpty()) {
            EXPECT_EQ(steps.value(0), c.first) << qPrintable(all);
        }
        if (!c.then.isEmpty()) {
            EXPECT_TRUE(steps.contains(c.then)) << qPrintable(all);
        }
        // No step reads the company's records by anything but the run's numbers.
        for (const QString &step : steps) {
            if (step.startsWith(u"SEARCH records "_s) || step.startsWith(u"SCAN records"_s)
                || step.startsWith(u"SEARCH r "_s) || step.startsWith(u"SCAN r "_s)) {
                EXPECT_TRUE(step.endsWith(run)) << qPrintable(all);
            }
        }
    }
}

// An import reads the names the firm has a page at a time, each page a range of the index that keeps the ids
// one of a kind: paged in the order written instead, which no index keeps by firm and collection, each page
// sorted the rest of the firm's collection again (an import into a firm of 100,000 parties, 50 times over).
TEST(RunStatementsTest, AnImportReadsEachPageOfNamesAsARange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"names.sqlite"_s);
    {
        devserver::Store store(path); // lays the tables and their indexes out
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto close = qScopeGuard([db] { sqlite3_close(db); });
    // One step, a range of one index: no scan, no sort after it.
    EXPECT_EQ(stepsOfPlan(db, devserver::runs::namesAfter()).join(u" | "_s).toStdString(),
              "SEARCH records USING INDEX sqlite_autoindex_records_1 (firm_id=? AND collection=? AND id>?)");
}

// The names the firm has are read a page at a time (2,000 a page): a name on any page is refused, and only
// once each.
TEST_F(ImportRoutesTest, EveryNameTheFirmHasIsRefusedWhateverPageItIsReadOn)
{
    const QString token = ownerToken();
    QJsonArray held;
    for (int i = 0; i < 4500; ++i)
        held.append(QJsonObject {{u"name"_s, u"Held Party %1"_s.arg(i)}});
    const Answer first = call("POST", u"/parties/import"_s, token, QJsonObject {{u"parties"_s, held}});
    ASSERT_EQ(first.status, 200) << qPrintable(first.errorMessage());
    ASSERT_EQ(first.object().value(u"created"_s).toInt(), 4500);

    QJsonArray again = held;
    again.append(QJsonObject {{u"name"_s, u"held party 4499 "_s}}); // the same name, told apart by case alone
    again.append(QJsonObject {{u"name"_s, u"A New Party"_s}});
    const Answer second = call("POST", u"/parties/import"_s, token, QJsonObject {{u"parties"_s, again}});
    ASSERT_EQ(second.status, 200) << qPrintable(second.errorMessage());
    EXPECT_EQ(second.object().value(u"created"_s).toInt(), 1);
    EXPECT_EQ(second.object().value(u"errors"_s).toArray().size(), 4501);
}

} // namespace
} // namespace orvane::test
