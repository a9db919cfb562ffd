/*
 * Checks, over HTTP against a running service, how parties are stored, grouped, protected from
 * deletion and listed with their running balances. A test takes a token from ownerToken(), makes
 * its records through call(), and then reads them back as a client would, so later steps depend on
 * the ids and statuses of earlier ones. Two tests also stop the service, change its SQLite file by
 * hand to look like an older one, and start it again to see that the same answers come back. The
 * company-wide test adds a held import, restores and a deletion, and reads the entry tables
 * directly between them.
 */
#include "devserver_fixture.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

using PartyRoutesTest = DevServerTest;

// Runs a table of values through POST, then shows with one PATCH that an edit is held to the same
// pattern as a new party.
TEST_F(PartyRoutesTest, AGstinOffThePatternIsRefusedAndAGoodOneStoredInCapitals)
{
    const QString token = ownerToken();
    struct Case
    {
        QString gstin;
        int status;
        // Left empty in the refused rows, where the loop moves on before comparing it.
        QString stored;
    };
    // Small letters are accepted and raised to capitals, and an empty value counts as having none.
    // The third value is one character short. The fourth has the full 15 but a 0 in the thirteenth
    // place where the good one has a 1, so a check of length alone would let it through.
    const QList<Case> cases = {
        {u"27aaaca1234c1z5"_s, 201, u"27AAACA1234C1Z5"_s},
        {u""_s, 201, u""_s},
        {u"27AAACA1234C1Z"_s, 400, {}},
        {u"27AAACA1234C0Z5"_s, 400, {}},
    };
    for (const Case &c : cases) {
        const Answer created =
            call("POST", u"/parties"_s, token, QJsonObject {{u"name"_s, u"Gupta"_s}, {u"gstin"_s, c.gstin}});
        // Stops the test on a wrong status, since the checks below read either an error or a
        // stored party depending on it. The value is printed to tell which row failed.
        ASSERT_EQ(created.status, c.status) << c.gstin.toStdString();
        if (c.status == 400) {
            EXPECT_EQ(created.errorMessage(), u"GSTIN must be 15 characters, like 27AAACA1234C1Z5"_s);
            continue;
        }
        EXPECT_EQ(created.object().value(u"gstin"_s).toString(), c.stored);
    }
    // This party is made without a gstin, so the refusal on the next line can come only from the
    // value being patched in.
    const QString id = idOf(call("POST", u"/parties"_s, token, QJsonObject {{u"name"_s, u"Asha"_s}}));
    EXPECT_EQ(call("PATCH", u"/parties/"_s + id, token, QJsonObject {{u"gstin"_s, u"bad"_s}}).status, 400);
}

// Follows one group through create, rename and delete, reading the party again after each step.
// The party itself is not written in between, so what changes in its answer comes from the group.
TEST_F(PartyRoutesTest, GroupsCarryTheirNameToPartiesAndLeaveThemWhenDeleted)
{
    const QString token = ownerToken();
    // The answer to this POST is a list of groups and not the new group alone, so the id has to be
    // looked up by name below.
    const QJsonArray groups =
        call("POST", u"/party-groups"_s, token, QJsonObject {{u"name"_s, u"Retail"_s}}).array();
    QString groupId;
    for (const QJsonValue &g : groups) {
        if (g.toObject().value(u"name"_s) == u"Retail"_s)
            groupId = g.toObject().value(u"id"_s).toString();
    }
    // An empty id would make the later paths point at the whole collection instead of one group,
    // so the test ends here if the name was not found.
    ASSERT_FALSE(groupId.isEmpty());
    const QString id = idOf(
        call("POST", u"/parties"_s, token, QJsonObject {{u"name"_s, u"Asha"_s}, {u"groupId"_s, groupId}}));
    EXPECT_EQ(call("GET", u"/parties/"_s + id, token).object().value(u"groupName"_s), u"Retail"_s);

    ASSERT_EQ(
        call("PATCH", u"/party-groups/"_s + groupId, token, QJsonObject {{u"name"_s, u"Shops"_s}}).status,
        200);
    // The new name must show without the party being saved again: a name copied into the party
    // when it joined the group would still read Retail.
    EXPECT_EQ(call("GET", u"/parties/"_s + id, token).object().value(u"groupName"_s), u"Shops"_s);

    ASSERT_EQ(call("DELETE", u"/party-groups/"_s + groupId, token).status, 200);
    const QJsonObject party = call("GET", u"/parties/"_s + id, token).object();
    // Both keys must be absent altogether. A key left behind with a null or empty value would
    // still count as contained and fail here.
    EXPECT_FALSE(party.contains(u"groupId"_s));
    EXPECT_FALSE(party.contains(u"groupName"_s));
    // The party can still be saved: it no longer names a group that is gone.
    EXPECT_EQ(call("PATCH", u"/parties/"_s + id, token, QJsonObject {{u"phone"_s, u"9000000000"_s}}).status,
              200);
}

