// Restoring backups as a new company: the service's own backups, and backup files saved from an earlier
// service, restore with their figures as they were stored; what would put the books out is refused, naming
// the record; a restore cut short leaves nothing behind, whatever other restores do meanwhile.
#include "devserver_fixture.h"

#include "support/run_task.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>
#include <memory>

namespace orvane::test {
namespace {

// A backup file as the program saved it from the service of earlier rules: the sample company whose sales
// kept their subtotal before tax, and an expense of ₹100 with 18 % GST in it whose tax was kept whole (15.25)
// rather than as two halves of whole paise. Its keys are in the order the program writes them.
QJsonObject earlierRulesBackup()
{
    QFile file(QStringLiteral(ORVANE_DEVSERVER_TEST_DATA "/earlier-rules-backup.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject withBackup(const QJsonObject &backup)
{
    return QJsonObject {{QStringLiteral("backup"), backup}};
}

// The record of `table` whose `key` is `value`.
QJsonObject recordIn(const QJsonArray &records, const QString &key, const QString &value)
{
    for (const QJsonValue &record : records) {
        if (record[key].toString() == value)
            return record.toObject();
    }
    return {};
}

const QString kRestoreMarks =
    QStringLiteral("SELECT COUNT(*) FROM meta WHERE key LIKE 'restoring-firm%' AND length(value) > 0");

using RestoreTest = DevServerTest;

// The demo as the program's run command starts it, with its print samples.
class SampleCompanyRestoreTest : public DevServerTest
{
protected:
    SampleCompanyRestoreTest() { m_fullDemo = true; }
};

// A new user's first try: the sample company, Backup, then Restore. It was refused: the print samples kept
// their subtotal before tax where a save keeps the lines' amounts with tax.
TEST_F(SampleCompanyRestoreTest, TheSampleCompanysBackupRestoresWithItsFiguresAndChecksClean)
{
    const QString owner = ownerToken();
    const QJsonArray invoices = call("GET", QStringLiteral("/invoices"), owner).array();
    // The samples are stored as a save stores them.
    const QJsonObject sample = recordIn(invoices, QStringLiteral("number"), QStringLiteral("INV-1"));
    ASSERT_FALSE(sample.isEmpty());
    EXPECT_EQ(sample.value(QStringLiteral("subtotal")).toDouble(), 1823);

    const Answer restored = call("POST", QStringLiteral("/firms/restore"), owner,
                                 withBackup(call("GET", QStringLiteral("/backup"), owner).object()));
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    const QString copy = switchFirm(owner, idOf(restored));
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), copy).array().size(), invoices.size());
    for (const QJsonValue &check :
         call("GET", QStringLiteral("/utilities/verify"), copy).object()[QStringLiteral("checks")].toArray())
        EXPECT_TRUE(check[QStringLiteral("issues")].toArray().isEmpty())
            << QJsonDocument(check.toObject()).toJson().toStdString();
}

TEST_F(RestoreTest, ABackupFileSavedUnderEarlierRulesRestoresWithItsFiguresAsStored)
{
    const QString owner = ownerToken();
    const Answer restored =
        call("POST", QStringLiteral("/firms/restore"), owner, withBackup(earlierRulesBackup()));
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    const QString copy = switchFirm(owner, idOf(restored));

    const QJsonObject sale = recordIn(call("GET", QStringLiteral("/invoices"), copy).array(),
                                      QStringLiteral("number"), QStringLiteral("INV-1"));
    EXPECT_EQ(sale.value(QStringLiteral("subtotal")).toDouble(), 1730);
    EXPECT_EQ(sale.value(QStringLiteral("total")).toDouble(), 1823);
    const QJsonArray expenses = call("GET", QStringLiteral("/expenses"), copy).array();
    ASSERT_EQ(expenses.size(), 1);
    EXPECT_EQ(expenses[0][QStringLiteral("taxAmount")].toDouble(), 15.25);
    EXPECT_EQ(expenses[0][QStringLiteral("cgst")].toDouble(), 7.63);
    EXPECT_EQ(expenses[0][QStringLiteral("total")].toDouble(), 100);
    // The company restored from the file backs up and restores again.
    const Answer again = call("POST", QStringLiteral("/firms/restore"), copy,
                              withBackup(call("GET", QStringLiteral("/backup"), copy).object()));
    EXPECT_EQ(again.status, 201) << qPrintable(again.errorMessage());
}

// One change to a record of the earlier-rules backup, and what the restore answers: the figures a record
// was stored with are taken as they are, within the rounding of its lines; a total that is not what its lines
// come to, or a record naming one the backup lacks, is refused naming the record, and leaves no company.
TEST_F(RestoreTest, ARestoreTakesStoredFiguresAndRefusesOnlyWhatPutsTheBooksOut)
{
    const QString owner = ownerToken();
    const QJsonObject fixture = earlierRulesBackup();
    const QJsonObject tables = fixture.value(QStringLiteral("tables")).toObject();
    const QString fileId =
        tables.value(QStringLiteral("files")).toArray()[0][QStringLiteral("id")].toString();
    const QString saleId =
        tables.value(QStringLiteral("invoices")).toArray()[0][QStringLiteral("id")].toString();
    struct Case
    {
        const char *name;
        QString table;
        std::function<void(QJsonObject &)> change; // the table's first record
        QString refusal; // empty: restored
    };
    const auto set = [](const char *key, const QJsonValue &value) {
        return [key, value](QJsonObject &record) {
            record.insert(QLatin1String(key), value);
        };
    };
    const auto fileOf = [](qsizetype bytes) {
        return [bytes](QJsonObject &file) {
            file.insert(QStringLiteral("dataBase64"), QString::fromLatin1(QByteArray(bytes, 'f').toBase64()));
            file.insert(QStringLiteral("size"), double(bytes));
        };
    };
    const QString invoices = QStringLiteral("invoices"), expenses = QStringLiteral("expenses"),
                  payments = QStringLiteral("payments");
    const Case cases[] = {
        // Figures of earlier rules.
        {"a sale's tax kept whole rather than in halves",
         invoices,
         [](QJsonObject &sale) {
             sale.insert(QStringLiteral("cgst"), 46.51);
             sale.insert(QStringLiteral("sgst"), 46.49);
         },
         {}},
        {"a sale's total a paisa from its lines", invoices, set("total", 1823.01), {}},
        {"a payment by UPI from before an account was asked for",
         payments,
         [](QJsonObject &payment) {
             payment.remove(QStringLiteral("bankAccountId"));
             payment.insert(QStringLiteral("parts"),
                            QJsonArray {QJsonObject {{QStringLiteral("mode"), QStringLiteral("upi")},
                                                     {QStringLiteral("amount"), 2000}}});
         },
         {}},
        // What puts the books out.
        {"a sale's total above its lines", invoices, set("total", 1900),
         QStringLiteral("invoices[0]: total is 1900.00 where the lines come to 1823.00.")},
        {"an expense's total above its lines", expenses, set("total", 120),
         QStringLiteral("expenses[0]: total is 120.00 where the lines come to 100.00.")},
        {"an expense's tax above its lines", expenses, set("taxAmount", 18),
         QStringLiteral("expenses[0]: taxAmount is 18.00 where the lines come to 15.25.")},
        // What names a record the backup lacks.
        {"a sale to a party the backup lacks", invoices, set("partyId", QStringLiteral("gone")),
         QStringLiteral("invoices[0]: The party does not exist.")},
        {"a payment into a bank account the backup lacks", payments,
         set("parts",
             QJsonArray {QJsonObject {{QStringLiteral("mode"), QStringLiteral("upi")},
                                      {QStringLiteral("bankAccountId"), QStringLiteral("gone")},
                                      {QStringLiteral("amount"), 2000}}}),
         QStringLiteral("payments[0]: The bank account does not exist.")},
        {"a stock entry of an item the backup lacks", QStringLiteral("stock-movements"),
         set("itemId", QStringLiteral("gone")),
         QStringLiteral("stock-movements[0]: The item does not exist.")},
        // A file is held to what an upload may be.
        {"a file as large as an upload may be", QStringLiteral("files"), fileOf(5 * 1024 * 1024), {}},
        {"a file larger than an upload may be", QStringLiteral("files"), fileOf(5 * 1024 * 1024 + 1),
         QStringLiteral("files[0]: The file is too large (at most 5 MB).")},
        {"a file record far larger than an upload may be", QStringLiteral("files"),
         [](QJsonObject &file) {
             file.insert(QStringLiteral("note"), QString(8 * 1024 * 1024, QLatin1Char('n')));
         },
         QStringLiteral("files[0]: The file is too large (at most 5 MB).")},
    };
    const int firms = call("GET", QStringLiteral("/firms"), owner).array().size();
    int restored = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject changed = tables;
        // The sample sale carries a picture as its attachment.
        changed.insert(QStringLiteral("attachments"),
                       QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("a1")},
                                                {QStringLiteral("ownerType"), QStringLiteral("invoice")},
                                                {QStringLiteral("ownerId"), saleId},
                                                {QStringLiteral("fileId"), fileId}}});
        QJsonArray records = changed.value(c.table).toArray();
        ASSERT_FALSE(records.isEmpty());
        QJsonObject record = records[0].toObject();
        c.change(record);
        records.replace(0, record);
        changed.insert(c.table, records);
        QJsonObject backup = fixture;
        backup.insert(QStringLiteral("tables"), changed);
        const Answer answer = call("POST", QStringLiteral("/firms/restore"), owner, withBackup(backup));
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(answer.status, 201) << qPrintable(answer.errorMessage());
            restored += answer.status == 201;
        } else {
            EXPECT_EQ(answer.status, 400);
            EXPECT_EQ(answer.errorMessage(), c.refusal) << qPrintable(answer.errorMessage());
        }
    }
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), firms + restored);
    EXPECT_EQ(countIn(databasePath(), kStrayRecords), 0);
}

