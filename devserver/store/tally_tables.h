#pragma once

// The Tally companies a firm linked, with the masters and vouchers uploaded from them, and the outbox of
// vouchers for Tally with the record each job came from.

#include "store/store.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane::devserver {

class TallyTables : public StoreJob
{
public:
    using StoreJob::StoreJob;

    // Makes the tables when the database lacks them.
    void create();
    // Forgets what jobs came from whose link is gone (left by deletions of companies of earlier versions).
    void forgetOriginsOfGoneLinks();

    // The companies `firmId` linked, in the order linked.
    QList<QJsonObject> linkedCompanies(const QString &firmId);
    // The same, in no order kept.
    QList<QJsonObject> companiesOf(const QString &firmId);
    // The company `id` when `firmId` linked it.
    std::optional<QJsonObject> company(const QString &firmId, const QString &id);
    std::optional<QJsonObject> companyByGuid(const QString &firmId, const QString &guid);
    // The firm that linked the company `id`; none when it is not linked.
    std::optional<QString> firmOfCompany(const QString &id);
    bool companyLinked(const QString &id);
    void insertCompany(const QString &firmId, const QString &guid, const QJsonObject &company);
    void saveCompany(const QJsonObject &company); // by its "id"
    // Takes the company away with its masters, vouchers, outbox and the origins of its jobs.
    void deleteCompany(const QString &id);
    // Takes the companies `firmId` linked away with their masters, vouchers and outbox.
    void forgetCompaniesOf(const QString &firmId);

    // The masters last uploaded for the company; empty when none.
    QJsonObject masters(const QString &companyId);
    void setMasters(const QString &companyId, const QJsonObject &masters);

    qint64 voucherCount(const QString &companyId);
    // Adds the voucher, or replaces the one of the same GUID.
    void putVoucher(const QString &companyId, const QString &guid, const QJsonObject &voucher);
    // Takes away the company's vouchers whose GUID is not in `keep`.
    void pruneVouchers(const QString &companyId, const QSet<QString> &keep);
    // The company's vouchers, by GUID.
    QList<QPair<QString, QJsonObject>> vouchers(const QString &companyId);

    // One job of the outbox.
    struct Job
    {
        QString id;
        QString action;
        QString status;
        QJsonObject voucher;
        std::optional<QString> targetGuid;
        QString marker;
        qint64 attempts = 0;
        std::optional<QString> error;
        QString createdAt;
    };
    // The company's jobs not yet in Tally, in the order queued.
    QList<Job> unsentJobs(const QString &companyId);
    // The company's jobs that can be claimed: queued, or sending but claimed at `claimedBefore` (ms) or
    // earlier; at most `limit`, in the order queued.
    QList<Job> claimableJobs(const QString &companyId, qint64 claimedBefore, int limit);
    std::optional<Job> job(const QString &companyId, const QString &jobId);
    // Puts a job in, queued (its status and attempts are not read).
    void insertJob(const QString &companyId, const Job &job);
    void markSending(const QString &jobId, qint64 claimedAt); // and counts the attempt
    void markSent(const QString &jobId, const std::optional<QString> &masterId);
    void markFailed(const QString &jobId, const QString &error);
    void requeue(const QString &jobId);
    void deleteJob(const QString &jobId);
    // Queues the job again with `voucher`.
    void replaceVoucher(const QString &jobId, const QJsonObject &voucher);

    // Which record a job came from.
    void noteOrigin(const QString &jobId, const QString &companyId, const QString &collection,
                    const QString &recordId);
    // The collection and id of the record the job came from; none when it came from none.
    std::optional<QPair<QString, QString>> originOf(const QString &jobId);
    // The last job queued for the record, with its action and status.
    std::optional<Job> lastJobOf(const QString &companyId, const QString &collection,
                                 const QString &recordId);
    // Whether a job of the record has gone (or is going) to Tally.
    bool recordInTally(const QString &companyId, const QString &collection, const QString &recordId);
    // The voucher of the last job of the record that went (or is going) to Tally.
    std::optional<QJsonObject> lastVoucherInTally(const QString &companyId, const QString &collection,
                                                  const QString &recordId);
    // The markers of the record's jobs that Tally took, newest first.
    QStringList sentMarkers(const QString &companyId, const QString &collection, const QString &recordId);
    // Takes the job and its origin away.
    void forgetJob(const QString &jobId);
};

} // namespace orvane::devserver