// Adds an opening balance, a sale partly paid on the spot, an estimate and a payment, then follows
// the balance from row to row.
TEST_F(PartyRoutesTest, TheStatementRunsFromTheOpeningBalance)
{
    const QString token = ownerToken();
    const QString id = idOf(call("POST", u"/parties"_s, token,
                                 QJsonObject {{u"name"_s, u"Asha"_s},
                                              {u"openingBalance"_s, 100},
                                              {u"openingBalanceDate"_s, u"2025-04-01"_s}}));
    // Posted before the payment below but dated a day after it, so the expected order holds only
    // if rows are sorted by date and not by when they were written.
    ASSERT_EQ(call("POST", u"/invoices"_s, token,
                   QJsonObject {{u"type"_s, u"sale"_s},
                                {u"partyId"_s, id},
                                {u"invoiceDate"_s, u"2025-04-03"_s},
                                {u"lines"_s, linesComingTo(500)},
                                {u"received"_s, 200}})
                  .status,
              201);
    // An estimate is listed in the statement but owes nothing, so its 900 must leave the balance
    // where it was.
    ASSERT_EQ(call("POST", u"/invoices"_s, token,
                   QJsonObject {{u"type"_s, u"estimate"_s},
                                {u"partyId"_s, id},
                                {u"invoiceDate"_s, u"2025-04-04"_s},
                                {u"lines"_s, linesComingTo(900)}})
                  .status,
              201);
    ASSERT_EQ(call("POST", u"/payments"_s, token,
                   QJsonObject {{u"type"_s, u"in"_s},
                                {u"partyId"_s, id},
                                {u"paymentDate"_s, u"2025-04-02"_s},
                                {u"amount"_s, 50}})
                  .status,
              201);

    const Answer statement = call("GET", u"/parties/"_s + id + u"/transactions"_s, token);
    ASSERT_EQ(statement.status, 200);
    const QJsonArray rows = statement.array();
    // The opening and the three records. The 200 received with the sale gets no row of its own; it
    // shows only in the balance of the sale's row.
    ASSERT_EQ(rows.size(), 4);
    const QJsonObject opening = rows.at(0).toObject();
    // The opening row stands for no document or payment, so it carries no id that a client could
    // open.
    EXPECT_FALSE(opening.contains(u"id"_s));
    EXPECT_EQ(opening.value(u"kind"_s), u"opening"_s);
    EXPECT_EQ(opening.value(u"balance"_s).toDouble(), 100);
    QStringList kinds;
    QList<double> balances;
    for (const QJsonValue &row : rows) {
        kinds << row.toObject().value(u"kind"_s).toString();
        balances << row.toObject().value(u"balance"_s).toDouble();
    }
    EXPECT_EQ(kinds, (QStringList {u"opening"_s, u"payment_in"_s, u"sale"_s, u"estimate"_s}));
    // Starting from 100, the payment takes off 50 and leaves 50. The sale adds 500 less the 200
    // received, giving 350, and the estimate keeps it at 350.
    EXPECT_EQ(balances, (QList<double> {100, 50, 350, 350}));
    // An unknown party is an error, not an empty statement.
    EXPECT_EQ(call("GET", u"/parties/nobody/transactions"_s, token).status, 404);
}

