#pragma once

#include "data/models/tally_records.h"
#include "data/models/tally_upload.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace orvane {

// The uploader's operations, listed once for the interface (`virtual` ... `= 0`) and for each class that
// carries them out (... `override`). postVouchers answers the number of vouchers the server holds
// for the company afterwards.
#define ORVANE_TALLY_UPLOADER_OPERATIONS(before, after)                                                      \
    before QCoro::Task<TallyCompany> link(TallyCompanyInfo companyInfo, std::optional<QString> tallyVersion) \
        after;                                                                                               \
    before QCoro::Task<> putMasters(QString companyId, QList<TallyLedger> ledgers,                           \
                                    QList<TallyStockItem> stockItems, QList<TallyStockValue> stockValues)    \
        after;                                                                                               \
    before QCoro::Task<qint64> postVouchers(QString companyId, QList<TallyVoucher> vouchers) after;          \
    before QCoro::Task<qint64> prune(QString companyId, QStringList keep) after;                             \
    before QCoro::Task<TallyCompany> syncDone(QString companyId, qint64 altMstId, qint64 altVchId,           \
                                              qint64 syncedAlterId, std::optional<QString> tallyVersion)     \
        after;                                                                                               \
    before QCoro::Task<> syncFailed(QString companyId, QString error) after;                                 \
    before QCoro::Task<QList<TallyOutboxClaim>> claimOutbox(QString companyId) after;                        \
    before QCoro::Task<> reportOutbox(QString companyId, QString jobId, bool ok,                             \
                                      std::optional<QString> error = std::nullopt,                           \
                                      std::optional<QString> masterId = std::nullopt) after;

// The service's side as the company sync and the outbox push see it: linking a Tally company, uploading
// its masters and vouchers, recording the sync's outcome, and claiming and reporting outbox jobs.
class TallyUploader
{
public:
    virtual ~TallyUploader() = default;

    ORVANE_TALLY_UPLOADER_OPERATIONS(virtual, = 0)
};

} // namespace orvane
