#include "devserver_fixture.h"
#include "store/running_totals.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// The tables the database keeps by triggers on every write of a record: the running totals, and which record
// names which.
QStringList keptTables()
{
    return devserver::runningTotalTables() << u"record_names"_s;
}

// The running totals after a mixed set of writes over HTTP, set against what a full refill from the records
// makes of them, on the full demo company and a second firm.
class RunningTotalsTest : public DevServerTest
{
protected:
    RunningTotalsTest() { m_fullDemo = true; }

    // Runs `work` on the database the stopped service left, then starts the service again.
    template<typename Work>
    void onDatabase(const Work &work)
    {
        stopService();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"kept"_s);
            db.setDatabaseName(databasePath());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            work(query);
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(u"kept"_s);
        startService();
    }

    // Every kept table's rows as text, sorted, each amount to a hundredth of a paisa (a total summed a row at
    // a time and one summed at once differ in the last bits). A row of the totals that comes to nothing is
    // left out: the triggers keep it, a refill has no record to make it from; and a party's entries are shown
    // under its firm and id, whose number a refill gives anew.
    QMap<QString, QStringList> keptRows()
    {
        QMap<QString, QStringList> rows;
        onDatabase([&](QSqlQuery &query) {
            for (const QString &table : keptTables()) {
                if (table == u"party_keys"_s)
                    continue;
                const QString sql = table == u"party_entries"_s
                    ? u"SELECT k.firm_id, k.party_id, e.* FROM party_entries e JOIN party_keys k ON k.key = "
                      "e.party"_s
                    : u"SELECT * FROM "_s + table;
                ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
                QStringList &kept = rows[table];
                while (query.next()) {
                    QStringList values;
                    bool nothing = table.startsWith(u"totals_"_s);
                    for (int i = 0; i < query.record().count(); ++i) {
                        const QString name = query.record().fieldName(i);
                        if (name == u"party"_s)
                            continue;
                        const QVariant value = query.value(i);
                        if (value.typeId() == QMetaType::Double) {
                            const double rounded = std::round(value.toDouble() * 1e4) / 1e4;
                            values << name + u'=' + QString::number(rounded == 0 ? 0 : rounded, 'f', 4);
                            nothing = nothing && rounded == 0;
                        } else {
                            values << name + u'=' + (value.isNull() ? u"NULL"_s : value.toString());
                            if (value.typeId() == QMetaType::LongLong && !name.endsWith(u"_id"_s))
                                nothing = nothing && value.toLongLong() == 0;
                        }
                    }
                    if (!nothing)
                        kept << values.join(u" | "_s);
                }
                kept.sort();
            }
        });
        return rows;
    }

    // The kept tables dropped, so that the service makes and fills them all again from the records as it
    // starts.
    void dropKeptTables()
    {
        onDatabase([&](QSqlQuery &query) {
            for (const QString &table : keptTables())
                ASSERT_TRUE(query.exec(u"DROP TABLE "_s + table)) << table.toStdString();
        });
    }

    static void expectSame(const QMap<QString, QStringList> &kept, const QMap<QString, QStringList> &refilled)
    {
        for (const QString &table : keptTables()) {
            if (table == u"party_keys"_s)
                continue;
            const QSet<QString> a(kept.value(table).cbegin(), kept.value(table).cend());
            const QSet<QString> b(refilled.value(table).cbegin(), refilled.value(table).cend());
            EXPECT_FALSE(a.isEmpty()) << table.toStdString() << ": the writes reached none of it";
            for (const QString &row : a - b)
                ADD_FAILURE() << table.toStdString() << " kept, not refilled: " << row.toStdString();
            for (const QString &row : b - a)
                ADD_FAILURE() << table.toStdString() << " refilled, not kept: " << row.toStdString();
            EXPECT_EQ(kept.value(table).size(), refilled.value(table).size()) << table.toStdString();
        }
    }

    Answer made(const QString &path, const QJsonObject &body, const QString &as = {})
    {
        const Answer a = call("POST", path, as.isEmpty() ? token : as, body);
        EXPECT_EQ(a.status, 201) << path.toStdString() << ": " << a.errorMessage().toStdString();
        return a;
    }
    QJsonObject document(const QString &type, const QString &party, const QString &date, double price,
                         const QJsonObject &more = {})
    {
        QJsonObject body {
            {u"type"_s, type},
            {u"invoiceDate"_s, date},
            {u"lines"_s,
             QJsonArray {QJsonObject {
                 {u"name"_s, u"Goods"_s}, {u"quantity"_s, 3}, {u"price"_s, price}, {u"gstRate"_s, 18}}}}};
        if (!party.isEmpty())
            body.insert(u"partyId"_s, party);
        for (auto it = more.begin(); it != more.end(); ++it)
            body.insert(it.key(), it.value());
        return body;
    }
    // A stored record's body as it is sent back in an edit.
    static QJsonObject editable(QJsonObject body)
    {
        for (const char *key :
             {"id", "balance", "linkedAmount", "paymentLabel", "status", "createdAt", "updatedAt"})
            body.remove(QLatin1String(key));
        return body;
    }

    // Documents of every kind, paid in every way, edited, moved and deleted; payments set against them and
    // taken away; by the firm's owner (`token`) and, when there is one, its salesman.
    void writeMix(const QString &salesman)
    {
        const QString bank = idOf(made(u"/bank-accounts"_s, QJsonObject {{u"name"_s, u"Current"_s}}));
        const QString asha = idOf(made(u"/parties"_s, QJsonObject {{u"name"_s, u"Asha Traders"_s}}));
        const QString bina = idOf(made(u"/parties"_s, QJsonObject {{u"name"_s, u"Bina Stores"_s}}));
        const QString seeded = idOf(made(u"/parties"_s, QJsonObject {{u"name"_s, u"Dinesh & Co"_s}}));

        const Answer open =
            made(u"/invoices"_s,
                 document(u"sale"_s, asha, u"2026-03-05"_s, 100.35, {{u"dueDate"_s, u"2026-03-20"_s}}));
        const Answer part = made(u"/invoices"_s,
                                 document(u"sale"_s, asha, u"2026-03-06"_s, 210,
                                          {{u"received"_s, 100}, {u"paymentMode"_s, u"cash"_s}}));
        made(u"/invoices"_s,
             document(u"sale"_s, bina, u"2026-03-06"_s, 50,
                      {{u"received"_s, 177}, {u"paymentMode"_s, u"upi"_s}, {u"bankAccountId"_s, bank}}));
        made(u"/invoices"_s,
             document(u"sale"_s, bina, u"2026-04-01"_s, 80,
                      {{u"received"_s, 200},
                       {u"paymentMode"_s, u"cash"_s},
                       {u"payments"_s,
                        QJsonArray {QJsonObject {{u"mode"_s, u"cash"_s}, {u"amount"_s, 120}},
                                    QJsonObject {{u"mode"_s, u"bank"_s},
                                                 {u"bankAccountId"_s, bank},
                                                 {u"amount"_s, 80}}}}}));
        made(u"/invoices"_s,
             document(u"sale"_s, seeded, u"2026-04-02"_s, 70,
                      {{u"received"_s, 100}, {u"paymentMode"_s, u"cheque"_s}}));
        made(u"/invoices"_s,
             document(u"sale"_s, asha, u"2026-04-03"_s, 1000,
                      {{u"tcsRate"_s, 1}, {u"tdsRate"_s, 2}, {u"roundOff"_s, true}}));
        const Answer purchase = made(u"/invoices"_s, document(u"purchase"_s, bina, u"2026-03-07"_s, 400));
        made(u"/invoices"_s, document(u"debit_note"_s, bina, u"2026-03-09"_s, 40));
        const Answer returned = made(u"/invoices"_s, document(u"credit_note"_s, asha, u"2026-03-10"_s, 30));
        made(u"/invoices"_s, document(u"estimate"_s, asha, u"2026-03-11"_s, 60));
        made(u"/invoices"_s,
             document(u"sale"_s, {}, u"2026-03-12"_s, 90,
                      {{u"received"_s, 106.2}, {u"paymentMode"_s, u"cash"_s}}));
        if (!salesman.isEmpty()) {
            const QString his =
                idOf(made(u"/parties"_s, QJsonObject {{u"name"_s, u"Chetan Agencies"_s}}, salesman));
            made(u"/invoices"_s, document(u"sale"_s, his, u"2026-03-12"_s, 25), salesman);
        }

        made(u"/payments"_s,
             QJsonObject {{u"type"_s, u"in"_s},
                          {u"partyId"_s, asha},
                          {u"amount"_s, 60},
                          {u"paymentDate"_s, u"2026-03-15"_s},
                          {u"paymentMode"_s, u"cash"_s},
                          {u"allocations"_s,
                           QJsonArray {QJsonObject {{u"invoiceId"_s, idOf(open)}, {u"amount"_s, 60}}}}});
        made(u"/payments"_s,
             QJsonObject {{u"type"_s, u"out"_s},
                          {u"partyId"_s, bina},
                          {u"amount"_s, 300},
                          {u"paymentDate"_s, u"2026-03-16"_s},
                          {u"paymentMode"_s, u"upi"_s},
                          {u"bankAccountId"_s, bank}});
        const Answer dropped = made(u"/payments"_s,
                                    QJsonObject {{u"type"_s, u"in"_s},
                                                 {u"partyId"_s, bina},
                                                 {u"amount"_s, 10},
                                                 {u"paymentDate"_s, u"2026-03-17"_s},
                                                 {u"paymentMode"_s, u"cash"_s}});

        // Edits: another party, month and figure; a purchase paid with it afterwards; then deletes.
        QJsonObject moved = editable(part.object());
        moved.insert(u"partyId"_s, bina);
        moved.insert(u"invoiceDate"_s, u"2026-05-02"_s);
        moved.insert(u"lines"_s, document(u"sale"_s, bina, {}, 190).value(u"lines"_s));
        EXPECT_EQ(call("PUT", u"/invoices/"_s + idOf(part), token, moved).status, 200);
        QJsonObject paid = editable(purchase.object());
        paid.insert(u"received"_s, 200);
        paid.insert(u"paymentMode"_s, u"bank"_s);
        paid.insert(u"bankAccountId"_s, bank);
        EXPECT_EQ(call("PUT", u"/invoices/"_s + idOf(purchase), token, paid).status, 200);
        EXPECT_EQ(call("DELETE", u"/invoices/"_s + idOf(returned), token).status, 200);
        EXPECT_EQ(call("DELETE", u"/payments/"_s + idOf(dropped), token).status, 200);
    }

    QString token;
};