// The statement ends on the balance the party shows: a payment in dollars counts at its value in rupees, and
// the TDS withheld on a sale is settled with it.
TEST_F(PartyRoutesTest, TheStatementEndsOnThePartysBalance)
{
    const QString token = ownerToken();
    const QString id = idOf(call("POST", u"/parties"_s, token, QJsonObject {{u"name"_s, u"Asha"_s}}));
    ASSERT_EQ(
        call("POST", u"/invoices"_s, token,
             QJsonObject {
                 {u"type"_s, u"sale"_s},
                 {u"partyId"_s, id},
                 {u"invoiceDate"_s, u"2025-04-03"_s},
                 {u"tdsRate"_s, 2},
                 {u"lines"_s,
                  QJsonArray {QJsonObject {
                      {u"name"_s, u"Rice"_s}, {u"quantity"_s, 1}, {u"price"_s, 5000}, {u"gstRate"_s, 0}}}}})
            .status,
        201);
    // Worth 10 x 83 = 830 rupees. Counted as a bare 10, it would leave the balance far above the
    // limit checked below.
    ASSERT_EQ(call("POST", u"/payments"_s, token,
                   QJsonObject {{u"type"_s, u"in"_s},
                                {u"partyId"_s, id},
                                {u"paymentDate"_s, u"2025-04-04"_s},
                                {u"currencyCode"_s, u"USD"_s},
                                {u"exchangeRate"_s, 83},
                                {u"amount"_s, 10}})
                  .status,
              201);

    // Without the TDS the balance would be exactly 5000 - 830 = 4170, which the strict comparison
    // refuses. Withholding 2% of the 5000, that is 100, brings it below.
    const double balance = call("GET", u"/parties/"_s + id, token).object().value(u"balance"_s).toDouble();
    EXPECT_LT(balance, 5000 - 830); // the TDS is withheld from what the sale leaves owed
    const QJsonArray rows = call("GET", u"/parties/"_s + id + u"/transactions"_s, token).array();
    // The opening row is there even though this party was given no opening balance, followed by
    // the sale and the payment. The count also makes sure that last() below has a row to read.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_DOUBLE_EQ(rows.last().toObject().value(u"balance"_s).toDouble(), balance);
}

// Uses one sale as the only thing naming a party and an item, and tries to delete both while the
// sale stands, after a restart on an altered database, after the sale is edited and after it is
// gone.
TEST_F(PartyRoutesTest, APartyOrItemThatADocumentNamesIsNotDeleted)
{
    const QString owner = ownerToken();
    const Answer party = call("POST", u"/parties"_s, owner, QJsonObject {{u"name"_s, u"Lone Buyer"_s}});
    const Answer item = call("POST", u"/items"_s, owner,
                             QJsonObject {{u"type"_s, u"product"_s}, {u"name"_s, u"Lone Widget"_s}});
    ASSERT_EQ(party.status, 201);
    ASSERT_EQ(item.status, 201);
    const Answer sale = call("POST", u"/invoices"_s, owner,
                             QJsonObject {{u"type"_s, u"sale"_s},
                                          {u"partyId"_s, idOf(party)},
                                          {u"invoiceDate"_s, u"2026-05-04"_s},
                                          {u"lines"_s,
                                           QJsonArray {QJsonObject {{u"itemId"_s, idOf(item)},
                                                                    {u"name"_s, u"Lone Widget"_s},
                                                                    {u"quantity"_s, 1},
                                                                    {u"price"_s, 100}}}}});
    ASSERT_EQ(sale.status, 201) << sale.errorMessage().toStdString();

    const Answer partyKept = call("DELETE", u"/parties/"_s + idOf(party), owner);
    EXPECT_EQ(partyKept.status, 409);
    // The code is what a client can act on; the message beside it carries the record's own name.
    // The item's message speaks of documents alone, while the party's also allows for payments.
    EXPECT_EQ(partyKept.errorCode(), u"in_use"_s);
    EXPECT_EQ(partyKept.errorMessage(), u"Lone Buyer is named by a document or payment. Delete it first."_s);
    const Answer itemKept = call("DELETE", u"/items/"_s + idOf(item), owner);
    EXPECT_EQ(itemKept.status, 409);
    EXPECT_EQ(itemKept.errorMessage(), u"Lone Widget is named by a document. Delete it first."_s);
    // A refused deletion must change nothing, so both records still have to be readable.
    EXPECT_EQ(call("GET", u"/parties/"_s + idOf(party), owner).status, 200);
    EXPECT_EQ(call("GET", u"/items/"_s + idOf(item), owner).status, 200);

    // On a database made before which record names which was kept apart, once the service started on it.
    stopService();
    {
        // A connection name of its own keeps this one apart from the default connection. The
        // enclosing braces matter: db and query must be destroyed before removeDatabase() runs, or
        // Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"older"_s);
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const QString &sql :
             {u"DROP TABLE record_names"_s, u"DELETE FROM meta WHERE key = 'record-names'"_s})
            ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
        // Ends the last statement so that nothing is still active on the connection when it
        // closes.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"older"_s);
    startService();
    // The table of names was dropped, so this refusal shows that the service worked the names out
    // again from the stored sale. The token taken before the restart is still used here.
    EXPECT_EQ(call("DELETE", u"/items/"_s + idOf(item), owner).status, 409);

    // The sale edited to sell another item names this one no more.
    const Answer other = call("POST", u"/items"_s, owner,
                              QJsonObject {{u"type"_s, u"product"_s}, {u"name"_s, u"Other Widget"_s}});
    // A PUT sends the whole sale again, so its new lines replace the old ones and the reference
    // moves from the first item to the other.
    ASSERT_EQ(call("PUT", u"/invoices/"_s + idOf(sale), owner,
                   QJsonObject {{u"type"_s, u"sale"_s},
                                {u"partyId"_s, idOf(party)},
                                {u"invoiceDate"_s, u"2026-05-04"_s},
                                {u"lines"_s,
                                 QJsonArray {QJsonObject {{u"itemId"_s, idOf(other)},
                                                          {u"name"_s, u"Other Widget"_s},
                                                          {u"quantity"_s, 1},
                                                          {u"price"_s, 100}}}}})
                  .status,
              200);
    // Both directions are checked: the item now on the sale has become protected, and the one
    // taken off it can be deleted.
    EXPECT_EQ(call("DELETE", u"/items/"_s + idOf(other), owner).status, 409);
    EXPECT_EQ(call("DELETE", u"/items/"_s + idOf(item), owner).status, 200);

    // Once the sale is gone, nothing names them.
    ASSERT_EQ(call("DELETE", u"/invoices/"_s + idOf(sale), owner).status, 200);
    // The first item went in the step before, so the party and the other item are what is left to
    // delete.
    EXPECT_EQ(call("DELETE", u"/parties/"_s + idOf(party), owner).status, 200);
    EXPECT_EQ(call("DELETE", u"/items/"_s + idOf(other), owner).status, 200);
}