// Every link a record of a backup holds, as the check of the books reads it: one that moves figures and
// names a record the backup lacks (a loan transaction's account, a stock entry's item, store or document, a
// store's holding of an item, a document's tax heads beside its lines) is refused naming the record; one
// that moves none (an attachment, a picture, a category, a group, what a document was made from or converted
// into, the company's logo) was left by a delete of an earlier version, and is dropped and listed, the
// company restored and checking clean. Until now half of them were taken as they were, and the attachments
// refused the whole company.
TEST_F(RestoreTest, ADeadLinkIsRefusedWhereItMovesFiguresAndDroppedAndListedWhereItMovesNone)
{
    const QString owner = ownerToken();
    const QJsonObject fixture = earlierRulesBackup();
    const QJsonObject tables = fixture.value(QStringLiteral("tables")).toObject();
    const auto firstOf = [&tables](const char *table) {
        return tables.value(QLatin1String(table)).toArray()[0].toObject();
    };
    const QString saleId = firstOf("invoices")[QStringLiteral("id")].toString();
    const QString fileId = firstOf("files")[QStringLiteral("id")].toString();
    const QString itemId = firstOf("items")[QStringLiteral("id")].toString();
    struct Case
    {
        const char *name;
        const char *table;
        qsizetype row;
        std::function<void(QJsonObject &)> change; // of that record ("firm": the company)
        QString refusal; // empty: restored
        QString dropped; // "table field named" of the link dropped
    };
    const auto set = [](const char *key, const QJsonValue &value) {
        return [key, value](QJsonObject &record) {
            record.insert(QLatin1String(key), value);
        };
    };
    const QString gone = QStringLiteral("gone");
    const Case cases[] = {
        {"a loan transaction of an account the backup lacks",
         "loan-transactions",
         0,
         set("loanAccountId", gone),
         QStringLiteral("loan-transactions[0]: The loan account does not exist."),
         {}},
        {"a stock entry of a store the backup lacks",
         "stock-movements",
         0,
         set("godownId", gone),
         QStringLiteral("stock-movements[0]: That store does not exist."),
         {}},
        {"a stock entry of a document the backup lacks",
         "stock-movements",
         0,
         set("documentId", gone),
         QStringLiteral("stock-movements[0]: The document does not exist."),
         {}},
        {"a store's holding of an item the backup lacks",
         "godown-stock",
         0,
         set("itemId", gone),
         QStringLiteral("godown-stock[0]: The item does not exist."),
         {}},
        {"a store's holding in a store the backup lacks",
         "godown-stock",
         0,
         set("godownId", gone),
         QStringLiteral("godown-stock[0]: That store does not exist."),
         {}},
        {"a sale's central tax its untaxed lines do not carry",
         "invoices",
         1,
         set("cgst", 50),
         QStringLiteral("invoices[1]: cgst is 50.00 where the lines come to 0.00."),
         {}},
        {"a sale's cess its lines do not carry",
         "invoices",
         0,
         set("cess", 12),
         QStringLiteral("invoices[0]: cess is 12.00 where the lines come to 0.00."),
         {}},
        {"an attachment to a deleted sale",
         "attachments",
         0,
         set("ownerId", gone),
         {},
         QStringLiteral("attachments ownerId gone")},
        {"an attachment of a deleted file",
         "attachments",
         0,
         set("fileId", gone),
         {},
         QStringLiteral("attachments fileId gone")},
        {"an item's deleted picture",
         "items",
         0,
         set("imageFileId", gone),
         {},
         QStringLiteral("items imageFileId gone")},
        {"an item's deleted category",
         "items",
         0,
         set("categoryId", gone),
         {},
         QStringLiteral("items categoryId gone")},
        {"a party's deleted group",
         "parties",
         0,
         set("groupId", gone),
         {},
         QStringLiteral("parties groupId gone")},
        {"a sale made from a deleted estimate",
         "invoices",
         0,
         set("fromDocumentId", gone),
         {},
         QStringLiteral("invoices fromDocumentId gone")},
        {"a document converted into a deleted one",
         "invoices",
         0,
         set("convertedInvoiceId", gone),
         {},
         QStringLiteral("invoices convertedInvoiceId gone")},
        {"the company's deleted logo",
         "firm",
         0,
         set("logoFileId", gone),
         {},
         QStringLiteral("firm logoFileId gone")},
    };
    const int firms = call("GET", QStringLiteral("/firms"), owner).array().size();
    int restored = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject changed = tables;
        // The sample sale carries a picture as its attachment, and its item is held in the main store.
        changed.insert(QStringLiteral("attachments"),
                       QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("a1")},
                                                {QStringLiteral("ownerType"), QStringLiteral("invoice")},
                                                {QStringLiteral("ownerId"), saleId},
                                                {QStringLiteral("fileId"), fileId}}});
        changed.insert(QStringLiteral("godown-stock"),
                       QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("h1")},
                                                {QStringLiteral("itemId"), itemId},
                                                {QStringLiteral("godownId"), QStringLiteral("main")},
                                                {QStringLiteral("quantity"), 0}}});
        QJsonObject backup = fixture;
        if (QLatin1String(c.table) == QLatin1String("firm")) {
            QJsonObject firm = backup.value(QStringLiteral("firm")).toObject();
            c.change(firm);
            backup.insert(QStringLiteral("firm"), firm);
        } else {
            QJsonArray records = changed.value(QLatin1String(c.table)).toArray();
            ASSERT_GT(records.size(), c.row);
            QJsonObject record = records[c.row].toObject();
            c.change(record);
            records.replace(c.row, record);
            changed.insert(QLatin1String(c.table), records);
        }
        backup.insert(QStringLiteral("tables"), changed);
        const Answer answer = call("POST", QStringLiteral("/firms/restore"), owner, withBackup(backup));
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(answer.status, 400);
            EXPECT_EQ(answer.errorMessage(), c.refusal) << qPrintable(answer.errorMessage());
            continue;
        }
        ASSERT_EQ(answer.status, 201) << qPrintable(answer.errorMessage());
        ++restored;
        QStringList dropped;
        for (const QJsonValue &link : answer.object().value(QStringLiteral("dropped")).toArray())
            dropped << link[QStringLiteral("table")].toString() + QLatin1Char(' ')
                    + link[QStringLiteral("field")].toString() + QLatin1Char(' ')
                    + link[QStringLiteral("named")].toString();
        EXPECT_EQ(dropped, QStringList {c.dropped});
        const QString copy = switchFirm(owner, idOf(answer));
        for (const QJsonValue &check : call("GET", QStringLiteral("/utilities/verify"), copy)
                                           .object()[QStringLiteral("checks")]
                                           .toArray())
            EXPECT_TRUE(check[QStringLiteral("issues")].toArray().isEmpty())
                << QJsonDocument(check.toObject()).toJson().toStdString();
        // Its backup restores in turn (a company more).
        EXPECT_EQ(call("POST", QStringLiteral("/firms/restore"), owner,
                       withBackup(call("GET", QStringLiteral("/backup"), copy).object()))
                      .status,
                  201);
        restored += 1;
    }
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), firms + restored);
    EXPECT_EQ(countIn(databasePath(), kStrayRecords), 0);
}

