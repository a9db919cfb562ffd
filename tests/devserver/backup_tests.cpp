/*
 * Exercises backups end to end: downloading one, restoring it as a new company, refusing edited
 * ones, keeping them on the server, and running long restores and imports beside other requests.
 * The usual path takes /backup as the owner, perhaps edits its "tables", posts it to
 * /firms/restore, and then switches to the new company to compare records. Where HTTP answers
 * can't show enough, tests read the SQLite file and the folder beside it, or stop and start the
 * service. The held tests pause the work at a hook, so the order there is start, probe, release,
 * then wait for the answer.
 */
#include "devserver_fixture.h"

#include "support/run_task.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSemaphore>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace orvane::test {
namespace {

using BackupTest = DevServerTest;

// --- Backup and restore as a new company
// --------------------------------------------------------------------

TEST_F(BackupTest, ABackupRestoresAsANewCompanyWithTheSameRecordsWithoutSwitching)
{
    const QString owner = ownerToken();
    // The number is given explicitly so that the restored company has one to continue from: after
    // INV-9 its next sale must be offered INV-10, which shows that numbering follows the restored
    // records.
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                {QStringLiteral("number"), QStringLiteral("INV-9")}})
                  .status,
              201);
    const Answer backup = call("GET", QStringLiteral("/backup"), owner);
    ASSERT_EQ(backup.status, 200);

    const Answer restored = call("POST", QStringLiteral("/firms/restore"), owner,
                                 QJsonObject {{QStringLiteral("backup"), backup.object()}});
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    const QString restoredName = QStringLiteral("Demo Traders (restored ")
        + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
    EXPECT_EQ(restored.object().value(QStringLiteral("name")).toString(), restoredName);
    // A restore leaves the caller where it was. The default of true makes a missing "current"
    // field fail instead of reading as false.
    EXPECT_FALSE(restored.object().value(QStringLiteral("current")).toBool(true));
    const QString newFirm = restored.object().value(QStringLiteral("id")).toString();
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 2);

    // switchFirm gives a token for the new company and `owner` goes on working for the old one, so
    // the two can be asked side by side. The arrays are compared whole, ids and order included.
    const QString inNew = switchFirm(owner, newFirm);
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), inNew).array(),
              call("GET", QStringLiteral("/parties"), owner).array());
    EXPECT_EQ(call("GET", QStringLiteral("/invoices/next-number?type=sale"), inNew)
                  .object()
                  .value(QStringLiteral("number"))
                  .toString(),
              QStringLiteral("INV-10"));
    // Only the one who restored it belongs to the new company.
    EXPECT_EQ(call("GET", QStringLiteral("/users"), inNew).array().size(), 1);
}

// Companies and the master console list companies by name: each restored copy gets one of its own, after the
// company it first came from.
TEST_F(BackupTest, RestoredCompaniesAreNamedApartAfterTheCompanyTheyCameFrom)
{
    const QString owner = ownerToken();
    const QJsonObject backup = call("GET", QStringLiteral("/backup"), owner).object();
    // The lambda returns a value, so it checks with EXPECT: GoogleTest's ASSERT macros return
    // without a value and compile only in functions returning void.
    const auto restore = [&](const QString &token, const QJsonObject &from) {
        const Answer restored = call("POST", QStringLiteral("/firms/restore"), token,
                                     QJsonObject {{QStringLiteral("backup"), from}});
        EXPECT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
        return restored.object();
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Left without its closing bracket, so that the first copy can end in ")" and later ones in ",
    // 2)" or ", 3)".
    const QString stem = QStringLiteral("Demo Traders (restored ") + today;

    const QJsonObject first = restore(owner, backup);
    const QJsonObject second = restore(owner, backup);
    // A backup of a restored copy, restored in turn.
    const QJsonObject ofCopy = restore(owner,
                                       call("GET", QStringLiteral("/backup"),
                                            switchFirm(owner, second.value(QStringLiteral("id")).toString()))
                                           .object());
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), stem + QLatin1Char(')'));
    EXPECT_EQ(second.value(QStringLiteral("name")).toString(), stem + QStringLiteral(", 2)"));
    // The backup came from the copy named with ", 2)", yet the new name does not nest a second
    // "(restored ...)". It takes the original company's name and the next free number, 3.
    EXPECT_EQ(ofCopy.value(QStringLiteral("name")).toString(), stem + QStringLiteral(", 3)"));

    const auto namesIn = [](const QJsonArray &companies) {
        QStringList names;
        for (const QJsonValue &company : companies)
            names << company[QStringLiteral("name")].toString();
        return names;
    };
    const QStringList mine = namesIn(call("GET", QStringLiteral("/firms"), owner).array());
    // The demo company and its three restored copies.
    EXPECT_EQ(mine.size(), 4);
    // A set drops duplicates, so its size equals the list's just when no two names are the same.
    // The joined names are printed when it fails.
    EXPECT_EQ(QSet<QString>(mine.begin(), mine.end()).size(), mine.size()) << qPrintable(mine.join(u'|'));
    const QStringList all = namesIn(call("GET", QStringLiteral("/platform/tenants"), masterToken()).array());
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size()) << qPrintable(all.join(u'|'));
    // The stored company carries the name the restore answered with.
    EXPECT_EQ(
        call("GET", QStringLiteral("/firm"), switchFirm(owner, ofCopy.value(QStringLiteral("id")).toString()))
            .object()
            .value(QStringLiteral("name"))
            .toString(),
        stem + QStringLiteral(", 3)"));
}

TEST_F(BackupTest, WhatIsNotABackupIsRefusedAndMakesNoCompany)
{
    const QString owner = ownerToken();
    QJsonObject good = call("GET", QStringLiteral("/backup"), owner).object();
    // Each bad backup starts as a copy of the good one and differs in one thing. This one keeps
    // the right format but holds a party without an id, so it fails on its records and not on its
    // header.
    QJsonObject badRecords = good;
    QJsonObject collections = good.value(QStringLiteral("tables")).toObject();
    collections.insert(QStringLiteral("parties"),
                       QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("no id")}}});
    badRecords.insert(QStringLiteral("tables"), collections);
    QJsonObject otherFormat = good;
    otherFormat.insert(QStringLiteral("format"), QStringLiteral("something-else"));

    // Two values of the wrong JSON type, one with another format name, one with a bad record, and
    // an empty object. They share one message, so a chosen file gets the same answer whichever way
    // it is wrong.
    const QJsonValue bodies[] = {QJsonValue(QJsonArray()), QJsonValue(QStringLiteral("text")),
                                 QJsonValue(otherFormat), QJsonValue(badRecords), QJsonValue(QJsonObject())};
    for (const QJsonValue &backup : bodies) {
        const Answer answer = call("POST", QStringLiteral("/firms/restore"), owner,
                                   QJsonObject {{QStringLiteral("backup"), backup}});
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.errorMessage(), QStringLiteral("That file is not a backup from this app."));
    }
    // Still the demo company alone: none of the five refusals left a half-made company behind.
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 1);
    EXPECT_EQ(call("GET", QStringLiteral("/backup"), salesmanToken()).status, 403);
}

TEST_F(BackupTest, ARestoredCompanyBacksUpToTheSameRecordsItCameFrom)
{
    const QString owner = ownerToken();
    // What the books keep beside the plain records: a deposited cheque and a position on the map.
    const QString party = firstPartyId(owner);
    const QString bank =
        call("GET", QStringLiteral("/bank-accounts"), owner).array()[0][QStringLiteral("id")].toString();
    ASSERT_FALSE(bank.isEmpty());
    // The cheque is deposited next because a deposit is a record apart from the payment. If a
    // restore lost it, the payment would come back but the bank's balance would differ, which the
    // last check of this test compares.
    const Answer cheque = call("POST", QStringLiteral("/payments"), owner,
                               QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                            {QStringLiteral("partyId"), party},
                                            {QStringLiteral("amount"), 2500},
                                            {QStringLiteral("paymentMode"), QStringLiteral("cheque")}});
    ASSERT_EQ(cheque.status, 201) << qPrintable(cheque.errorMessage());
    ASSERT_EQ(call("POST", QStringLiteral("/cheques/payment_in/") + idOf(cheque) + QStringLiteral("/deposit"),
                   owner, QJsonObject {{QStringLiteral("bankAccountId"), bank}})
                  .status,
              200);
    // Sent with the salesman's token, so the backup also has to carry a record that someone other
    // than the owner made.
    ASSERT_EQ(call("POST", QStringLiteral("/locations"), salesmanToken(),
                   QJsonObject {{QStringLiteral("latitude"), 18.52},
                                {QStringLiteral("longitude"), 73.85},
                                {QStringLiteral("context"), QStringLiteral("ping")}})
                  .status,
              201);

    const QJsonObject first = call("GET", QStringLiteral("/backup"), owner).object();
    const QJsonObject tables = first.value(QStringLiteral("tables")).toObject();
    // Guards the comparison further down: two empty collections are equal, so without records here
    // a restore that dropped them would still pass.
    for (const char *kept : {"cheque-deposits", "locations"})
        EXPECT_FALSE(tables.value(QLatin1String(kept)).toArray().isEmpty()) << kept;

    const Answer restored = call("POST", QStringLiteral("/firms/restore"), owner,
                                 QJsonObject {{QStringLiteral("backup"), first}});
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    const QString inNew = switchFirm(owner, idOf(restored));
    const QJsonObject second = call("GET", QStringLiteral("/backup"), inNew).object();
    const QJsonObject again = second.value(QStringLiteral("tables")).toObject();
    // Compares collection by collection, so a failure names the one that differs. Ids are part of
    // the records, so the restore must keep them as they were.
    for (auto it = tables.begin(); it != tables.end(); ++it)
        EXPECT_EQ(again.value(it.key()), it.value()) << qPrintable(it.key());
    // The loop above walks the first backup's collections and would miss an extra one in the
    // second. Comparing the lists of names closes that side.
    EXPECT_EQ(again.keys(), tables.keys());
    // The deposited cheque is still in the bank, not open.
    EXPECT_EQ(
        call("GET", QStringLiteral("/bank-accounts/") + bank, inNew).object()[QStringLiteral("balance")],
        call("GET", QStringLiteral("/bank-accounts/") + bank, owner).object()[QStringLiteral("balance")]);
}