// A party's transactions follow every write of its documents and payments (a date or total changed, a sale
// moved to another party, one deleted), in the order of their days, and a database made before they were
// kept apart reads the same rows once the service started on it.
TEST_F(PartyRoutesTest, TransactionsFollowEveryWriteAndADatabaseMadeBefore)
{
    const QString token = ownerToken();
    const QString asha = idOf(call("POST", u"/parties"_s, token, QJsonObject {{u"name"_s, u"Asha"_s}}));
    const QString bina = idOf(call("POST", u"/parties"_s, token, QJsonObject {{u"name"_s, u"Bina"_s}}));
    // Builds the body for both POST and PUT. With a quantity of 1 and no GST the total equals the
    // price, which keeps the expected balances easy to follow.
    const auto sale = [&](const QString &party, const QString &date, double price) {
        return QJsonObject {
            {u"type"_s, u"sale"_s},
            {u"partyId"_s, party},
            {u"invoiceDate"_s, date},
            {u"lines"_s,
             QJsonArray {QJsonObject {
                 {u"name"_s, u"Rice"_s}, {u"quantity"_s, 1}, {u"price"_s, price}, {u"gstRate"_s, 0}}}}};
    };
    // The three sales are written out of date order (the 5th, 3rd and 4th), so a list in order of
    // writing would not pass for one in order of date.
    const QString first = idOf(call("POST", u"/invoices"_s, token, sale(asha, u"2025-04-05"_s, 100)));
    const QString gone = idOf(call("POST", u"/invoices"_s, token, sale(asha, u"2025-04-03"_s, 200)));
    const QString moved = idOf(call("POST", u"/invoices"_s, token, sale(asha, u"2025-04-04"_s, 300)));
    const QString payment = idOf(call("POST", u"/payments"_s, token,
                                      QJsonObject {{u"type"_s, u"in"_s},
                                                   {u"partyId"_s, asha},
                                                   {u"amount"_s, 50},
                                                   {u"paymentDate"_s, u"2025-04-04"_s},
                                                   {u"paymentMode"_s, u"cash"_s}}));
    // Changes date and total at once: the sale goes from the 5th to the 2nd and from 100 to 150,
    // so its row must move to the front with the new amount.
    ASSERT_EQ(call("PUT", u"/invoices/"_s + first, token, sale(asha, u"2025-04-02"_s, 150)).status, 200);
    ASSERT_EQ(call("PUT", u"/invoices/"_s + moved, token, sale(bina, u"2025-04-04"_s, 300)).status, 200);
    ASSERT_EQ(call("DELETE", u"/invoices/"_s + gone, token).status, 200);

    struct Row
    {
        // The total is the record's own amount, positive for a payment too; whether it raises or
        // lowers what is owed shows in the balance.
        QString id;
        QString date;
        double total;
        double balance;
    };
    // Compares a party's rows with the expected ones, leaving out the opening row; hence the extra
    // 1 in the size and in the index. A failed size check returns from this lambda alone, and the
    // test goes on.
    const auto expect = [&](const QString &party, const QList<Row> &expected) {
        const QJsonArray rows = call("GET", u"/parties/"_s + party + u"/transactions"_s, token).array();
        ASSERT_EQ(rows.size(), expected.size() + 1);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QJsonObject row = rows[i + 1].toObject();
            EXPECT_EQ(row.value(u"id"_s).toString(), expected[i].id) << i;
            EXPECT_EQ(row.value(u"date"_s).toString(), expected[i].date) << i;
            EXPECT_EQ(row.value(u"total"_s).toDouble(), expected[i].total) << i;
            EXPECT_EQ(row.value(u"balance"_s).toDouble(), expected[i].balance) << i;
        }
    };
    // Asha keeps the edited sale at 150 and the payment of 50, which leaves 100. The deleted sale
    // and the one moved to Bina must not appear or count in her balance.
    expect(asha, {{first, u"2025-04-02"_s, 150, 150}, {payment, u"2025-04-04"_s, 50, 100}});
    expect(bina, {{moved, u"2025-04-04"_s, 300, 300}});

    // Fetches the answer as bytes and leaves it unparsed, so the comparison after the restart also
    // covers the order of keys and the way numbers are written. The base address is asked for on
    // each call, so the lambda keeps working if the restarted service has another one.
    const auto raw = [&](const QString &party) {
        QNetworkRequest request(QUrl(m_service->baseUrl() + u"/parties/"_s + party + u"/transactions"_s));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        const std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        // EXPECT and not ASSERT, because the lambda returns a value and a fatal assertion can be
        // used only in a function returning void.
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        return reply->readAll();
    };
    // Has to be read while the service still runs and its tables are whole; it is what the rebuilt
    // rows are measured against.
    const QByteArray before = raw(asha) + raw(bina);
    stopService();
    {
        // As a build before this one left it: no rows of the parties' entries, the totals of its own layout.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"older"_s);
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const QString &sql : {u"DROP TABLE party_entries"_s, u"DROP TABLE party_keys"_s,
                                   u"UPDATE meta SET value = '4' WHERE key = 'records-totals'"_s})
            ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
        query.finish();
        db.close();
    }
    // Comes after the block above, once the last handle on the connection is gone.
    QSqlDatabase::removeDatabase(u"older"_s);
    startService();
    // Both tables were dropped, so equal bytes mean that the entries were built again from the
    // stored records, with the same order and balances.
    EXPECT_EQ(raw(asha) + raw(bina), before);
}

