#pragma once

#include "data/models/tally_records.h"
#include "data/models/tally_upload.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace orvane {

class TallySource;
class TallyUploader;

// A step of a sync or a push, with the part done (0 to 1) when known.
struct TallySyncProgress
{
    QString step;
    std::optional<double> fraction;

    bool operator==(const TallySyncProgress &) const = default;
};

// What one outbox push did: the jobs reported to the server as done.
struct TallyOutboxReport
{
    qint64 sent = 0;

    bool operator==(const TallyOutboxReport &) const = default;
};

// Mirrors one company open in TallyPrime to the service, and posts the service's waiting vouchers into
// Tally. One run at a time, one request at a time; it keeps nothing between runs: the server holds the
// alteration ids that make the next sync incremental.
class TallySync
{
public:
    using Progress = std::function<void(const TallySyncProgress &)>;
    using Clock = std::function<QDateTime()>;

    TallySync(TallySource &client, TallyUploader &repository, int batchSize = 200, Clock clock = {});

    // Links the company and, unless Tally's alteration ids equal those of the last sync (and `force` is
    // false), uploads its masters and the vouchers altered since, prunes the deleted ones and records the
    // new ids. A failure after linking is recorded on the server, then thrown again.
    QCoro::Task<TallyCompany> sync(TallyCompanyInfo info, bool force, Progress onProgress,
                                   std::optional<QString> tallyVersion);
    // The closing stock value at the end of each month from the previous financial year on, and today.
    QCoro::Task<QList<TallyStockValue>> _stockValues(QString company, QString booksFrom, QString today,
                                                     std::function<void(double)> onFraction);
    // Claims the company's outbox jobs and writes each into Tally, reporting each outcome. Throws only
    // when claiming fails; one job's failure leaves it unreported and the push goes on.
    QCoro::Task<TallyOutboxReport> sendOutbox(TallyCompanyInfo info, QString companyId,
                                              Progress onProgress = {});

    // The month-end dates _stockValues reads, for today and the books' first day ("yyyy-MM-dd").
    static QStringList stockValueDates(const QString &booksFrom, const QString &today);

private:
    QCoro::Task<TallyCompany> mirror(TallyCompanyInfo info, TallyCompany company, Progress onProgress,
                                     std::optional<QString> tallyVersion);
    QCoro::Task<bool> pushJob(QString company, QString companyId, TallyOutboxClaim job);

    TallySource *m_client;
    TallyUploader *m_repository;
    int m_batchSize;
    Clock m_clock;
};

} // namespace orvane
