/*
 * Stores linked companies, their masters and vouchers as JSON bodies, and an outbox of jobs, with
 * the company's id tying the tables together. A job goes in as queued, is picked by claimableJobs,
 * becomes sending through markSending, and ends as sent or failed; requeue and replaceVoucher make
 * it queued again. These changes match by job id alone and do not check the status before, so the
 * caller keeps the order. noteOrigin ties a job to its record, and the look-ups by record join
 * through that tie. create must have run before the rest.
 */
#include "store/tally_tables.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QVariant>

namespace orvane::devserver {

namespace tally_tables {

QByteArray encode(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Bytes that are not valid JSON, or whose top level is no object, give an empty object and no
// error.
QJsonObject decode(const QVariant &value)
{
    return QJsonDocument::fromJson(value.toByteArray()).object();
}

// Keeps NULL apart from an empty text, which toString alone would turn into the same thing.
std::optional<QString> textOrNone(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional(value.toString());
}

// jobOf reads these columns by position, 0 to 8, so both must change together. The text ends in a
// space because callers append their WHERE straight to it.
const QString kJobColumns =
    QStringLiteral("SELECT id, action, status, voucher, target_guid, marker, attempts, error, created_at "
                   "FROM tally_outbox ");

TallyTables::Job jobOf(const QSqlQuery &q)
{
    return TallyTables::Job {q.value(0).toString(),   q.value(1).toString(),  q.value(2).toString(),
                             decode(q.value(3)),      textOrNone(q.value(4)), q.value(5).toString(),
                             q.value(6).toLongLong(), textOrNone(q.value(7)), q.value(8).toString()};
}

} // namespace tally_tables

using tally_tables::decode;
using tally_tables::encode;

// Each statement does nothing when its table is there, so this can run at every start; for the
// same reason a column added here does not reach a table made earlier.
void TallyTables::create()
{
    // Company ids are unique across firms, while a GUID is unique only within a firm: two firms
    // may each link the same GUID under different ids.
    exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tally_companies (id TEXT PRIMARY KEY, firm_id TEXT NOT NULL, "
        "guid TEXT NOT NULL, body BLOB NOT NULL, UNIQUE (firm_id, guid))"));
    exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tally_masters (company_id TEXT PRIMARY KEY, body BLOB NOT NULL)"));
    exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tally_vouchers (company_id TEXT NOT NULL, guid TEXT NOT NULL, "
        "body BLOB NOT NULL, PRIMARY KEY (company_id, guid))"));
    // `seq` gives the order of queueing. AUTOINCREMENT never hands out a number again, even after
    // the newest job is deleted, so a higher seq is always a later job.
    exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tally_outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL "
        "UNIQUE, company_id TEXT NOT NULL, action TEXT NOT NULL, status TEXT NOT NULL, voucher BLOB NOT "
        "NULL, "
        "target_guid TEXT, marker TEXT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, claimed_at INTEGER, "
        "error TEXT, master_id TEXT, created_at TEXT NOT NULL)"));
    // Keyed by job, so a job has at most one origin, while one record may be the origin of many
    // jobs.
    exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tally_outbox_origin (job_id TEXT PRIMARY KEY, company_id TEXT "
        "NOT NULL, collection TEXT NOT NULL, record_id TEXT NOT NULL)"));
}

void TallyTables::forgetOriginsOfGoneLinks()
{
    exec(QStringLiteral(
        "DELETE FROM tally_outbox_origin WHERE company_id NOT IN (SELECT id FROM tally_companies)"));
}

// The order comes from rowid, which grows with each insert; saveCompany updates in place and so
// keeps a company's position.
QList<QJsonObject> TallyTables::linkedCompanies(const QString &firmId)
{
    QList<QJsonObject> companies;
    QSqlQuery rows =
        exec(QStringLiteral("SELECT body FROM tally_companies WHERE firm_id = ? ORDER BY rowid"), {firmId});
    while (rows.next())
        companies.append(decode(rows.value(0)));
    return companies;
}

QList<QJsonObject> TallyTables::companiesOf(const QString &firmId)
{
    QList<QJsonObject> companies;
    QSqlQuery rows = exec(QStringLiteral("SELECT body FROM tally_companies WHERE firm_id = ?"), {firmId});
    while (rows.next())
        companies.append(decode(rows.value(0)));
    return companies;
}

// The firm is part of the condition, so a company linked by another firm looks the same as one
// that does not exist.
std::optional<QJsonObject> TallyTables::company(const QString &firmId, const QString &id)
{
    QSqlQuery row =
        exec(QStringLiteral("SELECT body FROM tally_companies WHERE id = ? AND firm_id = ?"), {id, firmId});
    return row.next() ? std::optional(decode(row.value(0))) : std::nullopt;
}

