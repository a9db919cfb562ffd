#pragma once

#include "data/repositories/tally_uploader.h"
#include "data/tally/tally_source.h"

#include <functional>

namespace orvane {

// Both sides of one connector run, each request let through only while the run may go on: the run is
// bound to the sign-in it began with, and once that sign-in ends or changes (or the connector closes) the
// next request fails with a TallyException instead of going out under someone else's name.
class TallyRunGuard : public TallySource, public TallyUploader
{
public:
    TallyRunGuard(TallySource &tally, TallyUploader &server, std::function<bool()> mayGoOn);

    static QString stoppedText();

    QCoro::Task<TallyDocument> exportXml(QString request) override;
    QCoro::Task<QString> send(QString request) override;

    QCoro::Task<TallyCompany> link(TallyCompanyInfo companyInfo,
                                   std::optional<QString> tallyVersion) override;
    QCoro::Task<> putMasters(QString companyId, QList<TallyLedger> ledgers, QList<TallyStockItem> stockItems,
                             QList<TallyStockValue> stockValues) override;
    QCoro::Task<qint64> postVouchers(QString companyId, QList<TallyVoucher> vouchers) override;
    QCoro::Task<qint64> prune(QString companyId, QStringList keep) override;
    QCoro::Task<TallyCompany> syncDone(QString companyId, qint64 altMstId, qint64 altVchId,
                                       qint64 syncedAlterId, std::optional<QString> tallyVersion) override;
    QCoro::Task<> syncFailed(QString companyId, QString error) override;
    QCoro::Task<QList<TallyOutboxClaim>> claimOutbox(QString companyId) override;
    QCoro::Task<> reportOutbox(QString companyId, QString jobId, bool ok,
                               std::optional<QString> error = std::nullopt,
                               std::optional<QString> masterId = std::nullopt) override;

private:
    void check() const;

    TallySource *m_tally;
    TallyUploader *m_server;
    std::function<bool()> m_mayGoOn;
};

} // namespace orvane