// Long work beside the parties' entries: an import held at its first part, restores and a company deleted.
using PartyEntriesTest = HeldLongWorkTestBase;

// The parties' entries (party_entries) as a full refill would make them, read from the database: none left
// of a record that is gone or names another party, none missing for a document or payment with a party.
void expectEntriesWhole(const QString &databasePath)
{
    // Opens a second connection to the same file, separate from the service's own, and reads it
    // without changing anything.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"entries"_s);
    db.setDatabaseName(databasePath);
    ASSERT_TRUE(db.open());
    {
        // Kept in an inner block so that the query is destroyed before the connection closes.
        QSqlQuery query(db);
        // An entry holds a short party key, which party_keys turns back into a company and a party
        // id. Asking for the same seq, company, party and id also catches an entry left under the
        // old party after its record moved to another.
        ASSERT_TRUE(
            query.exec(u"SELECT COUNT(*) FROM party_entries e JOIN party_keys k ON k.key = e.party "
                       "WHERE NOT EXISTS (SELECT 1 FROM records r WHERE r.seq = e.seq AND r.firm_id = "
                       "k.firm_id AND r.party_id = k.party_id AND r.id = e.id)"_s));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 0) << "entries of records that are gone";
        // The other direction: starts from the records and looks for an entry under the right
        // company and party. Records without a party are left out, as they belong in no party's
        // list.
        ASSERT_TRUE(
            query.exec(u"SELECT COUNT(*) FROM records r WHERE r.collection IN ('invoices', 'payments') "
                       "AND r.party_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM party_keys k JOIN "
                       "party_entries e ON e.party = k.key WHERE k.firm_id = r.firm_id AND k.party_id = "
                       "r.party_id AND e.seq = r.seq)"_s));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 0) << "documents and payments without their entry";
    }
    db.close();
    // Replaces the handle with an empty one, since db is still in scope here and removeDatabase()
    // expects no handle to the connection to remain.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"entries"_s);
}