std::optional<QJsonObject> TallyTables::companyByGuid(const QString &firmId, const QString &guid)
{
    QSqlQuery row = exec(QStringLiteral("SELECT body FROM tally_companies WHERE firm_id = ? AND guid = ?"),
                         {firmId, guid});
    return row.next() ? std::optional(decode(row.value(0))) : std::nullopt;
}

std::optional<QString> TallyTables::firmOfCompany(const QString &id)
{
    QSqlQuery row = exec(QStringLiteral("SELECT firm_id FROM tally_companies WHERE id = ?"), {id});
    return row.next() ? std::optional(row.value(0).toString()) : std::nullopt;
}

bool TallyTables::companyLinked(const QString &id)
{
    QSqlQuery row = exec(QStringLiteral("SELECT 1 FROM tally_companies WHERE id = ?"), {id});
    return row.next();
}

// The id is taken from the body's "id", while firm and GUID come from the arguments and stand in
// their own columns for look-ups. Linking the same GUID twice for one firm breaks the UNIQUE rule
// and adds no second row.
void TallyTables::insertCompany(const QString &firmId, const QString &guid, const QJsonObject &company)
{
    exec(QStringLiteral("INSERT INTO tally_companies (id, firm_id, guid, body) VALUES (?, ?, ?, ?)"),
         {company.value(QStringLiteral("id")).toString(), firmId, guid, encode(company)});
}

// Only the body is replaced. The `firm_id` and `guid` columns stay as inserted, so a GUID changed
// in the body would not be found by companyByGuid.
void TallyTables::saveCompany(const QJsonObject &company)
{
    exec(QStringLiteral("UPDATE tally_companies SET body = ? WHERE id = ?"),
         {encode(company), company.value(QStringLiteral("id")).toString()});
}

// Origins carry the company's id themselves, so they can be deleted after the outbox rows they
// belong to are gone.
void TallyTables::deleteCompany(const QString &id)
{
    // Each entry is a table with the column that holds the company's id; the loop completes it to
    // a statement such as DELETE FROM tally_masters WHERE company_id = ?. The names are fixed here
    // and only the id is bound. A new table kept by company needs an entry, or its rows outlive
    // the link.
    for (const char *table :
         {"tally_companies WHERE id", "tally_masters WHERE company_id", "tally_vouchers WHERE company_id",
          "tally_outbox WHERE company_id", "tally_outbox_origin WHERE company_id"})
        exec(QStringLiteral("DELETE FROM ") + QLatin1String(table) + QStringLiteral(" = ?"), {id});
}

void TallyTables::forgetCompaniesOf(const QString &firmId)
{
    QSqlQuery companies =
        exec(QStringLiteral("SELECT id, body FROM tally_companies WHERE firm_id = ?"), {firmId});
    // The ids are gathered before the first deletion, so that rows are not taken from the table
    // while the SELECT still walks it.
    QStringList linked;
    while (companies.next())
        linked.append(companies.value(0).toString());
    for (const QString &companyId : linked)
        deleteCompany(companyId);
}

QJsonObject TallyTables::masters(const QString &companyId)
{
    QSqlQuery masters =
        exec(QStringLiteral("SELECT body FROM tally_masters WHERE company_id = ?"), {companyId});
    return masters.next() ? decode(masters.value(0)) : QJsonObject();
}

// `company_id` is the primary key, so the new body replaces the old one whole; nothing is merged.
void TallyTables::setMasters(const QString &companyId, const QJsonObject &masters)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO tally_masters (company_id, body) VALUES (?, ?)"),
         {companyId, encode(masters)});
}

qint64 TallyTables::voucherCount(const QString &companyId)
{
    QSqlQuery row =
        exec(QStringLiteral("SELECT COUNT(*) FROM tally_vouchers WHERE company_id = ?"), {companyId});
    return row.next() ? row.value(0).toLongLong() : 0;
}

void TallyTables::putVoucher(const QString &companyId, const QString &guid, const QJsonObject &voucher)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO tally_vouchers (company_id, guid, body) VALUES (?, ?, ?)"),
         {companyId, guid, encode(voucher)});
}

// Pass the GUIDs of all vouchers that should stay: an empty `keep` deletes every voucher of the
// company. With a, b and c stored and a and c in `keep`, only b goes. GUIDs in `keep` that are not
// stored are passed over.
void TallyTables::pruneVouchers(const QString &companyId, const QSet<QString> &keep)
{
    // Reading and deleting are kept apart here too, and comparing in memory spares a statement
    // with one bound value for each kept GUID.
    QStringList gone;
    QSqlQuery rows =
        exec(QStringLiteral("SELECT guid FROM tally_vouchers WHERE company_id = ?"), {companyId});
    while (rows.next()) {
        if (!keep.contains(rows.value(0).toString()))
            gone.append(rows.value(0).toString());
    }
    for (const QString &guid : std::as_const(gone))
        exec(QStringLiteral("DELETE FROM tally_vouchers WHERE company_id = ? AND guid = ?"),
             {companyId, guid});
}

