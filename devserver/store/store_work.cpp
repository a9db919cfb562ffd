// What long work under way has committed so far, by the runs of seq it took, so that work cut short is taken
// away again; and what an import reads of the records it must not name twice.
#include "store/run_statements.h"
#include "store/store.h"

namespace orvane::devserver {

std::vector<std::pair<QString, QString>> Store::namesAfter(const QString &firmId, const QString &collection,
                                                           const QString &afterId, int limit)
{
    std::vector<std::pair<QString, QString>> names;
    // No id comes before the empty text (bound as text: a null one would be NULL, before which none comes).
    const QString after = afterId.isNull() ? QStringLiteral("") : afterId;
    QSqlQuery rows = exec(runs::namesAfter(), {firmId, collection, after, limit});
    while (rows.next())
        names.emplace_back(rows.value(0).toString(), rows.value(1).toString());
    return names;
}

QList<Store::WorkRun> Store::workRuns(const QString &work)
{
    QList<WorkRun> runs;
    QSqlQuery noted = exec(
        QStringLiteral("SELECT firm_id, first_seq, last_seq FROM work_rows WHERE work = ? ORDER BY last_seq"),
        {work});
    while (noted.next())
        runs.append({noted.value(0).toString(), noted.value(1).toLongLong(), noted.value(2).toLongLong()});
    return runs;
}

void Store::noteWorkRun(const QString &work, const WorkRun &run)
{
    exec(QStringLiteral("INSERT INTO work_rows (work, firm_id, first_seq, last_seq) VALUES (?, ?, ?, ?)"),
         {work, run.firmId, run.first, run.last});
}

void Store::endWorkRunAt(const QString &work, qint64 first, qint64 last)
{
    exec(QStringLiteral("UPDATE work_rows SET last_seq = ? WHERE work = ? AND first_seq = ?"),
         {last, work, first});
}

void Store::forgetWorkRun(const QString &work, qint64 first)
{
    exec(QStringLiteral("DELETE FROM work_rows WHERE work = ? AND first_seq = ?"), {work, first});
}

void Store::forgetWork(const QString &work)
{
    exec(QStringLiteral("DELETE FROM work_rows WHERE work = ?"), {work});
    exec(QStringLiteral("DELETE FROM work_kept WHERE work = ?"), {work});
}

void Store::noteWorkKept(const QString &work, qint64 seq)
{
    exec(QStringLiteral("INSERT INTO work_kept (work, seq) VALUES (?, ?)"), {work, seq});
}

QList<qint64> Store::workKept(const QString &work)
{
    QList<qint64> kept;
    QSqlQuery noted = exec(QStringLiteral("SELECT seq FROM work_kept WHERE work = ?"), {work});
    while (noted.next())
        kept.append(noted.value(0).toLongLong());
    return kept;
}

QStringList Store::unfinishedWorks()
{
    QStringList works;
    QSqlQuery cut = exec(QStringLiteral("SELECT DISTINCT work FROM work_rows"));
    while (cut.next())
        works.append(cut.value(0).toString());
    return works;
}

} // namespace orvane::devserver
