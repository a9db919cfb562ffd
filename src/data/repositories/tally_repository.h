#pragma once

#include "data/models/tally_records.h"
#include "data/models/tally_upload.h"
#include "data/repositories/tally_uploader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;

// The service's side of the Tally exchange: linked companies, the mirror uploads and the outbox of
// vouchers made in the app. Announces nothing. Upload bodies go out as ordered JSON bytes, keys in the order
// the records write them.
class TallyRepository : public TallyUploader
{
public:
    explicit TallyRepository(ApiClient &api);

    // Longest sync error sent to the server.
    static constexpr qsizetype maxErrorLength = 1000;

    QCoro::Task<QList<TallyCompany>> companies();
    QCoro::Task<TallyCompany> link(TallyCompanyInfo companyInfo,
                                   std::optional<QString> tallyVersion) override;
    QCoro::Task<> unlink(QString companyId);
    QCoro::Task<> putMasters(QString companyId, QList<TallyLedger> ledgers, QList<TallyStockItem> stockItems,
                             QList<TallyStockValue> stockValues) override;
    // The number of vouchers the server holds for the company afterwards.
    QCoro::Task<qint64> postVouchers(QString companyId, QList<TallyVoucher> vouchers) override;
    QCoro::Task<qint64> prune(QString companyId, QStringList keep) override;
    QCoro::Task<TallyCompany> syncDone(QString companyId, qint64 altMstId, qint64 altVchId,
                                       qint64 syncedAlterId, std::optional<QString> tallyVersion) override;
    QCoro::Task<> syncFailed(QString companyId, QString error) override;
    QCoro::Task<QList<TallyOutboxClaim>> claimOutbox(QString companyId) override;
    QCoro::Task<> reportOutbox(QString companyId, QString jobId, bool ok,
                               std::optional<QString> error = std::nullopt,
                               std::optional<QString> masterId = std::nullopt) override;
    // The jobs still waiting to go into Tally.
    QCoro::Task<QList<TallyOutboxRow>> outbox(QString companyId);
    QCoro::Task<> retryVoucher(QString companyId, QString jobId);
    QCoro::Task<> discardVoucher(QString companyId, QString jobId);

private:
    ApiClient *m_api;
};

} // namespace orvane