QList<QPair<QString, QJsonObject>> TallyTables::vouchers(const QString &companyId)
{
    QList<QPair<QString, QJsonObject>> vouchers;
    QSqlQuery rows =
        exec(QStringLiteral("SELECT guid, body FROM tally_vouchers WHERE company_id = ?"), {companyId});
    while (rows.next())
        vouchers.append({rows.value(0).toString(), decode(rows.value(1))});
    return vouchers;
}

// Failed jobs and those being sent are listed along with the queued ones, since the condition
// leaves out 'sent' alone.
QList<TallyTables::Job> TallyTables::unsentJobs(const QString &companyId)
{
    QList<Job> jobs;
    QSqlQuery rows = exec(tally_tables::kJobColumns
                              + QStringLiteral("WHERE company_id = ? AND status != 'sent' ORDER BY seq"),
                          {companyId});
    while (rows.next())
        jobs.append(tally_tables::jobOf(rows));
    return jobs;
}

// Only reads: a job stays claimable until markSending is called for it. A job left in sending
// comes back once its claim is old enough: with `claimedBefore` 10000, one claimed at 10000 is
// given again and one claimed at 10001 is not. Failed jobs are not given until they are queued
// again.
QList<TallyTables::Job> TallyTables::claimableJobs(const QString &companyId, qint64 claimedBefore, int limit)
{
    QList<Job> jobs;
    // The limit is put in as digits, being an int; the other values are bound. SQLite reads a
    // negative LIMIT as no limit, and 0 gives no jobs.
    QSqlQuery rows = exec(tally_tables::kJobColumns
                              + QStringLiteral("WHERE company_id = ? AND (status = 'queued' OR (status = "
                                               "'sending' AND claimed_at <= ?)) ORDER BY seq LIMIT ")
                              + QString::number(limit),
                          {companyId, claimedBefore});
    while (rows.next())
        jobs.append(tally_tables::jobOf(rows));
    return jobs;
}

std::optional<TallyTables::Job> TallyTables::job(const QString &companyId, const QString &jobId)
{
    QSqlQuery found = exec(tally_tables::kJobColumns + QStringLiteral("WHERE company_id = ? AND id = ?"),
                           {companyId, jobId});
    return found.next() ? std::optional(tally_tables::jobOf(found)) : std::nullopt;
}

// The status is written as 'queued' and attempts starts at the column's default of 0, whatever
// `job` holds. `id` must be new, since the column is UNIQUE. A missing target GUID is stored as
// NULL, which textOrNone reads back as none.
void TallyTables::insertJob(const QString &companyId, const Job &job)
{
    exec(QStringLiteral(
             "INSERT INTO tally_outbox (id, company_id, action, status, voucher, target_guid, marker, "
             "created_at) VALUES (?, ?, ?, 'queued', ?, ?, ?, ?)"),
         {job.id, companyId, job.action, encode(job.voucher),
          job.targetGuid ? QVariant(*job.targetGuid) : QVariant(), job.marker, job.createdAt});
}

// Claiming again a job already in sending counts another attempt and moves `claimed_at` on, which
// starts its wait in claimableJobs anew. An error from before stays until the job is sent or
// queued again.
void TallyTables::markSending(const QString &jobId, qint64 claimedAt)
{
    exec(QStringLiteral("UPDATE tally_outbox SET status = 'sending', attempts = attempts + 1, claimed_at = ? "
                        "WHERE id = ?"),
         {claimedAt, jobId});
}

// Clears the error of an earlier failure. `master_id` is written each time, so passing none puts
// NULL over a value stored before.
void TallyTables::markSent(const QString &jobId, const std::optional<QString> &masterId)
{
    exec(QStringLiteral("UPDATE tally_outbox SET status = 'sent', error = NULL, master_id = ? WHERE id = ?"),
         {masterId ? QVariant(*masterId) : QVariant(), jobId});
}

void TallyTables::markFailed(const QString &jobId, const QString &error)
{
    exec(QStringLiteral("UPDATE tally_outbox SET status = 'failed', error = ? WHERE id = ?"), {error, jobId});
}

// `attempts` is left alone, so the count runs on over all tries of the job. `claimed_at` stays
// too, but has no effect while the job is queued.
void TallyTables::requeue(const QString &jobId)
{
    exec(QStringLiteral("UPDATE tally_outbox SET status = 'queued', error = NULL WHERE id = ?"), {jobId});
}