// A party's transactions follow long work and what goes with a company: an import taken back keeps the
// imported party a sale names, with that sale; a restore brings each party's rows as they were; a restore
// refused once all was stored, and a company deleted, leave no entry of theirs behind and the others alone.
TEST_F(PartyEntriesTest, TransactionsFollowATakeBackARestoreAndACompanysDeletion)
{
    const QString owner = ownerToken();
    const QString asha = idOf(call("POST", u"/parties"_s, owner, QJsonObject {{u"name"_s, u"Asha"_s}}));
    const auto sale = [&](const QString &party, double total) {
        return QJsonObject {{u"type"_s, u"sale"_s},
                            {u"partyId"_s, party},
                            {u"invoiceDate"_s, u"2025-04-05"_s},
                            {u"lines"_s, linesComingTo(total)}};
    };
    ASSERT_EQ(call("POST", u"/invoices"_s, owner, sale(asha, 100)).status, 201);
    ASSERT_EQ(call("POST", u"/payments"_s, owner,
                   QJsonObject {{u"type"_s, u"in"_s},
                                {u"partyId"_s, asha},
                                {u"amount"_s, 40},
                                {u"paymentDate"_s, u"2025-04-06"_s},
                                {u"paymentMode"_s, u"cash"_s}})
                  .status,
              201);
    // Takes the token as an argument because the same party ids are read below in two companies,
    // and the token decides which one answers.
    const auto transactions = [&](const QString &token, const QString &party) {
        return call("GET", u"/parties/"_s + party + u"/transactions"_s, token).array();
    };

    // An import of 3,000 parties held at its first part, a sale to one of them, then its sender goes.
    QJsonArray parties;
    for (int i = 0; i < 3000; ++i)
        parties.append(QJsonObject {{u"name"_s, u"Imported %1"_s.arg(i)}});
    // Sent directly and not through call(), so that the reply stays open while the test makes
    // other requests and can be aborted halfway.
    QNetworkRequest post(QUrl(u"http://127.0.0.1:%1/api/v1/parties/import"_s.arg(m_port)));
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    post.setRawHeader("Authorization", "Bearer " + owner.toLatin1());
    const std::unique_ptr<QNetworkReply> import(m_network.post(
        post, QJsonDocument(QJsonObject {{u"parties"_s, parties}}).toJson(QJsonDocument::Compact)));
    // Also ends if the import finishes, so a run that was never held fails at the next line at
    // once instead of waiting out the whole timeout.
    ASSERT_TRUE(waitUntil([&] { return m_holding.load() || import->isFinished(); }, 120000));
    ASSERT_FALSE(import->isFinished());
    QString imported;
    // The parties of the first part can already be seen while the import is held. One of them is
    // picked so that a sale can name it before the rest is taken back.
    for (const QJsonValue &party : call("GET", u"/parties"_s, owner).array()) {
        if (party[u"name"_s].toString() == u"Imported 1"_s)
            imported = party[u"id"_s].toString();
    }
    ASSERT_FALSE(imported.isEmpty());
    ASSERT_EQ(call("POST", u"/invoices"_s, owner, sale(imported, 500)).status, 201);
    import->abort();
    // The order matters: the service must have noticed that the sender is gone before the import
    // is let go, or it could carry on as if nothing had happened. Waiting for the failure then
    // makes sure that the taking back is over before anything is read.
    ASSERT_TRUE(waitUntil([&] { return m_callerGone.load(); }));
    m_letGo.release();
    ASSERT_TRUE(waitUntil([&] { return m_failed.load(); }, 120000));
    const QJsonArray importedRows = transactions(owner, imported);
    // Rows for this party show that it outlived the taking back, because the sale names it; its
    // sale must be there with the full 500 still owed.
    ASSERT_EQ(importedRows.size(), 2) << "the opening and the sale";
    EXPECT_EQ(importedRows[1][u"total"_s].toDouble(), 500);
    EXPECT_EQ(importedRows[1][u"balance"_s].toDouble(), 500);
    const QJsonArray ashaRows = transactions(owner, asha);
    // The opening, the sale and the payment. These rows are the measure for the restored copy and
    // for the state after the deletion.
    ASSERT_EQ(ashaRows.size(), 3);
    expectEntriesWhole(databasePath());

    // Restored as a new company, each party's rows are as they were.
    const Answer backup = call("GET", u"/backup"_s, owner);
    ASSERT_EQ(backup.status, 200);
    const Answer restored =
        call("POST", u"/firms/restore"_s, owner, QJsonObject {{u"backup"_s, backup.object()}});
    ASSERT_EQ(restored.status, 201) << qPrintable(restored.errorMessage());
    // Gives a token for the new company, while owner goes on serving the first one.
    const QString copy = switchFirm(owner, restored.object().value(u"id"_s));
    // The ids of parties and records are the same in both companies, so the entries must be told
    // apart by company as well. Whole rows are compared, ids and balances included.
    EXPECT_EQ(transactions(copy, asha), ashaRows);
    EXPECT_EQ(transactions(copy, imported), importedRows);

    // A restore refused by its last record, once the rest was stored, leaves nothing of it.
    QJsonObject broken = backup.object();
    QJsonObject tables = broken.value(u"tables"_s).toObject();
    QJsonArray invoices = tables.value(u"invoices"_s).toArray();
    // Its lines come to 100 while the total says 900, a mismatch that gets the restore refused. It
    // is appended last so that the other invoices come before it.
    QJsonObject wrong = sale(asha, 100);
    wrong.insert(u"id"_s, u"wrong-total"_s);
    wrong.insert(u"number"_s, u"W-1"_s);
    wrong.insert(u"total"_s, 900);
    invoices.append(wrong);
    tables.insert(u"invoices"_s, invoices);
    broken.insert(u"tables"_s, tables);
    EXPECT_EQ(call("POST", u"/firms/restore"_s, owner, QJsonObject {{u"backup"_s, broken}}).status, 400);
    // Looks for leftovers in the tables themselves, since the refused company has no token with
    // which its parties could be read.
    expectEntriesWhole(databasePath());

    // The restored company deleted: its entries go, the first company's stay as they were.
    ASSERT_EQ(call("DELETE", u"/firms/"_s + restored.object().value(u"id"_s).toString(), owner,
                   QJsonObject {{u"name"_s, restored.object().value(u"name"_s)}})
                  .status,
              200);
    expectEntriesWhole(databasePath());
    const QString first = ownerToken();
    // The deleted copy held the same party ids, so a deletion that went by party id without the
    // company would have emptied these lists too.
    EXPECT_EQ(transactions(first, asha), ashaRows);
    EXPECT_EQ(transactions(first, imported), importedRows);
}