// A deleted bill's number stays spent in the company a backup of it restores, whichever way the backup was
// taken; a backup written before the deleted numbers were kept still restores.
TEST_F(BackupTest, ADeletedNumberStaysSpentInTheRestoredCompany)
{
    const QString owner = ownerToken();
    // No number is sent, so the service gives out the next one itself. The token is a parameter
    // because the same bill is made later in the restored companies.
    const auto bill = [&](const QString &token) {
        return call("POST", QStringLiteral("/invoices"), token,
                    QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                 {QStringLiteral("isCash"), true},
                                 {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                                 {QStringLiteral("lines"), linesComingTo(100)}});
    };
    ASSERT_EQ(bill(owner).status, 201);
    const Answer second = bill(owner);
    ASSERT_EQ(second.status, 201) << qPrintable(second.errorMessage());
    const QString deleted = second.object().value(QStringLiteral("number")).toString();
    ASSERT_FALSE(deleted.isEmpty());
    // The bill deleted is the latest. With no trace of it left, the next number worked out from
    // the remaining bills would be this one again, and that is the case the test turns on.
    ASSERT_EQ(call("DELETE", QStringLiteral("/invoices/") + idOf(second), owner).status, 200);

    const Answer made = call("POST", QStringLiteral("/backups"), owner);
    ASSERT_EQ(made.status, 201) << qPrintable(made.errorMessage());
    const QString keptId = made.array().first().toObject().value(QStringLiteral("id")).toString();
    // The two ways of taking a backup: `kept` is read back from the server's store and
    // `downloaded` is built for the request. Both are taken after the deletion, so both should
    // carry the spent number.
    const QJsonObject kept = call("GET", QStringLiteral("/backups/") + keptId, owner)
                                 .object()
                                 .value(QStringLiteral("backup"))
                                 .toObject();
    const QJsonObject downloaded = call("GET", QStringLiteral("/backup"), owner).object();
    // The next bill of the company restored from `backup`.
    const auto billInRestored = [&](const QJsonObject &backup) {
        const Answer restored = call("POST", QStringLiteral("/firms/restore"), owner,
                                     QJsonObject {{QStringLiteral("backup"), backup}});
        EXPECT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
        return bill(switchFirm(owner, idOf(restored))).object().value(QStringLiteral("number")).toString();
    };
    for (const QJsonObject &backup : {downloaded, kept})
        EXPECT_NE(billInRestored(backup), deleted);

    // Stands for a backup from before the deleted numbers were kept. The size check below makes
    // sure there is something to strip, so this copy really differs from `downloaded`.
    QJsonObject older = downloaded;
    QJsonObject tables = older.value(QStringLiteral("tables")).toObject();
    ASSERT_EQ(tables.value(QStringLiteral("deleted-numbers-invoices")).toArray().size(), 1);
    // keys() returns a list of its own, so removing entries from `tables` inside the loop does not
    // disturb the iteration.
    for (const QString &name : tables.keys()) {
        if (name.startsWith(QLatin1String("deleted-numbers-")))
            tables.remove(name);
    }
    older.insert(QStringLiteral("tables"), tables);
    // The counterpart of the two checks above: without the kept numbers the deleted one is handed
    // out again, which proves that those records are what holds it back.
    EXPECT_EQ(billInRestored(older), deleted);

    // A kept number is checked like the document's own.
    QJsonObject forged = downloaded;
    tables = forged.value(QStringLiteral("tables")).toObject();
    // The number is a JSON number where text is required. The refusal names the collection, the
    // position and the field, and no company is made from it.
    tables.insert(QStringLiteral("deleted-numbers-invoices"),
                  QJsonArray {QJsonObject {{QStringLiteral("id"), QStringLiteral("d1")},
                                           {QStringLiteral("number"), 999999},
                                           {QStringLiteral("type"), QStringLiteral("sale")}}});
    forged.insert(QStringLiteral("tables"), tables);
    const Answer refused = call("POST", QStringLiteral("/firms/restore"), owner,
                                QJsonObject {{QStringLiteral("backup"), forged}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.errorMessage(), QStringLiteral("deleted-numbers-invoices[0].number must be text."));
}

TEST_F(BackupTest, AHandMadeBackupIsCheckedLikeAnyWriteBeforeAnythingIsStored)
{
    const QString owner = ownerToken();
    const QJsonObject good = call("GET", QStringLiteral("/backup"), owner).object();
    QJsonObject forged = good;
    QJsonObject tables = good.value(QStringLiteral("tables")).toObject();
    QJsonArray parties = tables.value(QStringLiteral("parties")).toArray();
    // Appended after the real parties, so its index is the old size: with three parties before it,
    // the message must speak of parties[3]. The other records stay valid, which leaves the balance
    // "abc" as the one thing to refuse.
    parties.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("forged-1")},
                                {QStringLiteral("name"), QStringLiteral("Forged")},
                                {QStringLiteral("openingBalance"), QStringLiteral("abc")}});
    tables.insert(QStringLiteral("parties"), parties);
    forged.insert(QStringLiteral("tables"), tables);
    const Answer answer = call("POST", QStringLiteral("/firms/restore"), owner,
                               QJsonObject {{QStringLiteral("backup"), forged}});
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.errorMessage(),
              QStringLiteral("parties[%1].openingBalance must be a number.").arg(parties.size() - 1));
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 1);

    // Only a role that may own a company makes one by restoring.
    EXPECT_EQ(call("POST", QStringLiteral("/firms/restore"), salesmanToken(),
                   QJsonObject {{QStringLiteral("backup"), good}})
                  .status,
              403);
    // The unedited backup was sent this time, so the 403 above rests on the salesman's role alone,
    // and the owner's list is still one company long.
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 1);
}

// A backup holding a journal with a debit of 1,000 and no credit was restored, and the company's books were
// out by 1,000: a restored journal is checked as a saved one is.
TEST_F(BackupTest, ARestoreRefusesAJournalItsCompanyCouldNotHaveSaved)
{
    const QString owner = ownerToken();
    const QJsonObject good = call("GET", QStringLiteral("/backup"), owner).object();
    const QString bank = firstBankAccountId(owner);
    const QJsonObject cash {{QStringLiteral("moneyAccount"), QStringLiteral("cash")}};
    // Takes the account by value and adds both amounts to that copy, so `cash` and `atBank` can be
    // used again in other lines. Both keys are always present, with 0 for the side not used.
    const auto side = [](QJsonObject account, double debit, double credit) {
        account.insert(QStringLiteral("debit"), debit);
        account.insert(QStringLiteral("credit"), credit);
        return account;
    };
    const QJsonObject atBank {{QStringLiteral("moneyAccount"), QStringLiteral("bank")},
                              {QStringLiteral("bankAccountId"), bank}};
    struct Case
    {
        const char *name;
        QJsonArray lines;
        QString message;
    };
    // Line numbers in the messages count from 1. The first case has 1,000 against nothing, and its
    // second line is what gets named, being neither debit nor credit; the second case has an
    // amount on each line but 1,000 against 400, so the totals are named instead.
    const Case cases[] = {
        {"a debit and no credit",
         {side(cash, 1000, 0), side(atBank, 0, 0)},
         QStringLiteral("Line 2: enter either a debit or a credit amount.")},
        {"unequal sides",
         {side(cash, 1000, 0), side(atBank, 0, 400)},
         QStringLiteral("Debits (1000.00) and credits (400.00) must be equal.")},
        {"one line", {side(cash, 1000, 0)}, QStringLiteral("A journal entry needs at least two lines.")},
        {"an account the company lacks",
         {side(cash, 1000, 0),
          side(QJsonObject {{QStringLiteral("ledgerAccountId"), QStringLiteral("gone")}}, 0, 1000)},
         QStringLiteral("Line 2: that account does not exist.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one forged journal never adds to the next.
        QJsonObject backup = good;
        QJsonObject tables = backup.value(QStringLiteral("tables")).toObject();
        QJsonArray journals = tables.value(QStringLiteral("journals")).toArray();
        journals.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("j-forged")},
                                     {QStringLiteral("number"), QStringLiteral("J-1")},
                                     {QStringLiteral("date"), QStringLiteral("2026-05-01")},
                                     {QStringLiteral("lines"), c.lines}});
        tables.insert(QStringLiteral("journals"), journals);
        backup.insert(QStringLiteral("tables"), tables);
        const Answer refused = call("POST", QStringLiteral("/firms/restore"), owner,
                                    QJsonObject {{QStringLiteral("backup"), backup}});
        EXPECT_EQ(refused.status, 400);
        // The forged journal is last in its array, so its index is the size less one. The part
        // after the colon is the message for the entry itself, and the prefix tells where in the
        // file it stands.
        EXPECT_EQ(refused.errorMessage(),
                  QStringLiteral("journals[%1]: ").arg(journals.size() - 1) + c.message);
    }
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 1);

    // A balanced entry on the company's own accounts comes back with it.
    QJsonObject backup = good;
    QJsonObject tables = backup.value(QStringLiteral("tables")).toObject();
    // The collection is replaced here, not appended to, so the count of 1 in the restored company
    // is exact whatever the backup held before.
    tables.insert(QStringLiteral("journals"),
                  QJsonArray {QJsonObject {
                      {QStringLiteral("id"), QStringLiteral("j-1")},
                      {QStringLiteral("number"), QStringLiteral("J-1")},
                      {QStringLiteral("date"), QStringLiteral("2026-05-01")},
                      {QStringLiteral("lines"), QJsonArray {side(cash, 1000, 0), side(atBank, 0, 1000)}}}});
    backup.insert(QStringLiteral("tables"), tables);
    const Answer restored = call("POST", QStringLiteral("/firms/restore"), owner,
                                 QJsonObject {{QStringLiteral("backup"), backup}});
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    EXPECT_EQ(call("GET", QStringLiteral("/journals"), switchFirm(owner, idOf(restored))).array().size(), 1);
}

