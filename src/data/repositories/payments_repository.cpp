/*
 * Maps payments, and their links to documents, to requests on a borrowed ApiClient. Reads decode
 * the answer directly; writes, linking included, call changed() after the awaited request and
 * before decoding, so a throwing request announces nothing while a decoding error comes after the
 * announcement. The client and the bus must outlive the repository and its suspended coroutines.
 */
#include "data/repositories/payments_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {
const QString kPayments = u"/payments"_s;
} // namespace

PaymentsRepository::PaymentsRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

void PaymentsRepository::changed()
{
    // Invoices are among the topics because linkToInvoice() shares this method with the plain
    // payment writes.
    m_bus->publish({DataTopic::payments, DataTopic::invoices, DataTopic::parties, DataTopic::accounts});
}

QCoro::Task<QList<Payment>> PaymentsRepository::list(QString type, std::optional<QString> from,
                                                     std::optional<QString> to)
{
    const QueryMap query {repo::param(u"type"_s, type), repo::param(u"from"_s, from),
                          repo::param(u"to"_s, to)};
    const QJsonValue answer = co_await m_api->get(kPayments, query);
    co_return repo::recordsOf<Payment>(answer);
}

QCoro::Task<Payment> PaymentsRepository::get(QString id)
{
    const QString path = repo::path(kPayments, {id});
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::recordOf<Payment>(answer);
}

QCoro::Task<QString> PaymentsRepository::nextNumber(QString type)
{
    const QueryMap query {repo::param(u"type"_s, type)};
    const QJsonValue answer = co_await m_api->get(u"/payments/next-number"_s, query);
    co_return repo::textAt(answer, u"number"_s);
}

QCoro::Task<Payment> PaymentsRepository::save(std::optional<QString> id, QJsonObject body)
{
    // An id means a put on that payment's own path, none a post to /payments; path and verb depend
    // on the same test.
    const QString path = id ? repo::path(kPayments, {*id}) : kPayments;
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::put : repo::Verb::post, path, QJsonValue(body));
    changed();
    co_return repo::recordOf<Payment>(answer);
}

QCoro::Task<> PaymentsRepository::del(QString id)
{
    const QString path = repo::path(kPayments, {id});
    co_await m_api->del(path);
    changed();
}

QCoro::Task<LinkablePayments> PaymentsRepository::linkable(QString documentId)
{
    const QueryMap query {repo::param(u"invoiceId"_s, documentId)};
    const QJsonValue answer = co_await m_api->get(u"/payments/linkable"_s, query);
    co_return repo::recordOf<LinkablePayments>(answer);
}

QCoro::Task<LinkablePayments> PaymentsRepository::linkToInvoice(QString documentId, LinkAmounts amounts)
{
    QJsonArray links;
    for (const auto &[paymentId, amount] : std::as_const(amounts)) {
        // Zero and negative amounts are left out of the request. For example, p1 with 500 and p2
        // with 0 sends one link, p1 with 500.
        if (amount > 0) {
            QJsonObject link;
            link.insert(u"paymentId"_s, paymentId);
            link.insert(u"amount"_s, amount);
            links.append(link);
        }
    }
    QJsonObject body;
    // The links key is sent even when no amount is above zero; the body is then {"links": []}.
    body.insert(u"links"_s, links);
    const QString path = repo::path(u"/payments/invoice-links"_s, {documentId});
    const QJsonValue answer = co_await m_api->put(path, QJsonValue(body));
    changed();
    // The answer has the same shape as that of linkable(), so the caller can show the new state
    // without a second read.
    co_return repo::recordOf<LinkablePayments>(answer);
}

} // namespace orvane