// A company holding links that an earlier version's deletes left naming deleted records (an attachment of
// a deleted sale, an item's deleted picture and category, a party's deleted group, a sale made from a deleted
// estimate, the company's deleted signature) is tidied when the service starts: its backup restores, and its
// books check clean. Its backups were refused whole ("attachments[0]: The invoice does not exist.").
TEST_F(RestoreTest, DeadLinksLeftByEarlierVersionsAreClearedAtStartSoTheCompanysBackupRestores)
{
    const QString owner = ownerToken();
    const auto made = [&](const char *path, const QJsonObject &body) {
        const Answer answer = call("POST", QLatin1String(path), owner, body);
        EXPECT_EQ(answer.status, 201) << path << ' ' << qPrintable(answer.errorMessage());
        return idOf(answer);
    };
    const auto file = [&](const char *name) {
        return made("/files",
                    QJsonObject {{QStringLiteral("name"), QLatin1String(name)},
                                 {QStringLiteral("mimeType"), QStringLiteral("image/png")},
                                 {QStringLiteral("dataBase64"), QStringLiteral("aGVsbG8=")}});
    };
    const QString picture = file("pic.png"), signature = file("sign.png"), scan = file("scan.png");
    const QString category =
        made("/categories", QJsonObject {{QStringLiteral("name"), QStringLiteral("Old")}});
    // A new group is answered with the list of groups.
    const Answer groups = call("POST", QStringLiteral("/party-groups"), owner,
                               QJsonObject {{QStringLiteral("name"), QStringLiteral("Old")}});
    ASSERT_EQ(groups.status, 201);
    const QString group = recordIn(groups.array(), QStringLiteral("name"), QStringLiteral("Old"))
                              .value(QStringLiteral("id"))
                              .toString();
    ASSERT_FALSE(group.isEmpty());
    const QString item = made("/items",
                              QJsonObject {{QStringLiteral("type"), QStringLiteral("service")},
                                           {QStringLiteral("name"), QStringLiteral("Pictured")},
                                           {QStringLiteral("categoryId"), category},
                                           {QStringLiteral("imageFileId"), picture}});
    const QString party = made("/parties",
                               QJsonObject {{QStringLiteral("name"), QStringLiteral("Grouped")},
                                            {QStringLiteral("groupId"), group}});
    const QJsonObject cashSale {{QStringLiteral("type"), QStringLiteral("sale")},
                                {QStringLiteral("isCash"), true},
                                {QStringLiteral("invoiceDate"), QStringLiteral("2026-05-04")},
                                {QStringLiteral("lines"), linesComingTo(100)}};
    const QString attachedTo = made("/invoices", cashSale);
    made("/attachments",
         QJsonObject {{QStringLiteral("ownerType"), QStringLiteral("invoice")},
                      {QStringLiteral("ownerId"), attachedTo},
                      {QStringLiteral("fileId"), scan}});
    QJsonObject estimate = cashSale;
    estimate.insert(QStringLiteral("type"), QStringLiteral("estimate"));
    estimate.remove(QStringLiteral("isCash"));
    const QString estimateId = made("/invoices", estimate);
    QJsonObject converted = cashSale;
    converted.insert(QStringLiteral("fromDocumentId"), estimateId);
    made("/invoices", converted);
    ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                   QJsonObject {{QStringLiteral("signatureFileId"), signature}})
                  .status,
              200);

    // Deleted as an earlier version deleted them, leaving what named them.
    stopService();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dead-links"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        query.prepare(QStringLiteral("DELETE FROM records WHERE id IN (?, ?, ?, ?, ?, ?)"));
        for (const QString &id : {picture, signature, category, group, attachedTo, estimateId})
            query.addBindValue(id);
        ASSERT_TRUE(query.exec());
        EXPECT_EQ(query.numRowsAffected(), 6);
        // A database from before the tidy.
        EXPECT_TRUE(query.exec(QStringLiteral("DELETE FROM meta WHERE key = 'dead-links-tidied'")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dead-links"));
    startService();

    const QString token = ownerToken();
    for (const QJsonValue &check :
         call("GET", QStringLiteral("/utilities/verify"), token).object()[QStringLiteral("checks")].toArray())
        EXPECT_TRUE(check[QStringLiteral("issues")].toArray().isEmpty())
            << QJsonDocument(check.toObject()).toJson().toStdString();
    const Answer restored = call("POST", QStringLiteral("/firms/restore"), token,
                                 withBackup(call("GET", QStringLiteral("/backup"), token).object()));
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    EXPECT_TRUE(restored.object().value(QStringLiteral("dropped")).toArray().isEmpty());
    const QJsonObject kept = call("GET", QStringLiteral("/items/") + item, token).object();
    EXPECT_FALSE(kept.contains(QStringLiteral("imageFileId")));
    EXPECT_FALSE(kept.contains(QStringLiteral("categoryId")));
    EXPECT_EQ(kept.value(QStringLiteral("name")).toString(), QStringLiteral("Pictured"));
    EXPECT_FALSE(
        call("GET", QStringLiteral("/parties/") + party, token).object().contains(QStringLiteral("groupId")));
    // The file of a deleted sale's attachment stays stored.
    EXPECT_EQ(call("GET", QStringLiteral("/files/") + scan, token).status, 200);
}

// A body that is not JSON is told so, and a backup's records are read as sent, whatever the order of its
// keys.
TEST_F(RestoreTest, ABackupIsReadAsSentWhateverTheOrderOfItsKeys)
{
    const QString owner = ownerToken();
    const QByteArray parties =
        R"({"tables":{"parties":[{"name":"First","id":"p1"},{"id":"p2","name":"Se\"cond"}]},)"
        R"("firm":{"name":"Keys Last"},"version":1,"format":"orvane-backup"})";
    const Answer restored =
        callRaw("POST", QStringLiteral("/firms/restore"), owner, "{\"backup\":" + parties + "}");
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    const QJsonArray listed =
        call("GET", QStringLiteral("/parties"), switchFirm(owner, idOf(restored))).array();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(recordIn(listed, QStringLiteral("id"), QStringLiteral("p2")).value(QStringLiteral("name")),
              QStringLiteral("Se\"cond"));

    // Every byte of the body is JSON, also what stands outside the records and is never stored.
    const QByteArray broken[] = {
        "{\"backup\":" + parties,
        "{\"backup\":" + parties + "}}",
        "{\"backup\":" + QByteArray(parties).replace("\"p2\"", "p2") + "}",
        "{\"backup\":" + parties + ",\"x\":tru}",
        "{\"backup\":" + parties + ",\"x\":[1,}]}",
        "{\"backup\":" + parties + ",\"x\":{\"a\" 1}}",
        "{\"backup\":" + parties + ",\"x\":01}",
        "{\"backup\":" + parties + ",\"x\":\"\\q\"}",
        "{\"backup\":" + QByteArray(parties).replace("\"version\":1", "\"version\":1,\"note\":{\"a\":nul}") + "}",
        "{\"backup\":" + QByteArray(parties).replace("{\"parties\"", "{\"other\":[1 2],\"parties\"") + "}",
    };
    for (const QByteArray &body : broken) {
        SCOPED_TRACE(body.constData());
        const Answer refused = callRaw("POST", QStringLiteral("/firms/restore"), owner, body);
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(refused.errorMessage(), QStringLiteral("The request body is not valid JSON."));
    }
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 2);
}

