/*
 * Stands between a connector run and its two ends, TallyPrime and the server, and has the
 * interface of both. Each operation first asks the callback whether the run may go on and then
 * hands its arguments to the real object. The test is made once per request, at its start: a
 * request already passed on is not called back, and the next one fails.
 */
#include "features/tally/tally_run_guard.h"

#include "data/tally/tally_exception.h"

namespace orvane {

// Both objects are kept as plain pointers, so they must outlive the guard. The callback must not
// be empty, since calling an empty std::function throws.
TallyRunGuard::TallyRunGuard(TallySource &tally, TallyUploader &server, std::function<bool()> mayGoOn)
    : m_tally(&tally)
    , m_server(&server)
    , m_mayGoOn(std::move(mayGoOn))
{ }

QString TallyRunGuard::stoppedText()
{
    return QStringLiteral("The sync stopped: the sign-in changed.");
}

// Called inside coroutines, so the exception is kept in the task and reaches the caller at its
// co_await, like a failure of the request itself.
void TallyRunGuard::check() const
{
    if (!m_mayGoOn())
        throw TallyException(stoppedText());
}

// The request is taken by value, as in the operations below, so that the coroutine owns it while
// suspended; a reference could outlive the caller's string.
QCoro::Task<TallyDocument> TallyRunGuard::exportXml(QString request)
{
    check();
    co_return co_await m_tally->exportXml(std::move(request));
}

QCoro::Task<QString> TallyRunGuard::send(QString request)
{
    check();
    co_return co_await m_tally->send(std::move(request));
}

QCoro::Task<TallyCompany> TallyRunGuard::link(TallyCompanyInfo companyInfo,
                                              std::optional<QString> tallyVersion)
{
    check();
    co_return co_await m_server->link(std::move(companyInfo), std::move(tallyVersion));
}

QCoro::Task<> TallyRunGuard::putMasters(QString companyId, QList<TallyLedger> ledgers,
                                        QList<TallyStockItem> stockItems, QList<TallyStockValue> stockValues)
{
    check();
    co_await m_server->putMasters(std::move(companyId), std::move(ledgers), std::move(stockItems),
                                  std::move(stockValues));
}

QCoro::Task<qint64> TallyRunGuard::postVouchers(QString companyId, QList<TallyVoucher> vouchers)
{
    check();
    co_return co_await m_server->postVouchers(std::move(companyId), std::move(vouchers));
}

QCoro::Task<qint64> TallyRunGuard::prune(QString companyId, QStringList keep)
{
    check();
    co_return co_await m_server->prune(std::move(companyId), std::move(keep));
}

QCoro::Task<TallyCompany> TallyRunGuard::syncDone(QString companyId, qint64 altMstId, qint64 altVchId,
                                                  qint64 syncedAlterId, std::optional<QString> tallyVersion)
{
    check();
    co_return co_await m_server->syncDone(std::move(companyId), altMstId, altVchId, syncedAlterId,
                                          std::move(tallyVersion));
}

// This report is guarded too: once the run may not go on, a failure is no longer told to the
// server either.
QCoro::Task<> TallyRunGuard::syncFailed(QString companyId, QString error)
{
    check();
    co_await m_server->syncFailed(std::move(companyId), std::move(error));
}

QCoro::Task<QList<TallyOutboxClaim>> TallyRunGuard::claimOutbox(QString companyId)
{
    check();
    co_return co_await m_server->claimOutbox(std::move(companyId));
}

QCoro::Task<> TallyRunGuard::reportOutbox(QString companyId, QString jobId, bool ok,
                                          std::optional<QString> error, std::optional<QString> masterId)
{
    check();
    co_await m_server->reportOutbox(std::move(companyId), std::move(jobId), ok, std::move(error),
                                    std::move(masterId));
}

} // namespace orvane