// A backup whose sale said 1,600 where its lines came to 1,000, or whose payment named a party the company
// did not have, was restored as it was, and the restored books were out by the difference: each document,
// payment and expense of a backup is checked against the company the backup holds, for what it names and for
// a total its lines do not come to.
TEST_F(BackupTest, ARestoreRefusesADocumentPaymentOrExpenseItsCompanyCouldNotHaveSaved)
{
    const QString owner = ownerToken();
    const QString party = firstPartyId(owner);
    // The lines come to 1,000 and the discount of 30 brings the total to 970. The messages below
    // and the balance at the end are worked out from that figure.
    const Answer sale = call("POST", QStringLiteral("/invoices"), owner,
                             QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                          {QStringLiteral("partyId"), party},
                                          {QStringLiteral("invoiceDate"), QStringLiteral("2026-05-04")},
                                          {QStringLiteral("discountAmount"), 30},
                                          {QStringLiteral("lines"), linesComingTo(1000)}});
    ASSERT_EQ(sale.status, 201) << qPrintable(sale.errorMessage());
    const QJsonArray allocations {
        QJsonObject {{QStringLiteral("invoiceId"), idOf(sale)}, {QStringLiteral("amount"), 400}}};
    // Pays 400 of the 970 and is linked to the sale, which leaves 570 open. It also gives the
    // backup a payment whose party and linked document the cases can falsify.
    ASSERT_EQ(call("POST", QStringLiteral("/payments"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("in")},
                                {QStringLiteral("partyId"), party},
                                {QStringLiteral("paymentDate"), QStringLiteral("2026-05-05")},
                                {QStringLiteral("amount"), 400},
                                {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                                {QStringLiteral("allocations"), allocations}})
                  .status,
              201);
    const Answer category = call("POST", QStringLiteral("/expense-categories"), owner,
                                 QJsonObject {{QStringLiteral("name"), QStringLiteral("Fuel")}});
    ASSERT_EQ(category.status, 201);
    // 3 × 99.90 is 299.70, and 18% tax of 53.946 makes 353.646; rounding off brings the total to
    // 354, the figure the expense case expects.
    const Answer expense =
        call("POST", QStringLiteral("/expenses"), owner,
             QJsonObject {{QStringLiteral("categoryId"), idOf(category)},
                          {QStringLiteral("expenseDate"), QStringLiteral("2026-05-06")},
                          {QStringLiteral("roundOff"), true},
                          {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                          {QStringLiteral("lines"),
                           QJsonArray {QJsonObject {{QStringLiteral("name"), QStringLiteral("Petrol")},
                                                    {QStringLiteral("quantity"), 3},
                                                    {QStringLiteral("price"), 99.9},
                                                    {QStringLiteral("gstRate"), 18}}}}});
    ASSERT_EQ(expense.status, 201) << qPrintable(expense.errorMessage());
    const QJsonObject good = call("GET", QStringLiteral("/backup"), owner).object();
    // Counted once before the attempts and compared after them, to show that none of the refused
    // restores left a company.
    const int firms = call("GET", QStringLiteral("/firms"), owner).array().size();

    struct Case
    {
        const char *name;
        QString table;
        std::function<void(QJsonObject &)> forge; // on the record of `table` the test made
        QString message;
    };
    // Builds an edit that overwrites one field. The value is captured by copy and the key as a
    // pointer, so the key must outlive the returned function, as string literals do.
    const auto set = [](const char *key, const QJsonValue &value) {
        return [key, value](QJsonObject &record) {
            record.insert(QLatin1String(key), value);
        };
    };
    const QString invoices = QStringLiteral("invoices"), payments = QStringLiteral("payments"),
                  expenses = QStringLiteral("expenses");
    // Most edits touch a single field and leave the rest consistent, so the message shows which
    // check caught them. For the sale with no quantity the stored total of 970 stays while the
    // lines now give 0.00: the discount of 30 does not take the sum below zero.
    const Case cases[] = {
        {"a sale's total above its lines", invoices, set("total", 1600),
         QStringLiteral("total is 1600.00 where the lines come to 970.00.")},
        {"a sale's tax its lines do not carry", invoices, set("cgst", 50),
         QStringLiteral("cgst is 50.00 where the lines come to 0.00.")},
        {"a sale to a party the company lacks", invoices, set("partyId", QStringLiteral("gone")),
         QStringLiteral("The party does not exist.")},
        {"a sale of no quantity", invoices,
         [](QJsonObject &record) {
             // toArray() and toObject() return copies, so the changed line has to be put back into
             // the array and the array back into the record; otherwise the edit would be lost.
             QJsonArray lines = record.value(QStringLiteral("lines")).toArray();
             QJsonObject line = lines[0].toObject();
             line.insert(QStringLiteral("quantity"), 0);
             lines.replace(0, line);
             record.insert(QStringLiteral("lines"), lines);
         },
         QStringLiteral("total is 970.00 where the lines come to 0.00.")},
        {"a payment from a party the company lacks", payments, set("partyId", QStringLiteral("gone")),
         QStringLiteral("The party does not exist.")},
        {"a payment set against a document the company lacks", payments,
         set("allocations",
             QJsonArray {QJsonObject {{QStringLiteral("invoiceId"), QStringLiteral("gone")},
                                      {QStringLiteral("amount"), 400}}}),
         QStringLiteral("A linked document is not an open document of this party in this currency.")},
        {"a payment into a bank account the company lacks", payments,
         [](QJsonObject &record) {
             // The payment was made in cash, so the mode changes along with the account; the case
             // is then about a bank payment whose account can't be found.
             record.insert(QStringLiteral("paymentMode"), QStringLiteral("bank"));
             record.insert(QStringLiteral("bankAccountId"), QStringLiteral("gone"));
         },
         QStringLiteral("The bank account does not exist.")},
        {"an expense's total above its lines", expenses, set("total", 999),
         QStringLiteral("total is 999.00 where the lines come to 354.00.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject backup = good;
        QJsonObject tables = backup.value(QStringLiteral("tables")).toObject();
        QJsonArray rows = tables.value(c.table).toArray();
        qsizetype at = -1;
        // The sale and the expense are found by id. The payment's id was not kept when it was
        // made, so for that collection the first row is taken, and the test on `at` stops later
        // rows from replacing it.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString id = rows[i].toObject().value(QStringLiteral("id")).toString();
            if (id == idOf(sale) || id == idOf(expense) || (c.table == payments && at < 0))
                at = i;
        }
        // -1 means that the record was not in the backup. Stopping here avoids indexing with it
        // and reports the real cause.
        ASSERT_GE(at, 0);
        QJsonObject record = rows[at].toObject();
        c.forge(record);
        rows.replace(at, record);
        tables.insert(c.table, rows);
        backup.insert(QStringLiteral("tables"), tables);
        const Answer refused = call("POST", QStringLiteral("/firms/restore"), owner,
                                    QJsonObject {{QStringLiteral("backup"), backup}});
        EXPECT_EQ(refused.status, 400);
        // The whole message is compared, position included, so the refusal has to point at the
        // very row that was changed.
        EXPECT_EQ(refused.errorMessage(), c.table + QStringLiteral("[%1]: ").arg(at) + c.message)
            << qPrintable(refused.errorMessage());
    }
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), firms);

    // The backup as the service made it comes back whole, its sale with what is left to pay on it.
    const Answer restored =
        call("POST", QStringLiteral("/firms/restore"), owner, QJsonObject {{QStringLiteral("backup"), good}});
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    const QString copy = switchFirm(owner, idOf(restored));
    const Answer copied = call("GET", QStringLiteral("/invoices/") + idOf(sale), copy);
    // 970 less the 400 paid. The payment's link to the sale has to survive the restore, or the
    // whole 970 would be open.
    EXPECT_EQ(copied.object().value(QStringLiteral("balance")).toDouble(), 570);
    EXPECT_EQ(call("GET", QStringLiteral("/expenses"), copy).array().size(), 1);
}

// --- Backups kept on the server
// --------------------------------------------------------------------