// Each running balance is money, in whole paise: 0.10 and 0.20 come to 0.30, not 0.30000000000000004.
TEST_F(PartyRoutesTest, EachRunningBalanceIsInWholePaise)
{
    const QString token = ownerToken();
    const QString id = idOf(call("POST", u"/parties"_s, token, QJsonObject {{u"name"_s, u"Asha"_s}}));
    // Two sales on the same day, so the balance runs 0, 0.1, 0.3 and the last step is the addition
    // that goes wrong in plain doubles.
    for (const double price : {0.1, 0.2})
        ASSERT_EQ(call("POST", u"/invoices"_s, token,
                       QJsonObject {{u"type"_s, u"sale"_s},
                                    {u"partyId"_s, id},
                                    {u"invoiceDate"_s, u"2025-04-03"_s},
                                    {u"lines"_s,
                                     QJsonArray {QJsonObject {{u"name"_s, u"Rice"_s},
                                                              {u"quantity"_s, 1},
                                                              {u"price"_s, price},
                                                              {u"gstRate"_s, 0}}}}})
                      .status,
                  201);
    const QJsonArray rows = call("GET", u"/parties/"_s + id + u"/transactions"_s, token).array();
    ASSERT_EQ(rows.size(), 3);
    // Compared exactly on purpose: EXPECT_DOUBLE_EQ allows a few units in the last place and would
    // accept 0.30000000000000004 as well.
    EXPECT_EQ(rows.last().toObject().value(u"balance"_s).toDouble(), 0.3);
}