class HeldRestoreTest : public HeldLongWorkTestBase
{
protected:
    QNetworkRequest request(const QString &path, const QString &token) const
    {
        QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1%2").arg(m_port).arg(path)));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return r;
    }

    std::unique_ptr<QNetworkReply> restoreOf(const QJsonObject &backup, const QString &token)
    {
        return std::unique_ptr<QNetworkReply>(
            m_network.post(request(QStringLiteral("/firms/restore"), token),
                           QJsonDocument(withBackup(backup)).toJson(QJsonDocument::Compact)));
    }

    int statusOf(QNetworkReply *reply) const
    {
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
};

// Two firms restore at once. The end of one took away the mark of the other, so a stop during the other left
// its half-stored records for good: each restore has its own mark, and a start takes away the records of the
// one a stop cut short.
TEST_F(HeldRestoreTest, EachRestoreKeepsItsOwnMarkAndAStartTakesAwayTheOneCutShort)
{
    const QString owner = ownerToken();
    const QString other = registerBusiness(QStringLiteral("second@shop.local"));
    const std::unique_ptr<QNetworkReply> held = restoreOf(backupWithParties(3000), owner);
    ASSERT_TRUE(waitUntil([&] { return m_held.load() || held->isFinished(); }, 120000));
    ASSERT_FALSE(held->isFinished()) << "the restore ended without coming to its hold";
    ASSERT_GT(countIn(databasePath(), kStrayRecords), 0);

    const Answer done =
        call("POST", QStringLiteral("/firms/restore"), other, withBackup(backupWithParties(20)));
    ASSERT_EQ(done.status, 201) << qPrintable(done.errorMessage());
    EXPECT_EQ(countIn(databasePath(), kRestoreMarks), 1) << "the held restore lost its mark";

    // The database as a stop at this moment leaves it.
    const QString cutShort = m_dir.filePath(QStringLiteral("cut-short.sqlite"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("restore-copy"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("VACUUM INTO '") + cutShort + QLatin1Char('\'')));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("restore-copy"));
    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return held->isFinished(); }, 120000));
    EXPECT_EQ(statusOf(held.get()), 201);
    stopService();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(databasePath() + QLatin1String(suffix));
    ASSERT_TRUE(QFile::rename(cutShort, databasePath()));
    startService();

    // Taken away beside the requests once the service listens.
    EXPECT_TRUE(waitUntil([&] { return countIn(databasePath(), kRestoreMarks) == 0; }));
    EXPECT_EQ(countIn(databasePath(), kStrayRecords), 0);
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), ownerToken()).array().size(), 1);
    EXPECT_EQ(call("GET", QStringLiteral("/firms"),
                   signIn(QStringLiteral("second@shop.local"), QStringLiteral("long-enough-pw")))
                  .array()
                  .size(),
              2);
}

