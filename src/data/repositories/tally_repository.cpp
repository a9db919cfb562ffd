/*
 * Carries the Tally exchange over the API client: linking companies, uploading masters and
 * vouchers, closing a sync and working through the outbox. Most upload bodies are built as
 * OrderedJson and sent as bytes, since a QJsonObject would sort their keys. Answers holding
 * companies are taken as raw text and read twice, once decoded into checked records and once in
 * written order, which is then laid over those records. Outbox jobs are claimed per company and
 * their outcome is reported under the job's id.
 */
#include "data/repositories/tally_repository.h"

#include "core/json_text.h"
#include "data/repositories/repository_support.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

const QString kCompanies = u"/tally/companies"_s;

// `rest` is appended without encoding, so it has to be fixed text with its own leading slash: "c1"
// with "/masters" gives "/tally/companies/c1/masters".
QString companyPath(const QString &companyId, const QString &rest = QString())
{
    return repo::path(kCompanies, {companyId}) + rest;
}

// Both ids are encoded and neither may be empty: "c1", "j2" and "/retry" give
// "/tally/companies/c1/outbox/j2/retry".
QString jobPath(const QString &companyId, const QString &jobId, const QString &rest = QString())
{
    return repo::path(kCompanies, {companyId, u"outbox"_s, jobId}) + rest;
}

// An upload body as ordered JSON bytes: the keys go out in the order written here and in the records.
QByteArray bodyOf(const OrderedJson &json)
{
    return jsonBytes(json);
}

// `length` counts UTF-16 units and must be at least 1, because a longer text cut to nothing would
// leave back() without a character to read.
QString cut(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    QString out = text.left(length);
    if (out.back().isHighSurrogate())
        out.chop(1); // never send half a character
    return out;
}

// The answer's text read with its keys in order; null when that reading does not take it (the records are
// read, and checked, from the decoded answer).
OrderedJson writtenOf(const QByteArray &text)
{
    try {
        return parseOrderedJson(text);
    } catch (const std::exception &) {
        // Becomes a JSON null, which fails the is_array test in companiesIn; a failed ordered
        // reading therefore does not discard the records themselves.
        return nullptr;
    }
}

// A company from the text of the service's answer: its skipped kinds keep the order written there.
TallyCompany companyIn(const QByteArray &text)
{
    // Text that does not decode is passed on as a JSON null, so recordOf deals with it like any
    // other answer of the wrong kind.
    TallyCompany company = repo::recordOf<TallyCompany>(decodeJson(text).value_or(QJsonValue()));
    company.keepWrittenOrder(writtenOf(text));
    return company;
}

QList<TallyCompany> companiesIn(const QByteArray &text)
{
    QList<TallyCompany> companies = repo::recordsOf<TallyCompany>(decodeJson(text).value_or(QJsonValue()));
    const OrderedJson written = writtenOf(text);
    // The two readings are matched by position only, so they must have the same length. If they
    // differ, or the ordered one is null, the companies are returned without their written order.
    if (written.is_array() && written.size() == static_cast<size_t>(companies.size())) {
        for (qsizetype i = 0; i < companies.size(); ++i)
            companies[i].keepWrittenOrder(written.at(static_cast<size_t>(i)));
    }
    return companies;
}

} // namespace

TallyRepository::TallyRepository(ApiClient &api)
    : m_api(&api)
{ }

QCoro::Task<QList<TallyCompany>> TallyRepository::companies()
{
    const QByteArray answer = co_await m_api->getUndecoded(kCompanies);
    co_return companiesIn(answer);
}

QCoro::Task<TallyCompany> TallyRepository::link(TallyCompanyInfo companyInfo,
                                                std::optional<QString> tallyVersion)
{
    // "tallyVersion" is put into the body even when no version is given, unlike the optional keys
    // in reportOutbox, which are left out.
    const QByteArray body = bodyOf(OrderedJson::object({{"guid", jsonText(companyInfo.guid)},
                                                        {"name", jsonText(companyInfo.name)},
                                                        {"dataPath", jsonText(companyInfo.dataPath)},
                                                        {"booksFrom", jsonText(companyInfo.booksFrom)},
                                                        {"tallyVersion", jsonText(tallyVersion)}}));
    const QByteArray answer = co_await m_api->sendJsonText("POST", kCompanies, body);
    co_return companyIn(answer);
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
    // The three lists travel in one request, and each key is present even when its list is empty.
    const QByteArray body = bodyOf(OrderedJson::object({{"ledgers", jsonArrayOf(ledgers)},
                                                        {"stockItems", jsonArrayOf(stockItems)},
                                                        {"stockValues", jsonArrayOf(stockValues)}}));
    const QString path = companyPath(companyId, u"/masters"_s);
    co_await m_api->sendJson("PUT", path, body);
}