// Every running total, after documents and payments of every kind written, edited and deleted over HTTP, a
// company restored from a backup and another deleted, is what a full refill from the records makes of it.
TEST_F(RunningTotalsTest, KeptByTheTriggersAsAFullRefillMakesThem)
{
    token = ownerToken();
    writeMix(salesmanToken());
    // A second firm's the same, restored from its backup as a new company (a restore writes a whole company
    // at once) and then deleted (which takes its records with it).
    token = registerBusiness(u"second@example.com"_s);
    writeMix({});
    ASSERT_FALSE(HasFailure());
    const Answer backup = call("GET", u"/backup"_s, token);
    ASSERT_EQ(backup.status, 200);
    const Answer restored =
        call("POST", u"/firms/restore"_s, token, QJsonObject {{u"backup"_s, backup.object()}});
    ASSERT_EQ(restored.status, 201) << restored.errorMessage().toStdString();
    const Answer another =
        call("POST", u"/firms/restore"_s, token, QJsonObject {{u"backup"_s, backup.object()}});
    ASSERT_EQ(another.status, 201) << another.errorMessage().toStdString();
    ASSERT_EQ(call("DELETE", u"/firms/"_s + idOf(another), token,
                   QJsonObject {{u"name"_s, another.object().value(u"name"_s)}})
                  .status,
              200);

    const QMap<QString, QStringList> kept = keptRows();
    dropKeptTables();
    expectSame(kept, keptRows());
}