// A restore refused once all its records were stored is taken back a share at a time, and another firm's till
// bill does not wait for all of it: the whole taking back held the turn to write, and the tills with it.
class HeldTakingBackTest : public HeldRestoreTest
{
protected:
    HeldTakingBackTest()
    {
        m_limits.longWorkPartDone = {};
        // Small parts, so the taking back commits (and gives up its turn) more than once.
        m_limits.longWorkPartRows = 100;
        m_limits.longWorkTakenBackPart = [this] {
            if (m_held.exchange(true))
                return;
            m_holding = true;
            m_letGo.tryAcquire(1, 20000);
            m_holding = false;
        };
    }
};

TEST_F(HeldTakingBackTest, ATillBillIsAnsweredWhileARefusedRestoreIsTakenBack)
{
    const QString owner = ownerToken();
    QJsonObject backup = backupWithParties(6000);
    // Refused once all is stored: a stock entry of an item the backup lacks.
    QJsonObject tables = backup.value(QStringLiteral("tables")).toObject();
    tables.insert(QStringLiteral("stock-movements"),
                  QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("m1")},
                                           {QStringLiteral("itemId"), QStringLiteral("gone")},
                                           {QStringLiteral("date"), QStringLiteral("2026-05-04")},
                                           {QStringLiteral("quantity"), 1}}});
    backup.insert(QStringLiteral("tables"), tables);
    const std::unique_ptr<QNetworkReply> refused = restoreOf(backup, owner);
    ASSERT_TRUE(waitUntil([&] { return m_held.load() || refused->isFinished(); }, 120000));
    ASSERT_FALSE(refused->isFinished()) << "the restore was taken back without a hold";

    QNetworkAccessManager till;
    const QJsonObject bill {{QStringLiteral("type"), QStringLiteral("sale")},
                            {QStringLiteral("isCash"), true},
                            {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                            {QStringLiteral("lines"), linesComingTo(100)}};
    std::unique_ptr<QNetworkReply> posted(till.post(request(QStringLiteral("/invoices"), salesmanToken()),
                                                    QJsonDocument(bill).toJson(QJsonDocument::Compact)));
    bool answeredWhileHeld = false;
    QObject::connect(posted.get(), &QNetworkReply::finished, posted.get(),
                     [&] { answeredWhileHeld = m_holding.load(); });
    ASSERT_TRUE(waitUntil([&] { return posted->isFinished(); }));
    EXPECT_EQ(statusOf(posted.get()), 201);
    EXPECT_TRUE(answeredWhileHeld) << "the bill waited for the taking back";

    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return refused->isFinished(); }, 120000));
    EXPECT_EQ(statusOf(refused.get()), 400);
    EXPECT_EQ(QJsonDocument::fromJson(refused->readAll())[QStringLiteral("error")][QStringLiteral("message")]
                  .toString(),
              QStringLiteral("stock-movements[0]: The item does not exist."));
    EXPECT_EQ(countIn(databasePath(), kStrayRecords), 0);
    EXPECT_EQ(countIn(databasePath(), kRestoreMarks), 0);
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 1);
}