// Takes the outbox row only: originOf still finds the job's origin, while the look-ups by record,
// which join both tables, no longer see the job. forgetJob takes both.
void TallyTables::deleteJob(const QString &jobId)
{
    exec(QStringLiteral("DELETE FROM tally_outbox WHERE id = ?"), {jobId});
}

// The job keeps its id, marker, `seq` and attempts, so it keeps its place in the queue. The old
// voucher is overwritten and can no longer be had from lastVoucherInTally.
void TallyTables::replaceVoucher(const QString &jobId, const QJsonObject &voucher)
{
    exec(QStringLiteral("UPDATE tally_outbox SET voucher = ?, status = 'queued', error = NULL WHERE id = ?"),
         {encode(voucher), jobId});
}

// A second call for the same job breaks the primary key rather than moving the job to another
// record.
void TallyTables::noteOrigin(const QString &jobId, const QString &companyId, const QString &collection,
                             const QString &recordId)
{
    exec(QStringLiteral("INSERT INTO tally_outbox_origin (job_id, company_id, collection, record_id) VALUES "
                        "(?, ?, ?, ?)"),
         {jobId, companyId, collection, recordId});
}

std::optional<QPair<QString, QString>> TallyTables::originOf(const QString &jobId)
{
    QSqlQuery origin = exec(
        QStringLiteral("SELECT collection, record_id FROM tally_outbox_origin WHERE job_id = ?"), {jobId});
    if (!origin.next())
        return std::nullopt;
    return QPair<QString, QString> {origin.value(0).toString(), origin.value(1).toString()};
}

// Takes the highest `seq` whatever the status, so a queued or failed job counts as the last one.
std::optional<TallyTables::Job> TallyTables::lastJobOf(const QString &companyId, const QString &collection,
                                                       const QString &recordId)
{
    QSqlQuery last =
        exec(QStringLiteral(
                 "SELECT o.id, o.action, o.status FROM tally_outbox o JOIN tally_outbox_origin g ON "
                 "g.job_id = o.id WHERE g.company_id = ? AND g.collection = ? AND g.record_id = ? ORDER "
                 "BY o.seq DESC LIMIT 1"),
             {companyId, collection, recordId});
    if (!last.next())
        return std::nullopt;
    // Only id, action and status are filled. The voucher, marker and other fields keep their
    // defaults; use job() with this id to get the whole.
    Job job;
    job.id = last.value(0).toString();
    job.action = last.value(1).toString();
    job.status = last.value(2).toString();
    return job;
}

// A job in sending counts because Tally may already have taken it, even with no answer noted yet.
// Queued and failed jobs do not count.
bool TallyTables::recordInTally(const QString &companyId, const QString &collection, const QString &recordId)
{
    QSqlQuery any = exec(
        QStringLiteral("SELECT 1 FROM tally_outbox o JOIN tally_outbox_origin g ON g.job_id = o.id WHERE "
                       "g.company_id = ? AND g.collection = ? AND g.record_id = ? AND o.status IN ('sent', "
                       "'sending')"),
        {companyId, collection, recordId});
    return any.next();
}

// For a record with job 5 sent, job 8 sending and job 9 queued, this gives the voucher of job 8,
// while lastJobOf gives job 9.
std::optional<QJsonObject> TallyTables::lastVoucherInTally(const QString &companyId,
                                                           const QString &collection, const QString &recordId)
{
    QSqlQuery sent =
        exec(QStringLiteral(
                 "SELECT o.voucher FROM tally_outbox o JOIN tally_outbox_origin g ON g.job_id = o.id WHERE "
                 "g.company_id = ? AND g.collection = ? AND g.record_id = ? AND o.status IN ('sent', "
                 "'sending') ORDER BY o.seq DESC LIMIT 1"),
             {companyId, collection, recordId});
    return sent.next() ? std::optional(decode(sent.value(0))) : std::nullopt;
}

// Stricter than recordInTally: a job still in sending is left out, so the list can be empty while
// recordInTally says true.
QStringList TallyTables::sentMarkers(const QString &companyId, const QString &collection,
                                     const QString &recordId)
{
    QStringList markers;
    QSqlQuery rows =
        exec(QStringLiteral(
                 "SELECT o.marker FROM tally_outbox o JOIN tally_outbox_origin g ON g.job_id = o.id WHERE "
                 "g.company_id = ? AND g.collection = ? AND g.record_id = ? AND o.status = 'sent' ORDER "
                 "BY o.seq DESC"),
             {companyId, collection, recordId});
    while (rows.next())
        markers.append(rows.value(0).toString());
    return markers;
}

void TallyTables::forgetJob(const QString &jobId)
{
    exec(QStringLiteral("DELETE FROM tally_outbox WHERE id = ?"), {jobId});
    exec(QStringLiteral("DELETE FROM tally_outbox_origin WHERE job_id = ?"), {jobId});
}

} // namespace orvane::devserver
