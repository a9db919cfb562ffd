#include "data/repositories/tally_repository.h"

#include "data/repositories/repository_support.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

const QString kCompanies = u"/tally/companies"_s;

QString companyPath(const QString &companyId, const QString &rest = QString())
{
    return repo::path(kCompanies, {companyId}) + rest;
}

QString jobPath(const QString &companyId, const QString &jobId, const QString &rest = QString())
{
    return repo::path(kCompanies, {companyId, u"outbox"_s, jobId}) + rest;
}

QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

template<typename Record>
QJsonArray uploadList(const QList<Record> &records)
{
    QJsonArray out;
    for (const Record &record : records)
        out.append(repo::jsonValueOf(jsonBytes(record.toJson())));
    return out;
}

QJsonObject stockItemJson(const TallyStockItem &item)
{
    QJsonObject o;
    o.insert(u"name"_s, item.name);
    o.insert(u"parent"_s, item.parent);
    o.insert(u"unit"_s, item.unit);
    o.insert(u"hsn"_s, textOrNull(item.hsn));
    o.insert(u"gstRate"_s, item.gstRate ? QJsonValue(*item.gstRate) : QJsonValue(QJsonValue::Null));
    o.insert(u"openingQty"_s, item.openingQty);
    o.insert(u"openingValue"_s, item.openingValue);
    o.insert(u"closingQty"_s, item.closingQty);
    o.insert(u"closingValue"_s, item.closingValue);
    return o;
}

QString cut(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    QString out = text.left(length);
    if (out.back().isHighSurrogate())
        out.chop(1); // never send half a character
    return out;
}

} // namespace

TallyRepository::TallyRepository(ApiClient &api)
    : m_api(&api)
{ }

QCoro::Task<QList<TallyCompany>> TallyRepository::companies()
{
    const QJsonValue answer = co_await m_api->get(kCompanies);
    co_return repo::recordsOf<TallyCompany>(answer);
}

QCoro::Task<TallyCompany> TallyRepository::link(TallyCompanyInfo companyInfo,
                                                std::optional<QString> tallyVersion)
{
    QJsonObject body;
    body.insert(u"guid"_s, companyInfo.guid);
    body.insert(u"name"_s, companyInfo.name);
    body.insert(u"dataPath"_s, textOrNull(companyInfo.dataPath));
    body.insert(u"booksFrom"_s, textOrNull(companyInfo.booksFrom));
    body.insert(u"tallyVersion"_s, textOrNull(tallyVersion));
    const QJsonValue answer = co_await m_api->post(kCompanies, QJsonValue(body));
    co_return repo::recordOf<TallyCompany>(answer);
}

QCoro::Task<> TallyRepository::unlink(QString companyId)
{
    const QString path = companyPath(companyId);
    co_await m_api->del(path);
}

QCoro::Task<> TallyRepository::putMasters(QString companyId, QList<TallyLedger> ledgers,
                                          QList<TallyStockItem> stockItems,
                                          QList<TallyStockValue> stockValues)
{
    QJsonArray items;
    for (const TallyStockItem &item : std::as_const(stockItems))
        items.append(stockItemJson(item));
    QJsonObject body;
    body.insert(u"ledgers"_s, uploadList(ledgers));
    body.insert(u"stockItems"_s, items);
    body.insert(u"stockValues"_s, uploadList(stockValues));
    const QString path = companyPath(companyId, u"/masters"_s);
    co_await m_api->put(path, QJsonValue(body));
}

QCoro::Task<qint64> TallyRepository::postVouchers(QString companyId, QList<TallyVoucher> vouchers)
{
    QJsonObject body;
    body.insert(u"vouchers"_s, uploadList(vouchers));
    const QString path = companyPath(companyId, u"/vouchers"_s);
    const QJsonValue answer = co_await m_api->post(path, QJsonValue(body));
    co_return repo::integerAt(answer, u"voucherCount"_s);
}

QCoro::Task<qint64> TallyRepository::prune(QString companyId, QStringList keep)
{
    QJsonObject body;
    body.insert(u"keep"_s, QJsonArray::fromStringList(keep));
    const QString path = companyPath(companyId, u"/vouchers/prune"_s);
    const QJsonValue answer = co_await m_api->post(path, QJsonValue(body));
    co_return repo::integerAt(answer, u"voucherCount"_s);
}

QCoro::Task<TallyCompany> TallyRepository::syncDone(QString companyId, qint64 altMstId, qint64 altVchId,
                                                    qint64 syncedAlterId, std::optional<QString> tallyVersion)
{
    QJsonObject body;
    body.insert(u"altMstId"_s, altMstId);
    body.insert(u"altVchId"_s, altVchId);
    body.insert(u"syncedAlterId"_s, syncedAlterId);
    body.insert(u"tallyVersion"_s, textOrNull(tallyVersion));
    const QString path = companyPath(companyId, u"/sync-done"_s);
    const QJsonValue answer = co_await m_api->post(path, QJsonValue(body));
    co_return repo::recordOf<TallyCompany>(answer);
}

QCoro::Task<> TallyRepository::syncFailed(QString companyId, QString error)
{
    QJsonObject body;
    body.insert(u"error"_s, cut(error, maxErrorLength));
    const QString path = companyPath(companyId, u"/sync-failed"_s);
    co_await m_api->post(path, QJsonValue(body));
}

QCoro::Task<QList<TallyOutboxClaim>> TallyRepository::claimOutbox(QString companyId)
{
    const QString path = companyPath(companyId, u"/outbox/claim"_s);
    const QJsonValue answer = co_await m_api->post(path);
    co_return repo::recordsOf<TallyOutboxClaim>(answer);
}

QCoro::Task<> TallyRepository::reportOutbox(QString companyId, QString jobId, bool ok,
                                            std::optional<QString> error, std::optional<QString> masterId)
{
    QJsonObject body;
    body.insert(u"ok"_s, ok);
    if (error)
        body.insert(u"error"_s, *error);
    if (masterId)
        body.insert(u"masterId"_s, *masterId);
    const QString path = jobPath(companyId, jobId, u"/result"_s);
    co_await m_api->post(path, QJsonValue(body));
}

QCoro::Task<QList<TallyOutboxRow>> TallyRepository::outbox(QString companyId)
{
    const QString path = companyPath(companyId, u"/outbox"_s);
    const QueryMap query {repo::param(u"status"_s, u"unsent"_s)};
    const QJsonValue answer = co_await m_api->get(path, query);
    co_return repo::recordsOf<TallyOutboxRow>(answer);
}

QCoro::Task<> TallyRepository::retryVoucher(QString companyId, QString jobId)
{
    const QString path = jobPath(companyId, jobId, u"/retry"_s);
    co_await m_api->post(path);
}

QCoro::Task<> TallyRepository::discardVoucher(QString companyId, QString jobId)
{
    const QString path = jobPath(companyId, jobId);
    co_await m_api->del(path);
}

} // namespace orvane