// --- A start after a stop cut long work short
// -----------------------------------------------------------------------------------------------

// What the stop cut short: the work sent, and what it leaves stored and marked in the database.
struct CutShortCase
{
    const char *name;
    const char *path;
    bool restore; // a restore (a company of its own) or an import (into the firm)
    const char *stored; // the count of its records stored
    const char *marks; // the count of its marks
    bool firmWaits; // the firm's own import waits for the taking away
};

// The service with long work held once it has stored more than a share of what a start takes away at a time,
// and the taking away of what a stop cut short held at its first part, each until the test lets it go.
class CutShortAtStartTest : public HeldRestoreTest, public ::testing::WithParamInterface<CutShortCase>
{
protected:
    CutShortAtStartTest()
    {
        m_limits.longWorkPartRows = 100;
        m_limits.longWorkPartDone = [this] {
            if (m_takingAway.load() || m_held.load()
                || countIn(databasePath(), QString::fromLatin1(GetParam().stored)) < 2500)
                return;
            m_held = true;
            m_holding = true;
            m_letGo.tryAcquire(1, 20000);
            m_holding = false;
        };
        m_limits.longWorkTakenBackPart = [this] {
            if (!m_takingAway.load() || m_awayHeld.exchange(true))
                return;
            m_awayHolding = true;
            m_letGo.tryAcquire(1, 20000);
            m_awayHolding = false;
        };
    }