TEST_F(BackupTest, AKeptBackupIsListedReadRestoredAndDeleted)
{
    const QString owner = ownerToken();
    EXPECT_TRUE(call("GET", QStringLiteral("/backups"), owner).array().isEmpty());
    const Answer made = call("POST", QStringLiteral("/backups"), owner);
    ASSERT_EQ(made.status, 201);
    ASSERT_EQ(made.array().size(), 1);
    const QJsonObject kept = made.array().first().toObject();
    // The file's name is made from the company's, with the blank in "Demo Traders" turned into a
    // hyphen.
    EXPECT_TRUE(
        kept.value(QStringLiteral("fileName")).toString().startsWith(QStringLiteral("Demo-Traders-backup-")));
    EXPECT_TRUE(kept.value(QStringLiteral("fileName")).toString().endsWith(QStringLiteral(".json")));
    EXPECT_EQ(kept.value(QStringLiteral("kind")).toString(), QStringLiteral("manual"));
    EXPECT_GT(kept.value(QStringLiteral("size")).toInteger(), 0);
    EXPECT_FALSE(kept.contains(QStringLiteral("backup"))); // the list carries no content

    const QString path = QStringLiteral("/backups/") + kept.value(QStringLiteral("id")).toString();
    const QJsonObject read = call("GET", path, owner).object();
    EXPECT_EQ(read.value(QStringLiteral("fileName")), kept.value(QStringLiteral("fileName")));
    const QJsonObject backup = read.value(QStringLiteral("backup")).toObject();
    // Nothing changed between making the backup and reading it, so its parties must equal the live
    // list, order included.
    EXPECT_EQ(backup.value(QStringLiteral("tables")).toObject().value(QStringLiteral("parties")).toArray(),
              call("GET", QStringLiteral("/parties"), owner).array());
    EXPECT_EQ(call("POST", QStringLiteral("/firms/restore"), owner,
                   QJsonObject {{QStringLiteral("backup"), backup}})
                  .status,
              201);

    // The backup still exists at this point, so the 403 comes from the salesman's role. After the
    // deletion the owner gets 404 for the same path.
    EXPECT_EQ(call("GET", path, salesmanToken()).status, 403);
    EXPECT_EQ(call("DELETE", path, owner).status, 204);
    EXPECT_EQ(call("GET", path, owner).status, 404);
    EXPECT_TRUE(call("GET", QStringLiteral("/backups"), owner).array().isEmpty());
}

// Keeping a backup by hand wrote the whole company into the database while the other writes waited for it (a
// till bill held for over a second at 100,000 invoices): its content is a file beside the database, written
// before the write that lists the backup, which stores only the listing.
TEST_F(BackupTest, AKeptBackupsContentIsAFileBesideTheDatabaseAndNotPartOfTheWriteThatListsIt)
{
    const QString owner = ownerToken();
    const Answer made = call("POST", QStringLiteral("/backups"), owner);
    ASSERT_EQ(made.status, 201);
    const QJsonObject listed = made.array().first().toObject();
    const QString id = listed.value(QStringLiteral("id")).toString();
    // Checked in the database itself, because the HTTP answers look the same wherever the content
    // is kept.
    EXPECT_EQ(
        countIn(databasePath(),
                QStringLiteral("SELECT COUNT(*) FROM records WHERE collection = 'server-backup-contents'")),
        0);
    const QDir folder(databasePath() + QStringLiteral("-backups"));
    QFile file(folder.filePath(id + QStringLiteral(".json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no file of the backup beside the database";
    const QByteArray content = file.readAll();
    file.close();
    // The listed size is the file's length in bytes, so a listing can be held against its file.
    EXPECT_EQ(content.size(), listed.value(QStringLiteral("size")).toInteger());
    const QJsonObject read = call("GET", QStringLiteral("/backups/") + id, owner).object();
    EXPECT_EQ(read.value(QStringLiteral("backup")).toObject(), QJsonDocument::fromJson(content).object());
    EXPECT_EQ(read.value(QStringLiteral("backup"))[QStringLiteral("format")].toString(),
              QStringLiteral("orvane-backup"));

    // What a stop left there (a backup read for a request cut short, one whose listing went) goes at the next
    // start; the kept one stays.
    stopService();
    // Written while the service is stopped, so that its next start is what finds them. One has an
    // unfinished file's ending, the other a finished backup's name with no listing to match.
    for (const char *left : {"cut-short.part", "gone.json"}) {
        QFile leftover(folder.filePath(QLatin1String(left)));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("{}");
    }
    startService();
    // Exactly the listed backup's file is left: the start-up cleaning removes the two leftovers
    // and must not touch a file that a listing still names.
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList {id + QStringLiteral(".json")});
    const Answer again = call("GET", QStringLiteral("/backups/") + id, owner);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.object().value(QStringLiteral("backup")).toObject(),
              QJsonDocument::fromJson(content).object());

    EXPECT_EQ(call("DELETE", QStringLiteral("/backups/") + id, owner).status, 204);
    // Deleting takes the file along with the listing at once, without waiting for the cleaning at
    // the next start.
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());
}

// A kept backup whose file went (or was cut short) answered 200 with a null backup, which the program saved
// as an empty file: it is an error with a message, and the backup is never answered as if it were whole.
TEST_F(BackupTest, AKeptBackupWhoseFileIsGoneOrCutShortIsAnErrorNeverAnEmptyBackup)
{
    const QString owner = ownerToken();
    const QDir folder(databasePath() + QStringLiteral("-backups"));
    const struct
    {
        const char *name;
        // Returns nothing, so the damage functions may use ASSERT. Such a failure ends that
        // function alone and the loop goes on with its checks.
        std::function<void(QFile &)> damage;
    } cases[] = {
        {"gone",
         [](QFile &file) {
             ASSERT_TRUE(file.remove());
         }},
        {"cut short",
         [](QFile &file) {
             ASSERT_TRUE(file.resize(file.size() / 2));
         }},
        {"emptied",
         [](QFile &file) {
             ASSERT_TRUE(file.resize(0));
         }},
    };
    for (const auto &damaged : cases) {
        SCOPED_TRACE(damaged.name);
        const Answer made = call("POST", QStringLiteral("/backups"), owner);
        ASSERT_EQ(made.status, 201);
        // The first entry is this round's backup, because each round ends by deleting the one it
        // made.
        const QString id = made.array().first()[QStringLiteral("id")].toString();
        QFile file(folder.filePath(id + QStringLiteral(".json")));
        damaged.damage(file);
        const Answer read = call("GET", QStringLiteral("/backups/") + id, owner);
        // 410 tells a listed backup whose content is lost apart from an unknown id, which is 404
        // at the end of the round. The error code is for programs and the message for people.
        EXPECT_EQ(read.status, 410);
        EXPECT_EQ(read.errorCode(), QStringLiteral("backup_missing"));
        EXPECT_TRUE(read.errorMessage().contains(QStringLiteral("missing or damaged")))
            << qPrintable(read.errorMessage());
        EXPECT_FALSE(read.object().contains(QStringLiteral("backup")));
        // Deleting it still works, and then it is not found.
        EXPECT_EQ(call("DELETE", QStringLiteral("/backups/") + id, owner).status, 204);
        EXPECT_EQ(call("GET", QStringLiteral("/backups/") + id, owner).status, 404);
    }
}

// Deleting a company left its kept backups' files and its parties' numbers of the running entries behind
// until the next start (or for good): they go with the company.
TEST_F(BackupTest, DeletingACompanyTakesItsKeptBackupsFilesAndItsPartiesEntriesWithIt)
{
    const QString owner = ownerToken();
    // A sale in the demo company gives it a row in party_keys as well. Without one, the deletion
    // further down could clear the whole table and the test would not notice.
    ASSERT_EQ(call("POST", QStringLiteral("/invoices"), owner,
                   QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                {QStringLiteral("partyId"), firstPartyId(owner)},
                                {QStringLiteral("lines"), linesComingTo(100)}})
                  .status,
              201);
    const Answer created = call("POST", QStringLiteral("/firms"), owner,
                                QJsonObject {{QStringLiteral("firmName"), QStringLiteral("Short Lived")},
                                             {QStringLiteral("stateCode"), QStringLiteral("29")}});
    ASSERT_EQ(created.status, 201) << qPrintable(created.errorMessage());
    const QString firmId = idOf(created);
    const QString token = switchFirm(owner, firmId);
    ASSERT_FALSE(token.isEmpty());
    const Answer party = call("POST", QStringLiteral("/parties"), token,
                              QJsonObject {{QStringLiteral("name"), QStringLiteral("Gone Traders")}});
    ASSERT_EQ(party.status, 201) << qPrintable(party.errorMessage());
    const Answer sale = call("POST", QStringLiteral("/invoices"), token,
                             QJsonObject {{QStringLiteral("type"), QStringLiteral("sale")},
                                          {QStringLiteral("partyId"), idOf(party)},
                                          {QStringLiteral("lines"), linesComingTo(250)}});
    ASSERT_EQ(sale.status, 201) << qPrintable(sale.errorMessage());
    const Answer kept = call("POST", QStringLiteral("/backups"), token);
    ASSERT_EQ(kept.status, 201);
    const QDir folder(databasePath() + QStringLiteral("-backups"));
    const QString file = kept.array().first()[QStringLiteral("id")].toString() + QStringLiteral(".json");
    ASSERT_TRUE(folder.exists(file));
    // Rows of one company. The same query runs before the deletion, expecting 1, and after it,
    // expecting 0.
    const QString keys = QStringLiteral("SELECT COUNT(*) FROM party_keys WHERE firm_id = '%1'").arg(firmId);
    ASSERT_EQ(countIn(databasePath(), keys), 1);
    // One billed party in each of the two companies. After the deletion the total must fall to 1,
    // the demo company's.
    ASSERT_EQ(countIn(databasePath(), QStringLiteral("SELECT COUNT(*) FROM party_keys")), 2);

    // Sent with the demo company's token, so the token's own company stays in place while the
    // other one goes.
    const Answer deleted = call("DELETE", QStringLiteral("/firms/") + firmId, owner,
                                QJsonObject {{QStringLiteral("name"), QStringLiteral("Short Lived")}});
    ASSERT_EQ(deleted.status, 200) << qPrintable(deleted.errorMessage());
    EXPECT_FALSE(folder.exists(file));
    EXPECT_EQ(countIn(databasePath(), keys), 0);
    // Entries point to a party by its key, so an entry without a matching key belongs to nobody.
    // Checking both tables shows that the entries went together with the keys.
    EXPECT_EQ(countIn(databasePath(),
                      QStringLiteral("SELECT COUNT(*) FROM party_entries WHERE party NOT IN (SELECT key FROM "
                                     "party_keys)")),
              0);
    // The other company keeps its own.
    EXPECT_EQ(countIn(databasePath(), QStringLiteral("SELECT COUNT(*) FROM party_keys")), 1);
}