// A database the builds before this one left, its totals in two groups kept by triggers of their own under
// layouts of their own, opens with those triggers gone and every total made again: the writes after it count
// once.
TEST_F(RunningTotalsTest, ADatabaseOfTheOlderLayoutsIsRefilledAsItOpens)
{
    token = ownerToken();
    writeMix(salesmanToken());
    ASSERT_FALSE(HasFailure());
    const QMap<QString, QStringList> before = keptRows();
    onDatabase([&](QSqlQuery &query) {
        // Such a build's triggers, each adding what the new ones add.
        const auto copy = [&](const QString &from, const QString &to) {
            ASSERT_TRUE(query.exec(u"SELECT sql FROM sqlite_master WHERE name = '"_s + from + u'\''));
            ASSERT_TRUE(query.next());
            const QString sql = query.value(0).toString().replace(from, to);
            ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
        };
        for (const char *event : {"insert", "delete", "update"}) {
            copy(u"running_totals_on_"_s + QLatin1String(event), u"totals_on_"_s + QLatin1String(event));
            copy(u"running_totals_on_"_s + QLatin1String(event), u"books_on_"_s + QLatin1String(event));
        }
        for (const QString &sql :
             {u"DELETE FROM meta WHERE key = 'running-totals'"_s,
              u"INSERT INTO meta VALUES ('records-totals', '5'), ('books-totals', '1')"_s})
            ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
    });
    expectSame(before, keptRows());

    // And a sale written now counts once.
    token = ownerToken();
    made(u"/invoices"_s, document(u"sale"_s, firstPartyId(token), u"2026-06-01"_s, 500));
    const QMap<QString, QStringList> kept = keptRows();
    dropKeptTables();
    expectSame(kept, keptRows());
}

} // namespace
} // namespace orvane::test
