/*
 * Turns document calls into requests on a borrowed ApiClient and decodes the JSON answers through
 * the repo helpers. Reads go straight from answer to records; writes also call changed() once
 * their request has returned, so a request that throws announces nothing. Nothing is cached here,
 * and the client and the bus must outlive the repository and its suspended coroutines.
 */
#include "data/repositories/invoices_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {
const QString kInvoices = u"/invoices"_s;
}

InvoicesRepository::InvoicesRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

void InvoicesRepository::changed()
{
    // One publish call carries the whole set, so a new write method only has to call changed() to
    // reach the same listeners.
    m_bus->publish({DataTopic::invoices, DataTopic::items, DataTopic::parties, DataTopic::accounts,
                    DataTopic::payments});
}

QCoro::Task<QList<InvoiceSummary>> InvoicesRepository::list(QString type, std::optional<QString> from,
                                                            std::optional<QString> to)
{
    const QueryMap query {repo::param(u"type"_s, type), repo::param(u"from"_s, from),
                          repo::param(u"to"_s, to)};
    const QJsonValue answer = co_await m_api->get(kInvoices, query);
    co_return repo::recordsOf<InvoiceSummary>(answer);
}

QCoro::Task<QList<InvoiceSummary>> InvoicesRepository::unpaid(QString type, QString partyId)
{
    // The filtering is left to the server: `unpaid` goes out as the text "true" and the answered
    // list is taken as it comes.
    const QueryMap query {repo::param(u"type"_s, type), repo::param(u"partyId"_s, partyId),
                          repo::param(u"unpaid"_s, u"true"_s)};
    const QJsonValue answer = co_await m_api->get(kInvoices, query);
    co_return repo::recordsOf<InvoiceSummary>(answer);
}

QCoro::Task<Invoice> InvoicesRepository::get(QString id)
{
    const QString path = repo::path(kInvoices, {id});
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::recordOf<Invoice>(answer);
}

QCoro::Task<QString> InvoicesRepository::nextNumber(QString type)
{
    const QueryMap query {repo::param(u"type"_s, type)};
    const QJsonValue answer = co_await m_api->get(u"/invoices/next-number"_s, query);
    co_return repo::textAt(answer, u"number"_s);
}

QCoro::Task<Invoice> InvoicesRepository::save(std::optional<QString> id, QJsonObject body)
{
    // The id picks path and verb together: with one, a put on the document's own path; without
    // one, a post to /invoices.
    const QString path = id ? repo::path(kInvoices, {*id}) : kInvoices;
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::put : repo::Verb::post, path, QJsonValue(body));
    // Announced before decoding, so a stored document is made known even if recordOf throws.
    changed();
    co_return repo::recordOf<Invoice>(answer);
}

QCoro::Task<Invoice> InvoicesRepository::saveQueued(QJsonObject body, QString label,
                                                    std::optional<QString> key)
{
    // Type and number are read from the body itself, so the values passed beside it match what is
    // posted.
    const JsonReader reader(body);
    const QString type = reader.text(u"type"_s);
    const std::optional<QString> number = reader.optText(u"number"_s);
    const QueryMap nextQuery {repo::param(u"type"_s, type)};
    const QJsonValue answer = co_await m_api->postQueueable(body, label, number, nextQuery, key);
    changed();
    co_return repo::recordOf<Invoice>(answer);
}

QCoro::Task<> InvoicesRepository::del(QString id)
{
    const QString path = repo::path(kInvoices, {id});
    co_await m_api->del(path);
    changed();
}

} // namespace orvane