// The database and the kept backups were made readable by every account of the machine (0644, folders 0755):
// each holds whole companies. Files 0600 and folders 0700 under a umask that takes nothing away, and those an
// earlier version made are made so on the next start.
class OwnFilesTest : public DevServerTest
{
protected:
    // umask() sets the process's mask and returns the old one, which is kept and put back by the
    // destructor so that later tests are not affected. With a mask of 0, the modes seen on disk
    // are exactly those asked for when the files were made. The constructor runs before SetUp(),
    // so the mask is in force by then.
    OwnFilesTest()
        : m_umask(::umask(0))
    { }
    ~OwnFilesTest() override { ::umask(m_umask); }

    // Returns the permission bits, or -1 when the path can't be read. As -1 matches no mode, a
    // missing file fails the comparison instead of passing.
    static int modeOf(const QString &path)
    {
        struct stat info
        { };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    }

    mode_t m_umask;
};

TEST_F(OwnFilesTest, TheDatabaseKeptBackupsAndSpooledBodiesAreTheServicesAloneWhateverTheUmask)
{
    const QString owner = ownerToken();
    const Answer made = call("POST", QStringLiteral("/backups"), owner);
    ASSERT_EQ(made.status, 201);
    const QString backups = databasePath() + QStringLiteral("-backups");
    const QString kept = backups + QLatin1Char('/') + made.array().first()[QStringLiteral("id")].toString()
        + QStringLiteral(".json");
    const QString bodies = databasePath() + QStringLiteral("-bodies");
    const auto expectOwn = [&] {
        // SQLite's "-wal" and "-shm" files hold or describe the same data as the main file, so
        // they need the same mode. They exist beside an open database, and so this check is made
        // while the service runs.
        for (const QString &file : QStringList {databasePath(), databasePath() + QStringLiteral("-wal"),
                                                databasePath() + QStringLiteral("-shm"), kept}) {
            SCOPED_TRACE(file.toStdString());
            EXPECT_EQ(modeOf(file), 0600);
        }
        EXPECT_EQ(modeOf(backups), 0700);
        EXPECT_EQ(modeOf(bodies), 0700);
    };
    expectOwn();

    // Made open to all by an earlier version: kept to the owner from the next start.
    stopService();
    // Opened up while the service is stopped, so that the narrowing can be put down to the next
    // start and not to some later write.
    for (const QString &file : QStringList {databasePath(), kept})
        ::chmod(QFile::encodeName(file).constData(), 0644);
    for (const QString &folder : QStringList {backups, bodies})
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    startService();
    // A kept backup that is still listed shows that tightening the modes did not lock the service
    // out of its own files.
    EXPECT_EQ(call("GET", QStringLiteral("/backups"), owner).array().size(), 1);
    expectOwn();
}

// Backups kept by earlier versions, their content inside the listing or in a record of its own in the
// database, are still read and restored.
TEST_F(BackupTest, BackupsKeptInTheDatabaseByEarlierVersionsAreStillReadAndRestored)
{
    const QString owner = ownerToken();
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
        const Answer made = call("POST", QStringLiteral("/backups"), owner);
        ASSERT_EQ(made.status, 201);
        // The answer is the whole list and not just the new backup, so ids not seen before are
        // picked out. `ids` ends up in the order the backups were made.
        for (const QJsonValue &kept : made.array()) {
            if (!ids.contains(kept[QStringLiteral("id")].toString()))
                ids.append(kept[QStringLiteral("id")].toString());
        }
    }
    ASSERT_EQ(ids.size(), 2);
    stopService();
    const QDir folder(databasePath() + QStringLiteral("-backups"));
    QList<QByteArray> contents;
    for (const QString &id : ids) {
        QFile file(folder.filePath(id + QStringLiteral(".json")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents.append(file.readAll());
        file.close();
        // With the file removed, the content can be read from the database alone, so a pass can't
        // come from the file.
        file.remove();
    }
    {
        // The connection and its query live in a block of their own because both must be gone
        // before removeDatabase(); Qt warns that a connection is still in use otherwise. The
        // service is stopped, so nothing else writes to the file meanwhile.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backup-older"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // The first older form: the content sits inside the listing's own record. json() makes
        // SQLite insert it as an object; without it the content would be stored as a quoted
        // string. One affected row proves that the listing was found.
        query.prepare(
            QStringLiteral("UPDATE records SET body = json_set(body, '$.backup', json(:content)) WHERE "
                           "collection = 'server-backups' AND id = :id"));
        query.bindValue(QStringLiteral(":content"), QString::fromUtf8(contents[0]));
        query.bindValue(QStringLiteral(":id"), ids[0]);
        EXPECT_TRUE(query.exec());
        EXPECT_EQ(query.numRowsAffected(), 1);
        // The second older form: the listing stays as it is, and the content goes into a separate
        // record under the same id and firm.
        query.prepare(QStringLiteral("INSERT INTO records (firm_id, collection, id, body) VALUES (:firm, "
                                     "'server-backup-contents', :id, :content)"));
        query.bindValue(QStringLiteral(":firm"),
                        tokenPayload(owner).value(QStringLiteral("firmId")).toString());
        query.bindValue(QStringLiteral(":id"), ids[1]);
        query.bindValue(QStringLiteral(":content"), QString::fromUtf8(contents[1]));
        EXPECT_TRUE(query.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backup-older"));
    startService();

    const QJsonArray listed = call("GET", QStringLiteral("/backups"), owner).array();
    ASSERT_EQ(listed.size(), 2);
    for (const QString &id : ids) {
        SCOPED_TRACE(id.toStdString());
        // Matters most for the first form, whose stored listing now holds the whole content: the
        // list must leave it out.
        for (const QJsonValue &kept : listed)
            EXPECT_FALSE(kept.toObject().contains(QStringLiteral("backup")));
        const QJsonObject backup = call("GET", QStringLiteral("/backups/") + id, owner)
                                       .object()
                                       .value(QStringLiteral("backup"))
                                       .toObject();
        EXPECT_EQ(backup.value(QStringLiteral("tables"))[QStringLiteral("parties")].toArray(),
                  call("GET", QStringLiteral("/parties"), owner).array());
        // Both forms have to restore, not just read, so the content must have come through the
        // database unchanged in shape.
        EXPECT_EQ(call("POST", QStringLiteral("/firms/restore"), owner,
                       QJsonObject {{QStringLiteral("backup"), backup}})
                      .status,
                  201);
    }
}

// Each backup holds the whole company: those made by hand are capped per company, the oldest dropped, and
// the answer names what was dropped.
TEST_F(BackupTest, HandMadeBackupsAreCappedTheOldestDroppedAndSaidInTheAnswer)
{
    const QString owner = ownerToken();
    QStringList made; // ids, oldest first
    QStringList names;
    Answer last;
    // The cap is ten. Rounds 0 to 9 fill it, and rounds 10 and 11 each push one out, the first and
    // the second backup made.
    for (int i = 0; i < 12; ++i) {
        last = call("POST", QStringLiteral("/backups"), owner);
        ASSERT_EQ(last.status, 201);
        QJsonObject newest;
        // The new backup is known by an id not seen before, so the test does not depend on the
        // order of the list.
        for (const QJsonValue &backup : last.array()) {
            if (!made.contains(backup[QStringLiteral("id")].toString()))
                newest = backup.toObject();
        }
        ASSERT_FALSE(newest.isEmpty());
        made.append(newest[QStringLiteral("id")].toString());
        names.append(newest[QStringLiteral("fileName")].toString());
        const QJsonArray dropped = newest[QStringLiteral("droppedOldest")].toArray();
        if (i < 10) {
            EXPECT_TRUE(dropped.isEmpty()) << i;
        } else {
            // For round 10 the name expected is names[0], and for round 11 it is names[1]: the
            // oldest goes first, one for each new backup.
            ASSERT_EQ(dropped.size(), 1) << i;
            EXPECT_EQ(dropped[0].toString(), names[i - 10]);
        }
    }
    QStringList listed;
    for (const QJsonValue &backup : call("GET", QStringLiteral("/backups"), owner).array())
        listed.append(backup[QStringLiteral("id")].toString());
    // made[0] and made[1] are gone and made[11] is there, so the cap drops old backups and does
    // not refuse new ones.
    EXPECT_EQ(listed.size(), 10);
    EXPECT_FALSE(listed.contains(made[0]));
    EXPECT_FALSE(listed.contains(made[1]));
    EXPECT_TRUE(listed.contains(made[11]));
    EXPECT_EQ(call("GET", QStringLiteral("/backups/") + made[0], owner).status, 404);
    // What a dropped backup held goes with it.
    EXPECT_EQ(countIn(databasePath(),
                      QStringLiteral("SELECT COUNT(*) FROM records WHERE collection LIKE 'server-backup%'")),
              10);
    // Files are counted apart from the listings: a dropped backup whose file stayed would still
    // take up the disk although no list shows it.
    EXPECT_EQ(QDir(databasePath() + QStringLiteral("-backups")).entryList(QDir::Files).size(), 10);
}

TEST_F(BackupTest, AnAutomaticBackupIsMadeOnceWhenDueAndNotWhileOff)
{
    const QString owner = ownerToken();
    // Turned off before the first listing, because a listing is what makes an automatic backup
    // when one is due. The empty list that follows proves that the setting is obeyed.
    ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                   QJsonObject {{QStringLiteral("settings"),
                                 QJsonObject {{QStringLiteral("autoBackup"), QStringLiteral("off")}}}})
                  .status,
              200);
    EXPECT_TRUE(call("GET", QStringLiteral("/backups"), owner).array().isEmpty());
    ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                   QJsonObject {{QStringLiteral("settings"),
                                 QJsonObject {{QStringLiteral("autoBackup"), QStringLiteral("daily")},
                                              {QStringLiteral("autoBackupKeep"), 2}}}})
                  .status,
              200);
    // This listing finds a backup due and makes it, so it already holds one. The next listing
    // finds none due and must not add a second, even though up to two may be kept.
    ASSERT_EQ(call("GET", QStringLiteral("/backups"), owner).array().size(), 1);
    const QJsonArray again = call("GET", QStringLiteral("/backups"), owner).array();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.first().toObject().value(QStringLiteral("kind")).toString(), QStringLiteral("auto"));

    // Deleted by the user, it stays deleted: the next automatic backup is due a day after this one was made.
    const QString id = again.first().toObject().value(QStringLiteral("id")).toString();
    ASSERT_EQ(call("DELETE", QStringLiteral("/backups/") + id, owner).status, 204);
    // When the next one is due does not depend on which backups still exist; if it did, this
    // listing would make a new one at once.
    EXPECT_TRUE(call("GET", QStringLiteral("/backups"), owner).array().isEmpty());
}

