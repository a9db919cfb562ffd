/*
 * Replaces both ends of a Tally sync in memory, so that code between them can be tested without a
 * network. ScriptedTally stands on the Tally side: it looks up an answer by the collection a
 * request names, and can refuse a collection or fall silent after a number of requests.
 * RecordingUploader stands on the server side: it writes each call as a line of text, returns
 * preset values and can throw at a chosen call. A test fills the public fields first, runs the
 * code, and then reads the recorded requests and calls in the order they were made.
 */
#pragma once

#include "core/api_exception.h"
#include "data/repositories/tally_uploader.h"
#include "data/tally/tally_exception.h"
#include "data/tally/tally_source.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvane::test {

// A Tally that answers each collection (by its id; "Import" for imports) with a set text, and records the
// requests it was sent. A collection may be set to fail.
class ScriptedTally : public TallySource
{
public:
    QHash<QString, QString> answers; // collection id -> answer text
    QHash<QString, QString> failures; // collection id -> TallyException message
    QStringList requests;
    int stopAfter = -1; // requests answered before Tally stops answering; -1: never stops

    // Imports are recognised first, by their request type. Other requests are known by the text of
    // their first ID element, and one that has none gives an empty string.
    static QString collectionOf(const QString &request)
    {
        if (request.contains(QStringLiteral("<TALLYREQUEST>Import Data</TALLYREQUEST>")))
            return QStringLiteral("Import");
        return QRegularExpression(QStringLiteral("<ID>(.*?)</ID>")).match(request).captured(1);
    }
    QStringList requestsFor(const QString &collection) const
    {
        QStringList out;
        for (const QString &request : requests) {
            if (collectionOf(request) == collection)
                out.append(request);
        }
        return out;
    }

    QCoro::Task<TallyDocument> exportXml(QString request) override
    {
        const QString answer = take(request);
        // An exception from take() is held by the task and reaches the caller when it awaits the
        // result, as it would with a real client.
        co_return parseTally(answer);
    }
    QCoro::Task<QString> send(QString request) override { co_return take(request); }

private:
    QString take(const QString &request)
    {
        // Recorded before either failure is raised, so a refused or unanswered request is listed
        // too and counts towards stopAfter. With stopAfter = 2 the first two requests pass this
        // check and the third throws.
        requests.append(request);
        if (stopAfter >= 0 && requests.size() > stopAfter)
            throw TallyException(QStringLiteral("TallyPrime is not answering."));
        const QString id = collectionOf(request);
        // A failure set for a collection wins over an answer set for it. A collection with neither
        // gets an empty envelope, which reads as Tally having nothing to list.
        if (failures.contains(id))
            throw TallyException(failures.value(id));
        return answers.value(id, QStringLiteral("<ENVELOPE/>"));
    }
};

// The server side of the exchange, in memory: answers as set, every call written down as one line.
class RecordingUploader : public TallyUploader
{
public:
    // Returned by link() as it stands, and by syncDone() as a copy with the new alter id.
    TallyCompany linked;
    QList<qint64> voucherCounts; // the answers of postVouchers in turn (the last repeats)
    // Handed out in full on every claim; nothing is removed when a job is reported.
    QList<TallyOutboxClaim> jobs;
    // Compared with the start of the recorded line, so a method name alone fails every call of
    // that method, and a longer prefix that includes the arguments picks out particular ones.
    std::optional<QString> failOn; // the call that throws an ApiException
    QStringList calls;
    QList<QList<TallyVoucher>> batches;
    QList<TallyStockValue> stockValues;
    QStringList pruned;

    QCoro::Task<TallyCompany> link(TallyCompanyInfo info, std::optional<QString> version) override
    {
        note(QStringLiteral("link ") + info.name + QLatin1Char(' ') + version.value_or(QStringLiteral("-")));
        TallyCompany answer = linked; // g++ 12 moves a member named in co_return
        co_return answer;
    }
    QCoro::Task<> putMasters(QString id, QList<TallyLedger> ledgers, QList<TallyStockItem> items,
                             QList<TallyStockValue> values) override
    {
        note(QStringLiteral("putMasters %1 %2 %3 %4")
                 .arg(id)
                 .arg(ledgers.size())
                 .arg(items.size())
                 .arg(values.size()));
        stockValues = values;
        co_return;
    }
    QCoro::Task<qint64> postVouchers(QString id, QList<TallyVoucher> vouchers) override
    {
        note(QStringLiteral("postVouchers %1 %2").arg(id).arg(vouchers.size()));
        batches.append(vouchers);
        // The batch was appended just above, so its index is size - 1. With counts of 3 and 7 the
        // batches get 3, 7, 7 and so on. With no counts set the index is -1, and value() falls
        // back to 0.
        co_return voucherCounts.value(std::min<qsizetype>(batches.size() - 1, voucherCounts.size() - 1), 0);
    }
    QCoro::Task<qint64> prune(QString id, QStringList keep) override
    {
        note(QStringLiteral("prune %1 %2").arg(id, keep.join(QLatin1Char(','))));
        pruned = keep;
        co_return keep.size();
    }
    QCoro::Task<TallyCompany> syncDone(QString id, qint64 mst, qint64 vch, qint64 synced,
                                       std::optional<QString> version) override
    {
        note(QStringLiteral("syncDone %1 %2 %3 %4 %5")
                 .arg(id)
                 .arg(mst)
                 .arg(vch)
                 .arg(synced)
                 .arg(version.value_or(QStringLiteral("-"))));
        TallyCompany done = linked;
        // Only the copy is changed, so linked keeps the value the test gave it.
        done.syncedAlterId = synced;
        co_return done;
    }
    QCoro::Task<> syncFailed(QString id, QString error) override
    {
        note(QStringLiteral("syncFailed %1 %2").arg(id, error));
        co_return;
    }
    QCoro::Task<QList<TallyOutboxClaim>> claimOutbox(QString id) override
    {
        note(QStringLiteral("claimOutbox ") + id);
        co_return jobs;
    }
    QCoro::Task<> reportOutbox(QString id, QString job, bool ok, std::optional<QString> error,
                               std::optional<QString> masterId) override
    {
        // All five values go into a single arg() call, so a percent sign followed by a digit in an
        // error text is not taken for a placeholder. A missing error or master id is written as a
        // dash.
        note(QStringLiteral("report %1 %2 %3 %4 %5")
                 .arg(id, job, ok ? QStringLiteral("ok") : QStringLiteral("failed"),
                      error.value_or(QStringLiteral("-")), masterId.value_or(QStringLiteral("-"))));
        co_return;
    }

    QStringList callsStartingWith(const QString &prefix) const
    {
        QStringList out;
        for (const QString &call : calls) {
            if (call.startsWith(prefix))
                out.append(call);
        }
        return out;
    }

private:
    void note(const QString &call)
    {
        // The line is kept even when the call then throws. The methods call note() first, so a
        // failed call leaves a line in calls but no batch, stock values or pruned list.
        calls.append(call);
        if (failOn && call.startsWith(*failOn))
            throw ApiException(QStringLiteral("The server refused ") + *failOn);
    }
};

} // namespace orvane::test