// The long lists written out row by row (a party's transactions, its statement, the Day Book) read exactly as
// every other answer is written: texts with quotes, backslashes, control characters and other scripts,
// amounts in paise, below a rupee and beyond a hundred billion rupees.
TEST_F(PartyRoutesTest, RowsWrittenOutReadAsEveryOtherAnswerIsWritten)
{
    const QString token = ownerToken();
    // Brings together the characters JSON has to escape (quote, backslash, tab, line feed and a
    // control character with no short form) and letters outside ASCII.
    const QString name = u"Śrī \"Quoted\" \\ Tab\tLine\nUnit\u001f ₹ Traders"_s;
    const QString id = idOf(call("POST", u"/parties"_s, token,
                                 QJsonObject {{u"name"_s, name},
                                              {u"openingBalance"_s, 1234.5},
                                              {u"openingBalanceDate"_s, u"2025-04-01"_s}}));
    struct Sale
    {
        QString number;
        double price;
    };
    // The prices cover amounts where number formatting can differ: fractions that doubles cannot
    // hold exactly, a large amount with paise, and 2e11, which must be written the same way in
    // every list.
    const Sale sales[] = {{u"S/\"1\"\\a"_s, 0.1}, {u"S-é-2"_s, 0.2}, {u"S3"_s, 12345678.91}, {u"S4"_s, 2e11}};
    for (const Sale &sale : sales)
        ASSERT_EQ(call("POST", u"/invoices"_s, token,
                       QJsonObject {{u"type"_s, u"sale"_s},
                                    {u"number"_s, sale.number},
                                    {u"partyId"_s, id},
                                    {u"invoiceDate"_s, u"2025-04-03"_s},
                                    {u"lines"_s,
                                     QJsonArray {QJsonObject {{u"name"_s, u"Rice \"5kg\""_s},
                                                              {u"quantity"_s, 1},
                                                              {u"price"_s, sale.price},
                                                              {u"gstRate"_s, 0}}}}})
                      .status,
                  201)
            << sale.number.toStdString();
    ASSERT_EQ(call("POST", u"/payments"_s, token,
                   QJsonObject {{u"type"_s, u"in"_s},
                                {u"partyId"_s, id},
                                {u"amount"_s, 0.7},
                                {u"paymentDate"_s, u"2025-04-04"_s},
                                {u"paymentMode"_s, u"cash"_s}})
                  .status,
              201);

    // The dates in the queries take in all the records made above, so none of them drops out of a
    // list.
    const QString paths[] = {
        u"/parties/"_s + id + u"/transactions"_s,
        u"/reports/party-statement?partyId="_s + id + u"&from=2025-04-01&to=2026-03-31"_s,
        u"/reports/day-book?from=2025-04-01&to=2026-03-31"_s,
    };
    for (const QString &path : paths) {
        // Adds the path to any failure below, which would otherwise not say which of the three
        // lists was at fault.
        SCOPED_TRACE(path.toStdString());
        QNetworkRequest request(QUrl(m_service->baseUrl() + path));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        const std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QByteArray raw = reply->readAll();
        const QJsonDocument read = QJsonDocument::fromJson(raw);
        ASSERT_FALSE(read.isNull()) << raw.constData();
        // Parsing the answer and writing it again with Qt must give the same bytes. A stray space,
        // keys out of the sorted order QJsonObject keeps, another escape or another number format
        // would all show as a difference.
        EXPECT_EQ(raw, read.toJson(QJsonDocument::Compact));
        // The texts came through whole: the odd number in every list, the party's name in the Day Book.
        const auto written = [](const QString &text) {
            // A QJsonDocument holds an array or an object and not a bare text, so the text is
            // wrapped in an array and the brackets are cut off again: ["S3"] becomes "S3", with
            // its quotes and escapes kept.
            return QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        };
        EXPECT_TRUE(raw.contains(written(sales[0].number))) << raw.constData();
        // The party's name is looked for in the Day Book alone; the other two lists are asked for
        // by party id and are checked for the sale number.
        if (path.contains(u"day-book"_s)) {
            EXPECT_TRUE(raw.contains(written(name))) << raw.constData();
        }
    }
}

} // namespace
} // namespace orvane::test