TEST_F(BackupTest, DriveIsUnconfiguredWithoutAClientId)
{
    const QString owner = ownerToken();
    const QJsonObject status = call("GET", QStringLiteral("/backups/drive/status"), owner).object();
    // Both defaults are true, so a status answer that lacks one of the fields fails here instead
    // of being read as "no".
    EXPECT_FALSE(status.value(QStringLiteral("configured")).toBool(true));
    EXPECT_FALSE(status.value(QStringLiteral("connected")).toBool(true));
    EXPECT_EQ(call("GET", QStringLiteral("/backups/drive/auth-url"), owner).status, 400);
}

class DriveBackupTest : public DevServerTest
{
public:
    // The client id is put into the limits in the constructor, ahead of SetUp(). It is the one
    // difference from the fixture used in the test above.
    DriveBackupTest() { m_limits.driveClientId = QStringLiteral("client-7"); }
};

TEST_F(DriveBackupTest, AConfiguredServerOffersAGoogleSignInAddress)
{
    const QString owner = ownerToken();
    const QJsonObject status = call("GET", QStringLiteral("/backups/drive/status"), owner).object();
    EXPECT_TRUE(status.value(QStringLiteral("configured")).toBool());
    // Having a client id makes the server configured; being connected is a separate state that
    // takes a finished sign-in, which this test never does.
    EXPECT_FALSE(status.value(QStringLiteral("connected")).toBool(true));
    const QUrl url(call("GET", QStringLiteral("/backups/drive/auth-url"), owner)
                       .object()
                       .value(QStringLiteral("url"))
                       .toString());
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("accounts.google.com"));
    EXPECT_TRUE(url.query().contains(QStringLiteral("client_id=client-7")));
    // Disconnecting when nothing was connected is not an error, so a client may send it without
    // asking for the status first.
    EXPECT_EQ(call("DELETE", QStringLiteral("/backups/drive"), owner).status, 204);
}

// A large restore is stored a part at a time; one cut short by a stop leaves nothing behind, and the
// company's list and the next restore are as if it had never begun.
TEST_F(BackupTest, ARestoreCutShortByAStopLeavesNothingBehind)
{
    const QString owner = ownerToken();
    const QJsonObject backup = backupWithParties(5000);
    // The request is built by hand because call() returns an Answer and so comes back only with
    // the result, while this test needs the restore still under way.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/firms/restore").arg(m_port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + owner.toLatin1());
    std::unique_ptr<QNetworkReply> restore(m_network.post(
        request,
        QJsonDocument(QJsonObject {{QStringLiteral("backup"), backup}}).toJson(QJsonDocument::Compact)));

    // Counts straight from the database file. While a restore is being stored, its records have no
    // company yet, so a count above zero means that a part has been committed.
    const auto strayRecords = [this] {
        return countIn(databasePath(), kStrayRecords);
    };
    // Stopped once a part of the records is stored and committed.
    ASSERT_TRUE(waitUntil([&] { return strayRecords() > 0 || restore->isFinished(); }, 120000));
    // Had the restore finished first, the rest would test nothing about a stop. The wait above
    // ends on either event, so a fast machine fails here with a clear message instead of waiting
    // out the two minutes.
    ASSERT_FALSE(restore->isFinished()) << "the restore ended before it could be cut short";
    stopService();
    startService();

    // Taken away beside the requests once the service listens.
    EXPECT_TRUE(waitUntil([&] { return strayRecords() == 0; }));
    // The interrupted company never shows in the list, so its owner sees no half-filled company to
    // open or delete.
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 1);
    const Answer again = call("POST", QStringLiteral("/firms/restore"), owner,
                              QJsonObject {{QStringLiteral("backup"), backupWithParties(20)}});
    ASSERT_EQ(again.status, 201);
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 2);
    const QString inNew = switchFirm(owner, again.object().value(QStringLiteral("id")));
    // Exactly the 20 parties of the second backup: none of the 5,000 from the interrupted one
    // ended up in the new company.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), inNew).array().size(), 20);
}

TEST_F(BackupTest, OtherClientsAreAnsweredWhileALargeRestoreRuns)
{
    const QString owner = ownerToken();
    constexpr int kParties = 2000;
    QJsonArray parties;
    // Ids and phone numbers are derived from the index so that they don't repeat: index 0 gets
    // 9100000000 and index 1999 gets 9100001999, both ten digits long.
    for (int i = 0; i < kParties; ++i)
        parties.append(QJsonObject {{QStringLiteral("id"), QStringLiteral("p%1").arg(i)},
                                    {QStringLiteral("name"), QStringLiteral("Party %1").arg(i)},
                                    {QStringLiteral("phone"), QStringLiteral("9%1").arg(100000000 + i)}});
    // Built by hand with a firm name and a single collection, which also shows that a backup may
    // leave out the other collections.
    const QJsonObject backup {
        {QStringLiteral("format"), QStringLiteral("orvane-backup")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("firm"), QJsonObject {{QStringLiteral("name"), QStringLiteral("Big Shop")}}},
        {QStringLiteral("tables"), QJsonObject {{QStringLiteral("parties"), parties}}}};
    const auto request = [&](const QString &path) {
        QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1%2").arg(m_port).arg(path)));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        r.setRawHeader("Authorization", "Bearer " + owner.toLatin1());
        return r;
    };
    std::unique_ptr<QNetworkReply> restore(m_network.post(
        request(QStringLiteral("/firms/restore")),
        QJsonDocument(QJsonObject {{QStringLiteral("backup"), backup}}).toJson(QJsonDocument::Compact)));

    // Once the backup is sent, another client lists the items and adds a party.
    QNetworkAccessManager other;
    // Declared after `other`, so the replies are destroyed before it. A QNetworkAccessManager owns
    // its replies and would otherwise delete them first, leaving these pointers to delete them
    // again.
    std::unique_ptr<QNetworkReply> list, added;
    bool restoredBeforeTheList = false;
    bool asked = false;
    QObject::connect(restore.get(), &QNetworkReply::uploadProgress, restore.get(),
                     [&](qint64 sent, qint64 total) {
                         // Progress is reported many times, and the total is -1 while unknown. The
                         // other client starts once, when all bytes are out; `asked` keeps a
                         // repeated final report from sending it again.
                         if (total <= 0 || sent < total || asked)
                             return;
                         asked = true;
                         // The short delay gives the service time to take up the restore, so that
                         // the list arrives during it. Passing the reply as context drops the
                         // callback should the reply be destroyed first.
                         QTimer::singleShot(100, restore.get(), [&] {
                             list.reset(other.get(request(QStringLiteral("/items"))));
                             // Noted at the moment the list is answered. Looking after the wait
                             // below would be too late, as both requests have ended by then.
                             QObject::connect(list.get(), &QNetworkReply::finished, list.get(),
                                              [&] { restoredBeforeTheList = restore->isFinished(); });
                             added.reset(other.post(request(QStringLiteral("/parties")),
                                                    QByteArrayLiteral("{\"name\":\"Walk-in Buyer\"}")));
                         });
                     });
    // `list` and `added` are empty until the timer fires, so they are tested before they are used.
    ASSERT_TRUE(waitUntil(
        [&] { return restore->isFinished() && list && list->isFinished() && added && added->isFinished(); },
        120000));

    EXPECT_EQ(list->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_FALSE(QJsonDocument::fromJson(list->readAll()).array().isEmpty());
    EXPECT_FALSE(restoredBeforeTheList) << "the list waited for the restore";
    // A write that came meanwhile is done after the restore, and both are kept.
    EXPECT_EQ(added->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    const QJsonObject restored = QJsonDocument::fromJson(restore->readAll()).object();
    ASSERT_EQ(restore->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    // The three parties of the demo company and the one added during the restore. It went to the
    // company of its token and not to the one being restored, which holds exactly its own 2,000
    // below.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), owner).array().size(), 4);
    const QString inNew = switchFirm(owner, restored.value(QStringLiteral("id")));
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), inNew).array().size(), kParties);
}