QCoro::Task<qint64> TallyRepository::postVouchers(QString companyId, QList<TallyVoucher> vouchers)
{
    const QByteArray body = bodyOf(OrderedJson::object({{"vouchers", jsonArrayOf(vouchers)}}));
    const QString path = companyPath(companyId, u"/vouchers"_s);
    const QJsonValue answer = co_await m_api->sendJson("POST", path, body);
    // The count is read from the answer and is not the number of vouchers just sent; an answer
    // without "voucherCount" fails the read.
    co_return repo::integerAt(answer, u"voucherCount"_s);
}

QCoro::Task<qint64> TallyRepository::prune(QString companyId, QStringList keep)
{
    // Starts as an explicit array so that an empty `keep` is sent as [] and not as null, which a
    // default OrderedJson would be.
    OrderedJson guids = OrderedJson::array();
    // The list names the vouchers that stay, not those to remove: "g1" and "g2" go out as
    // {"keep":["g1","g2"]}, in the given order and with duplicates left in. as_const stops the
    // loop from detaching the Qt list.
    for (const QString &guid : std::as_const(keep))
        guids.push_back(jsonText(guid));
    const QByteArray body = bodyOf(OrderedJson::object({{"keep", std::move(guids)}}));
    const QString path = companyPath(companyId, u"/vouchers/prune"_s);
    const QJsonValue answer = co_await m_api->sendJson("POST", path, body);
    co_return repo::integerAt(answer, u"voucherCount"_s);
}

QCoro::Task<TallyCompany> TallyRepository::syncDone(QString companyId, qint64 altMstId, qint64 altVchId,
                                                    qint64 syncedAlterId, std::optional<QString> tallyVersion)
{
    // The three counters go out as JSON integers, and the answer is the company, read from its
    // text as in link.
    const QByteArray body = bodyOf(OrderedJson::object({{"altMstId", altMstId},
                                                        {"altVchId", altVchId},
                                                        {"syncedAlterId", syncedAlterId},
                                                        {"tallyVersion", jsonText(tallyVersion)}}));
    const QString path = companyPath(companyId, u"/sync-done"_s);
    const QByteArray answer = co_await m_api->sendJsonText("POST", path, body);
    co_return companyIn(answer);
}

QCoro::Task<> TallyRepository::syncFailed(QString companyId, QString error)
{
    QJsonObject body;
    // Bounds the message before sending: 1200 units become the first 1000, or 999 when the cut
    // would split a surrogate pair.
    body.insert(u"error"_s, cut(error, maxErrorLength));
    const QString path = companyPath(companyId, u"/sync-failed"_s);
    co_await m_api->post(path, QJsonValue(body));
}

QCoro::Task<QList<TallyOutboxClaim>> TallyRepository::claimOutbox(QString companyId)
{
    const QString path = companyPath(companyId, u"/outbox/claim"_s);
    // A POST without a body; the outcome of a claimed job goes back separately through
    // reportOutbox.
    const QJsonValue answer = co_await m_api->post(path);
    co_return repo::recordsOf<TallyOutboxClaim>(answer);
}

QCoro::Task<> TallyRepository::reportOutbox(QString companyId, QString jobId, bool ok,
                                            std::optional<QString> error, std::optional<QString> masterId)
{
    // Only "ok" is fixed; the other keys are added when given, so a success with masterId "42"
    // sends {"ok":true,"masterId":"42"} with no "error" key at all.
    OrderedJson body = OrderedJson::object({{"ok", ok}});
    if (error)
        body["error"] = jsonText(*error);
    if (masterId)
        body["masterId"] = jsonText(*masterId);
    const QString path = jobPath(companyId, jobId, u"/result"_s);
    co_await m_api->sendJson("POST", path, bodyOf(body));
}

QCoro::Task<QList<TallyOutboxRow>> TallyRepository::outbox(QString companyId)
{
    const QString path = companyPath(companyId, u"/outbox"_s);
    // The filter is fixed, so this list is limited to what the server counts as unsent.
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
    // With no `rest` the path ends at the job itself. An empty job id throws in segment, which
    // keeps the DELETE from reaching the whole outbox.
    const QString path = jobPath(companyId, jobId);
    co_await m_api->del(path);
}

} // namespace orvane
