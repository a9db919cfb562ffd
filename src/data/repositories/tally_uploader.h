#pragma once

#include "data/models/tally_records.h"
#include "data/models/tally_upload.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace orvane {

// The service's side as the company sync and the outbox push see it: linking a Tally company, uploading
// its masters and vouchers, recording the sync's outcome, and claiming and reporting outbox jobs.
class TallyUploader
{
public:
    virtual ~TallyUploader() = default;

    virtual QCoro::Task<TallyCompany> link(TallyCompanyInfo companyInfo,
                                           std::optional<QString> tallyVersion) = 0;
    virtual QCoro::Task<> putMasters(QString companyId, QList<TallyLedger> ledgers,
                                     QList<TallyStockItem> stockItems,
                                     QList<TallyStockValue> stockValues) = 0;
    // The number of vouchers the server holds for the company afterwards.
    virtual QCoro::Task<qint64> postVouchers(QString companyId, QList<TallyVoucher> vouchers) = 0;
    virtual QCoro::Task<qint64> prune(QString companyId, QStringList keep) = 0;
    virtual QCoro::Task<TallyCompany> syncDone(QString companyId, qint64 altMstId, qint64 altVchId,
                                               qint64 syncedAlterId, std::optional<QString> tallyVersion) = 0;
    virtual QCoro::Task<> syncFailed(QString companyId, QString error) = 0;
    virtual QCoro::Task<QList<TallyOutboxClaim>> claimOutbox(QString companyId) = 0;
    virtual QCoro::Task<> reportOutbox(QString companyId, QString jobId, bool ok,
                                       std::optional<QString> error = std::nullopt,
                                       std::optional<QString> masterId = std::nullopt) = 0;
};

} // namespace orvane