// Restores, imports and the whole backup held between their parts, with other clients' requests beside them.
class HeldLongWorkTest : public HeldLongWorkTestBase
{
protected:
    QNetworkRequest request(const QString &path, const QString &token) const
    {
        QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1%2").arg(m_port).arg(path)));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return r;
    }

    // Sends `body` to `path` and waits until the work comes to its hold; fails the test when it ends first.
    std::unique_ptr<QNetworkReply> startHeld(const QByteArray &method, const QString &path,
                                             const QString &token, const QJsonObject &body = {})
    {
        // The method is passed as bytes so that one helper serves GET and POST. An empty object
        // means that no body is sent, which suits a GET.
        std::unique_ptr<QNetworkReply> work(m_network.sendCustomRequest(
            request(path, token), method,
            body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact)));
        // Waits for either event, so work that never reaches the hold fails at once below and not
        // after two minutes. m_held stays set afterwards, so a test that holds work twice must
        // clear it in between.
        EXPECT_TRUE(waitUntil([&] { return m_held.load() || work->isFinished(); }, 120000));
        EXPECT_FALSE(work->isFinished()) << "the work ended without coming to its hold";
        return work;
    }

    // A till bill of 100 from another client: its status, and whether it was answered while the work was
    // held.
    std::pair<int, bool> tillBill(const QString &token)
    {
        // The bill goes through a manager of its own, as a second program would send it, apart
        // from the one that carries the held work.
        QNetworkAccessManager other;
        const QJsonObject bill {{QStringLiteral("type"), QStringLiteral("sale")},
                                {QStringLiteral("isCash"), true},
                                {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                                {QStringLiteral("lines"), linesComingTo(100)}};
        std::unique_ptr<QNetworkReply> posted(other.post(request(QStringLiteral("/invoices"), token),
                                                         QJsonDocument(bill).toJson(QJsonDocument::Compact)));
        bool answeredWhileHeld = false;
        // m_holding is read in the signal, at the moment the answer comes. Read after the wait, it
        // could already have changed and would say nothing about the order.
        QObject::connect(posted.get(), &QNetworkReply::finished, posted.get(),
                         [&] { answeredWhileHeld = m_holding.load(); });
        EXPECT_TRUE(waitUntil([&] { return posted->isFinished(); }));
        return {posted->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), answeredWhileHeld};
    }

    // Lets the held work go on and waits for its answer.
    Answer finish(QNetworkReply *work)
    {
        // The held work waits on this semaphore, so anything that has to happen during the hold
        // must be done before finish() is called.
        m_letGo.release();
        EXPECT_TRUE(waitUntil([&] { return work->isFinished(); }, 120000));
        const QJsonDocument answer = QJsonDocument::fromJson(work->readAll());
        // Gives the same kind of value as call(), with the body as an array or an object, so that
        // tests can check both alike.
        return Answer {work->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                       answer.isArray() ? QJsonValue(answer.array()) : QJsonValue(answer.object())};
    }
};

// Another client's read does not wait behind a restore, whatever a part of its storing takes, and the
// restored company appears only once complete.
TEST_F(HeldLongWorkTest, AReadIsAnsweredWhileARestoreIsHeldBetweenItsParts)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    // Hides the fixture's own request(), taking the same arguments and building the same headers.
    const auto request = [this](const QString &path, const QString &token) {
        QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1%2").arg(m_port).arg(path)));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return r;
    };
    constexpr int kParties = 3000;
    std::unique_ptr<QNetworkReply> restore(
        m_network.post(request(QStringLiteral("/firms/restore"), owner),
                       QJsonDocument(QJsonObject {{QStringLiteral("backup"), backupWithParties(kParties)}})
                           .toJson(QJsonDocument::Compact)));
    // m_held tells that the work has come to its pause. The check that the restore has not ended
    // then makes sure that the list below is really sent during it.
    ASSERT_TRUE(waitUntil([&] { return m_held.load() || restore->isFinished(); }, 120000));
    ASSERT_FALSE(restore->isFinished()) << "the restore ended without coming to its hold";

    QNetworkAccessManager other;
    std::unique_ptr<QNetworkReply> list(other.get(request(QStringLiteral("/items"), salesman)));
    bool listedWhileHeld = false;
    // Records whether the hold was still in force when the list was answered; an answer that came
    // after the release would prove nothing.
    QObject::connect(list.get(), &QNetworkReply::finished, list.get(),
                     [&] { listedWhileHeld = m_holding.load(); });
    ASSERT_TRUE(waitUntil([&] { return list->isFinished(); }));
    EXPECT_TRUE(listedWhileHeld) << "the list waited for the restore";
    EXPECT_EQ(list->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_FALSE(QJsonDocument::fromJson(list->readAll()).array().isEmpty());
    // A part is stored, and no company holds it yet.
    if (m_holding) {
        // Asked only while the hold lasts. Once the work goes on, its records soon belong to the
        // finished company and a count of zero would be right.
        EXPECT_GT(countIn(databasePath(), kStrayRecords), 0);
    }

    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return restore->isFinished(); }, 120000));
    ASSERT_EQ(restore->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    const QJsonObject restored = QJsonDocument::fromJson(restore->readAll()).object();
    // Once the restore has answered, its records all belong to a company, so the count that was
    // above zero during the hold is back to none.
    EXPECT_EQ(countIn(databasePath(), kStrayRecords), 0);
    EXPECT_EQ(call("GET", QStringLiteral("/firms"), owner).array().size(), 2);
    const QString inNew = switchFirm(owner, restored.value(QStringLiteral("id")));
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), inNew).array().size(), kParties);
}

// A till bill is answered while a restore is held between two parts of its storing, and the company comes
// back whole, with the bill kept in the company it was made in.
TEST_F(HeldLongWorkTest, ATillBillIsAnsweredWhileARestoreIsHeldBetweenItsParts)
{
    const QString owner = ownerToken();
    constexpr int kParties = 3000;
    const std::unique_ptr<QNetworkReply> restore =
        startHeld("POST", QStringLiteral("/firms/restore"), owner,
                  {{QStringLiteral("backup"), backupWithParties(kParties)}});
    // Counted during the hold and before the bill, so that the later count shows the bill as the
    // one addition.
    const int invoicesBefore = call("GET", QStringLiteral("/invoices"), owner).array().size();

    const auto [status, answeredWhileHeld] = tillBill(salesmanToken());
    EXPECT_EQ(status, 201);
    EXPECT_TRUE(answeredWhileHeld) << "the bill waited for the restore";

    const Answer restored = finish(restore.get());
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), owner).array().size(), invoicesBefore + 1);
    const QString inNew = switchFirm(owner, restored.object().value(QStringLiteral("id")));
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), inNew).array().size(), kParties);
    // The bill was made while the new company was being stored, and it must not leak into it. The
    // owner's company gained it just above.
    EXPECT_TRUE(call("GET", QStringLiteral("/invoices"), inNew).array().isEmpty());
}

// A till bill is answered while an import is held between two parts, and every record sent is imported.
TEST_F(HeldLongWorkTest, ATillBillIsAnsweredWhileAnImportIsHeldBetweenItsParts)
{
    const QString owner = ownerToken();
    const int partiesBefore = call("GET", QStringLiteral("/parties"), owner).array().size();
    constexpr int kParties = 3000;
    QJsonArray parties;
    // The parties carry a name and nothing else: an import needs no ids, unlike a backup, whose
    // records are refused without them.
    for (int i = 0; i < kParties; ++i)
        parties.append(QJsonObject {{QStringLiteral("name"), QStringLiteral("Imported %1").arg(i)}});
    const std::unique_ptr<QNetworkReply> import =
        startHeld("POST", QStringLiteral("/parties/import"), owner, {{QStringLiteral("parties"), parties}});

    const auto [status, answeredWhileHeld] = tillBill(salesmanToken());
    EXPECT_EQ(status, 201);
    EXPECT_TRUE(answeredWhileHeld) << "the bill waited for the import";

    const Answer imported = finish(import.get());
    ASSERT_EQ(imported.status, 200) << qPrintable(imported.errorMessage());
    EXPECT_EQ(imported.object().value(QStringLiteral("created")).toInt(), kParties);
    // The earlier count plus 3,000, so no part was lost or stored twice when the import went on
    // after its pause.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), owner).array().size(), partiesBefore + kParties);
    // While an import runs, work_rows notes what it has stored, so that it can be taken back. A
    // finished import must clear its notes, or a later start would treat the records as unfinished
    // work.
    EXPECT_EQ(countIn(databasePath(), QStringLiteral("SELECT COUNT(*) FROM work_rows")), 0);
}