    std::atomic<bool> m_takingAway {false};
    std::atomic<bool> m_awayHeld {false};
    std::atomic<bool> m_awayHolding {false};
};

QJsonObject importOfParties(int count, const QString &name)
{
    QJsonArray parties;
    for (int i = 0; i < count; ++i)
        parties.append(QJsonObject {{QStringLiteral("name"), name.arg(i)}});
    return QJsonObject {{QStringLiteral("parties"), parties}};
}

// A start listens at once and takes away what a stop cut short a share at a time beside the requests:
// another firm's till bill is answered while it is held, an import of the same firm waits for it rather
// than going beside it, and in the end nothing of the cut work stays.
TEST_P(CutShortAtStartTest, IsTakenAwayAfterTheStartBesideTheRequests)
{
    const CutShortCase &cut = GetParam();
    const QString owner = ownerToken();
    const QString till = registerBusiness(QStringLiteral("till@shop.local"), QStringLiteral("Tea Stall"));
    const QJsonObject body = cut.restore ? withBackup(backupWithParties(4000))
                                         : importOfParties(4000, QStringLiteral("Cut Party %1"));
    const std::unique_ptr<QNetworkReply> held(m_network.post(
        request(QString::fromLatin1(cut.path), owner), QJsonDocument(body).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(waitUntil([&] { return m_held.load() || held->isFinished(); }, 120000));
    ASSERT_FALSE(held->isFinished()) << "the work ended without coming to its hold";

    // The database as a stop at this moment leaves it.
    const QString cutShort = m_dir.filePath(QStringLiteral("cut-short.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cut-copy"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("VACUUM INTO '") + cutShort + QLatin1Char('\'')));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cut-copy"));
    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return held->isFinished(); }, 120000));
    stopService();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(databasePath() + QLatin1String(suffix));
    ASSERT_TRUE(QFile::rename(cutShort, databasePath()));
    ASSERT_GT(countIn(databasePath(), QString::fromLatin1(cut.stored)), 0);
    ASSERT_EQ(countIn(databasePath(), QString::fromLatin1(cut.marks)), 1);

    m_takingAway = true;
    startService();
    ASSERT_TRUE(waitUntil([&] { return m_awayHolding.load(); }))
        << "what the stop cut short was not taken away after the start";
    const std::unique_ptr<QNetworkReply> bill(m_network.post(
        request(QStringLiteral("/invoices"), till),
        QJsonDocument(QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                   {QStringLiteral("isCash"), true},
                                   {QStringLiteral("lines"), linesComingTo(30)}})
            .toJson()));
    bool answeredWhileHeld = false;
    QObject::connect(bill.get(), &QNetworkReply::finished, bill.get(),
                     [&] { answeredWhileHeld = m_awayHolding.load(); });
    ASSERT_TRUE(waitUntil([&] { return bill->isFinished(); }));
    EXPECT_EQ(statusOf(bill.get()), 201);
    EXPECT_TRUE(answeredWhileHeld) << "the till waited for the taking away";

    // The firm's next import, sent meanwhile, is stored once the taking away is done when it is its own.
    const std::unique_ptr<QNetworkReply> next(
        m_network.post(request(QStringLiteral("/parties/import"), owner),
                       QJsonDocument(importOfParties(3, QStringLiteral("Next Party %1"))).toJson()));
    if (cut.firmWaits) {
        EXPECT_FALSE(waitUntil([&] { return next->isFinished(); }, 500))
            << "the import went beside the taking away";
    }
    EXPECT_EQ(countIn(databasePath(), QString::fromLatin1(cut.marks)), 1);
    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return next->isFinished(); }, 60000));
    EXPECT_EQ(statusOf(next.get()), 200);
    // Another firm's import does not wait for the taking away: its last share may still be to come.
    EXPECT_TRUE(
        waitUntil([&] { return countIn(databasePath(), QString::fromLatin1(cut.marks)) == 0; }, 60000))
        << "the mark of the work cut short stayed";
    EXPECT_EQ(countIn(databasePath(), QString::fromLatin1(cut.stored)), 0);
    EXPECT_EQ(countIn(databasePath(),
                      QStringLiteral("SELECT COUNT(*) FROM records WHERE body LIKE '%Next Party%'")),
              3);
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), ownerToken()).array().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    CutShort, CutShortAtStartTest,
    ::testing::Values(
        CutShortCase {"Restore", "/firms/restore", true,
                      "SELECT COUNT(*) FROM records WHERE firm_id NOT IN (SELECT id FROM firms)",
                      "SELECT COUNT(*) FROM meta WHERE key LIKE 'restoring-firm%' AND length(value) > 0", false},
        CutShortCase {"Import", "/parties/import", false,
                      "SELECT COUNT(*) FROM records WHERE body LIKE '%Cut Party%'",
                      "SELECT COUNT(DISTINCT work) FROM work_rows", true}),
    [](const ::testing::TestParamInfo<CutShortCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::test