// A till bill is answered while the whole backup is read, and the backup is the company as it was when it
// began: the bill made meanwhile is not in it, though its documents were read after the bill was stored.
TEST_F(HeldLongWorkTest, ATillBillIsAnsweredWhileTheBackupIsReadFromOneSnapshot)
{
    const QString owner = ownerToken();
    // Read before the backup starts, because these are the state it has to show, whatever is
    // written during it.
    const QJsonArray invoicesBefore = call("GET", QStringLiteral("/invoices"), owner).array();
    const QJsonArray partiesBefore = call("GET", QStringLiteral("/parties"), owner).array();
    const std::unique_ptr<QNetworkReply> backup = startHeld("GET", QStringLiteral("/backup"), owner);

    const auto [status, answeredWhileHeld] = tillBill(salesmanToken());
    EXPECT_EQ(status, 201);
    EXPECT_TRUE(answeredWhileHeld) << "the bill waited for the backup";

    const Answer read = finish(backup.get());
    ASSERT_EQ(read.status, 200);
    const QJsonObject tables = read.object().value(QStringLiteral("tables")).toObject();
    // The bill has been stored by now, as the 201 showed, yet the backup still has the earlier
    // number of invoices. The live list, checked after the parties, has one more.
    EXPECT_EQ(tables.value(QStringLiteral("invoices")).toArray().size(), invoicesBefore.size());
    EXPECT_EQ(tables.value(QStringLiteral("parties")).toArray().size(), partiesBefore.size());
    EXPECT_EQ(call("GET", QStringLiteral("/invoices"), owner).array().size(), invoicesBefore.size() + 1);
    // And it restores as the company it was.
    const Answer restored = call("POST", QStringLiteral("/firms/restore"), owner,
                                 QJsonObject {{QStringLiteral("backup"), read.object()}});
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    const QString inNew = switchFirm(owner, restored.object().value(QStringLiteral("id")));
    // The parties are compared whole and not by count, so the backup taken beside a write is also
    // complete enough to rebuild the company.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), inNew).array(), partiesBefore);
}

// A till bill is answered while a backup kept on the server is read, made by hand or by the schedule when a
// listing finds it due, and the kept backup is the company as it was when it began.
TEST_F(HeldLongWorkTest, ATillBillIsAnsweredWhileAKeptBackupIsRead)
{
    const QString owner = ownerToken();
    const QString salesman = salesmanToken();
    // Switches the daily backup on before any backup exists, so one is due and the first listing
    // in the loop has to make it.
    ASSERT_EQ(call("PATCH", QStringLiteral("/firm"), owner,
                   QJsonObject {{QStringLiteral("settings"),
                                 QJsonObject {{QStringLiteral("autoBackup"), QStringLiteral("daily")}}}})
                  .status,
              200);
    // The listing comes first and takes the automatic backup that is due, answering 200 for a
    // read. The second case makes one by hand and answers 201 for something created.
    const struct
    {
        QByteArray method;
        int status;
        const char *kind;
    } cases[] = {{"GET", 200, "auto"}, {"POST", 201, "manual"}};
    for (const auto &keeping : cases) {
        SCOPED_TRACE(keeping.kind);
        // The flag is still set from the round before. Left so, startHeld() would return at once
        // and the bill might be sent before the work had paused.
        m_held = false;
        // Counted anew in each round, because the bill of the first round belongs in the backup of
        // the second.
        const int invoicesBefore = call("GET", QStringLiteral("/invoices"), owner).array().size();
        const std::unique_ptr<QNetworkReply> kept =
            startHeld(keeping.method, QStringLiteral("/backups"), owner);

        const auto [status, answeredWhileHeld] = tillBill(salesman);
        EXPECT_EQ(status, 201);
        EXPECT_TRUE(answeredWhileHeld) << "the bill waited for the backup";

        const Answer listed = finish(kept.get());
        ASSERT_EQ(listed.status, keeping.status) << qPrintable(listed.errorMessage());
        QString id;
        // By the second round the list holds both backups, so the one wanted is picked by its
        // kind.
        for (const QJsonValue &backup : listed.array()) {
            if (backup[QStringLiteral("kind")].toString() == QLatin1String(keeping.kind))
                id = backup[QStringLiteral("id")].toString();
        }
        ASSERT_FALSE(id.isEmpty());
        const QJsonObject backup = call("GET", QStringLiteral("/backups/") + id, owner)
                                       .object()
                                       .value(QStringLiteral("backup"))
                                       .toObject();
        // One invoice fewer than the company has now: the bill made during the hold is not in the
        // kept backup.
        EXPECT_EQ(backup.value(QStringLiteral("tables"))[QStringLiteral("invoices")].toArray().size(),
                  invoicesBefore);
    }
}

// An import whose sender gives up on it (the screen closed, or its wait for the answer ran out) leaves
// nothing behind: the user saw it fail, so what its parts committed meanwhile goes again.
TEST_F(HeldLongWorkTest, AnImportItsSenderGaveUpOnLeavesNothingBehind)
{
    const QString owner = ownerToken();
    const int partiesBefore = call("GET", QStringLiteral("/parties"), owner).array().size();
    QJsonArray parties;
    for (int i = 0; i < 3000; ++i)
        parties.append(QJsonObject {{QStringLiteral("name"), QStringLiteral("Imported %1").arg(i)}});
    const std::unique_ptr<QNetworkReply> import =
        startHeld("POST", QStringLiteral("/parties/import"), owner, {{QStringLiteral("parties"), parties}});
    // Finds the test's parties by the start of their names, which keeps the demo company's own out
    // of the count. It reads what is committed, past the service.
    const QString importedSql = QStringLiteral(
        "SELECT COUNT(*) FROM records WHERE collection = 'parties' AND body LIKE '%Imported %'");
    // Unless a part was already committed, there would be nothing to take back and the test would
    // pass without showing anything.
    ASSERT_GT(countIn(databasePath(), importedSql), 0) << "no part was committed before the hold";

    import->abort();
    // The order matters: the service must know that the caller has gone before the work may go on.
    // Released earlier, the import could finish and keep its records.
    ASSERT_TRUE(waitUntil([&] { return m_callerGone.load(); }));
    m_letGo.release();
    // Once its notes of what it stored are gone, the import has ended.
    ASSERT_TRUE(waitUntil(
        [&] { return countIn(databasePath(), QStringLiteral("SELECT COUNT(*) FROM work_rows")) == 0; },
        120000));
    EXPECT_EQ(countIn(databasePath(), importedSql), 0);
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), owner).array().size(), partiesBefore);
    // The service goes on taking imports.
    const Answer next = call("POST", QStringLiteral("/parties/import"), owner,
                             QJsonObject {{QStringLiteral("parties"), QJsonArray {parties.first()}}});
    ASSERT_EQ(next.status, 200) << qPrintable(next.errorMessage());
    EXPECT_EQ(next.object().value(QStringLiteral("created")).toInt(), 1);
}

// An import is committed a part at a time; one cut short by a stop is taken away whole on the next start.
TEST_F(BackupTest, AnImportCutShortByAStopLeavesNothingBehind)
{
    const QString owner = ownerToken();
    const int partiesBefore = call("GET", QStringLiteral("/parties"), owner).array().size();
    QJsonArray parties;
    // Far more than the held tests send, because nothing pauses this import: it has to last long
    // enough to be stopped between its first committed part and its end.
    for (int i = 0; i < 20000; ++i)
        parties.append(QJsonObject {{QStringLiteral("name"), QStringLiteral("Imported %1").arg(i)}});
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/parties/import").arg(m_port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + owner.toLatin1());
    std::unique_ptr<QNetworkReply> import(m_network.post(
        request,
        QJsonDocument(QJsonObject {{QStringLiteral("parties"), parties}}).toJson(QJsonDocument::Compact)));

    // Stopped once a part of the records is stored and committed.
    const QString importedSql = QStringLiteral(
        "SELECT COUNT(*) FROM records WHERE collection = 'parties' AND body LIKE '%Imported %'");
    ASSERT_TRUE(
        waitUntil([&] { return countIn(databasePath(), importedSql) > 0 || import->isFinished(); }, 120000));
    // As with the restore cut short above, an import that ended too soon is reported here and not
    // mistaken for a successful cleaning.
    ASSERT_FALSE(import->isFinished()) << "the import ended before it could be cut short";
    // The stop comes after a part was committed, so undoing an open transaction is not enough. The
    // next start has to find those records through the notes in work_rows and delete them.
    stopService();
    startService();

    // Taken away beside the requests once the service listens.
    EXPECT_TRUE(waitUntil([&] {
        return countIn(databasePath(), QStringLiteral("SELECT COUNT(*) FROM work_rows")) == 0;
    }));
    // Checked after work_rows is empty, since the notes go once the records they name are gone.
    // The owner's list must then be back to its earlier length.
    EXPECT_EQ(countIn(databasePath(), importedSql), 0);
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), owner).array().size(), partiesBefore);
}

TEST_F(BackupTest, AnOversizedRequestIsRefusedWith413)
{
    // 17 × 1,024 × 1,024 is 17,825,792 letters in one valid JSON string, so the size is the reason
    // for the refusal and not the form of the body.
    const QByteArray huge = "{\"name\":\"" + QByteArray(17 * 1024 * 1024, 'a') + "\"}";
    const Answer answer = callRaw("POST", QStringLiteral("/parties"), ownerToken(), huge);
    EXPECT_EQ(answer.status, 413);
    // The three parties of the demo company, unchanged: nothing of the refused body was stored,
    // and the service still answers after it.
    EXPECT_EQ(call("GET", QStringLiteral("/parties"), ownerToken()).array().size(), 3);
}

} // namespace
} // namespace orvane::test
