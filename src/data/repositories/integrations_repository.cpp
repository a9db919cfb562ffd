/*
 * Wraps the server's integration endpoints: provider settings, e-invoices and e-way bills, the
 * Google listing, messages and payment links. Most methods build a small JSON body, await one
 * request and read the answer into a record. The e-invoice writes all pass through
 * einvoiceWrite(), which sends, publishes and reads in that order, and both JSON downloads pass
 * through jsonFile(), which settles the file name. Apart from those writes, only
 * refreshPaymentLink() uses the bus, so after other changes callers must refresh what they show
 * themselves.
 */
#include "data/repositories/integrations_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"
#include "data/repositories/safe_file_name.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

const QString kIntegrations = u"/integrations"_s;
const QString kEinvoice = u"/einvoice"_s;
const QString kGoogle = u"/google-profile"_s;

// The rest is appended as it stands, so it must bring its own leading slash, as in "/generate";
// left out, the path is that of the invoice's e-invoice itself.
QString einvoicePath(const QString &invoiceId, const QString &rest = QString())
{
    return repo::path(kEinvoice, {invoiceId}) + rest;
}

// A missing phone and an empty one are treated alike: the key is left out of the body, so the
// server never gets an empty number from here.
QJsonObject messageBody(const QString &channel, const std::optional<QString> &phone)
{
    QJsonObject body;
    body.insert(u"channel"_s, channel);
    if (phone && !phone->isEmpty())
        body.insert(u"phone"_s, *phone);
    return body;
}

} // namespace

IntegrationsRepository::IntegrationsRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

QCoro::Task<QList<Integration>> IntegrationsRepository::integrations()
{
    const QJsonValue answer = co_await m_api->get(kIntegrations);
    co_return repo::recordsOf<Integration>(answer);
}

QCoro::Task<QList<Integration>> IntegrationsRepository::save(QString provider, QMap<QString, QString> values)
{
    QJsonObject entered;
    // The entered texts are nested under "values" instead of standing at the top level. Empty
    // texts are sent too, so a field the user cleared still reaches the server.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        entered.insert(it.key(), it.value());
    QJsonObject body;
    body.insert(u"values"_s, entered);
    const QString path = repo::path(kIntegrations, {provider});
    const QJsonValue answer = co_await m_api->put(path, QJsonValue(body));
    co_return repo::recordsOf<Integration>(answer);
}

QCoro::Task<> IntegrationsRepository::disconnect(QString provider)
{
    const QString path = repo::path(kIntegrations, {provider});
    co_await m_api->del(path);
}

QCoro::Task<> IntegrationsRepository::testMessage(QString channel, QString to)
{
    QJsonObject body;
    body.insert(u"channel"_s, channel);
    body.insert(u"to"_s, to);
    co_await m_api->post(u"/messages/test"_s, QJsonValue(body));
}

QCoro::Task<QString> IntegrationsRepository::webhookUrl()
{
    const QJsonValue answer = co_await m_api->get(u"/online-payments/webhook-url"_s);
    co_return repo::textAt(answer, u"url"_s);
}

QCoro::Task<EinvoiceInfo> IntegrationsRepository::einvoice(QString invoiceId)
{
    const QString path = einvoicePath(invoiceId);
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::recordOf<EinvoiceInfo>(answer);
}

// The common way out for e-invoice, e-way bill and transport writes. A body of std::nullopt stands
// for a request without one, and the verb is POST unless put is set.
QCoro::Task<EinvoiceInfo> IntegrationsRepository::einvoiceWrite(QString path, std::optional<QJsonValue> body,
                                                                bool put)
{
    const QJsonValue answer =
        co_await repo::send(m_api, put ? repo::Verb::put : repo::Verb::post, path, body);
    // Comes before the record is read: the request has succeeded by now, so invoice views should
    // refresh even if the answer turns out to be unreadable.
    m_bus->publish(DataTopic::invoices);
    co_return repo::recordOf<EinvoiceInfo>(answer);
}

QCoro::Task<EinvoiceInfo> IntegrationsRepository::generateEinvoice(QString invoiceId)
{
    // Not a coroutine itself, it just hands on the task of einvoiceWrite(). That works because
    // einvoiceWrite() takes its arguments by value and keeps them in its own frame; with reference
    // parameters the temporary path would be gone before the task finished.
    return einvoiceWrite(einvoicePath(invoiceId, u"/generate"_s), std::nullopt);
}

QCoro::Task<EinvoiceInfo> IntegrationsRepository::recordIrn(QString invoiceId, QString irn, QString ackNo,
                                                            QString ackDate)
{
    QJsonObject body;
    body.insert(u"irn"_s, irn);
    // The acknowledgement number and date are optional and are left out when empty, while the IRN
    // is sent whatever it holds.
    if (!ackNo.isEmpty())
        body.insert(u"ackNo"_s, ackNo);
    if (!ackDate.isEmpty())
        body.insert(u"ackDate"_s, ackDate);
    return einvoiceWrite(einvoicePath(invoiceId, u"/record"_s), QJsonValue(body));
}

QCoro::Task<EinvoiceInfo> IntegrationsRepository::cancelEinvoice(QString invoiceId, QString reason,
                                                                 QString remark, bool onPortal)
{
    QJsonObject body;
    // All three fields are sent each time, even an empty remark, unlike the optional fields in
    // recordIrn().
    body.insert(u"reason"_s, reason);
    body.insert(u"remark"_s, remark);
    body.insert(u"onPortal"_s, onPortal);
    return einvoiceWrite(einvoicePath(invoiceId, u"/cancel"_s), QJsonValue(body));
}

QCoro::Task<JsonFile> IntegrationsRepository::jsonFile(QString path, QString fallbackName)
{
    // Read from the answer's own text, so that the document keeps the order the server wrote it in.
    const QByteArray text = co_await m_api->getText(path);
    JsonFile file = jsonFileFromAnswer(text);
    // Always saved as a JSON file, whatever the server called it.
    QString safe = safeFileName(file.fileName, fallbackName);
    // "bill" becomes "bill.json", while "bill.JSON" is left alone because case is ignored. The
    // lengthened name goes through safeFileName() again, so the final name is that function's
    // result on either path.
    if (!safe.endsWith(u".json"_s, Qt::CaseInsensitive))
        safe = safeFileName(safe + u".json"_s, fallbackName);
    file.fileName = safe;
    co_return file;
}

QCoro::Task<JsonFile> IntegrationsRepository::einvoiceJson(QString invoiceId)
{
    return jsonFile(einvoicePath(invoiceId, u"/einvoice-json"_s), u"einvoice.json"_s);
}

QCoro::Task<EinvoiceInfo> IntegrationsRepository::generateEway(QString invoiceId)
{
    return einvoiceWrite(einvoicePath(invoiceId, u"/eway/generate"_s), std::nullopt);
}

QCoro::Task<EinvoiceInfo> IntegrationsRepository::recordEway(QString invoiceId, QString ewayBillNo)
{
    QJsonObject body;
    body.insert(u"no"_s, ewayBillNo);
    return einvoiceWrite(einvoicePath(invoiceId, u"/eway/record"_s), QJsonValue(body));
}

QCoro::Task<JsonFile> IntegrationsRepository::ewayJson(QString invoiceId)
{
    return jsonFile(einvoicePath(invoiceId, u"/eway-json"_s), u"eway-bill.json"_s);
}

QCoro::Task<EinvoiceInfo> IntegrationsRepository::saveTransport(QString invoiceId, Transport transport)
{
    // The transport's JSON is written to bytes and parsed again to get the QJsonValue that
    // einvoiceWrite() takes.
    const QJsonValue body = repo::jsonValueOf(jsonBytes(transport.toJson()));
    // The last argument selects PUT; this is the only e-invoice write that does not POST.
    return einvoiceWrite(einvoicePath(invoiceId, u"/transport"_s), body, true);
}

QCoro::Task<QString> IntegrationsRepository::googleAuthUrl()
{
    const QJsonValue answer = co_await m_api->get(u"/google-profile/auth-url"_s);
    co_return repo::textAt(answer, u"url"_s);
}

QCoro::Task<QList<GoogleLocation>> IntegrationsRepository::googleLocations()
{
    const QJsonValue answer = co_await m_api->get(u"/google-profile/locations"_s);
    co_return repo::recordsOf<GoogleLocation>(answer);
}

QCoro::Task<> IntegrationsRepository::chooseGoogleLocation(GoogleLocation location)
{
    QJsonObject body;
    body.insert(u"account"_s, location.account);
    body.insert(u"location"_s, location.location);
    body.insert(u"title"_s, location.title);
    co_await m_api->post(u"/google-profile/location"_s, QJsonValue(body));
}

QCoro::Task<GoogleProfileInfo> IntegrationsRepository::googleProfile()
{
    const QJsonValue answer = co_await m_api->get(u"/google-profile/profile"_s);
    co_return repo::recordOf<GoogleProfileInfo>(answer);
}

QCoro::Task<GoogleProfileInfo> IntegrationsRepository::saveGoogleProfile(QString description, QString website)
{
    // Both keys go out on each save, even with empty text, so a caller changing one must pass the
    // current value of the other.
    QJsonObject body;
    body.insert(u"description"_s, description);
    body.insert(u"website"_s, website);
    const QJsonValue answer = co_await m_api->put(u"/google-profile/profile"_s, QJsonValue(body));
    co_return repo::recordOf<GoogleProfileInfo>(answer);
}

QCoro::Task<GoogleReviews> IntegrationsRepository::googleReviews()
{
    const QJsonValue answer = co_await m_api->get(u"/google-profile/reviews"_s);
    co_return repo::recordOf<GoogleReviews>(answer);
}

QCoro::Task<> IntegrationsRepository::replyToReview(QString reviewId, QString comment)
{
    QJsonObject body;
    body.insert(u"reviewId"_s, reviewId);
    body.insert(u"comment"_s, comment);
    co_await m_api->post(u"/google-profile/reviews/reply"_s, QJsonValue(body));
}

QCoro::Task<> IntegrationsRepository::googlePost(QString summary, QString learnMoreUrl)
{
    QJsonObject body;
    body.insert(u"summary"_s, summary);
    // An empty link means a post without one, so the key is left out rather than sent empty.
    if (!learnMoreUrl.isEmpty())
        body.insert(u"learnMoreUrl"_s, learnMoreUrl);
    co_await m_api->post(u"/google-profile/posts"_s, QJsonValue(body));
}

QCoro::Task<MarketingResult> IntegrationsRepository::marketing(QString channel, QString text)
{
    QJsonObject body;
    body.insert(u"channel"_s, channel);
    body.insert(u"text"_s, text);
    const QJsonValue answer = co_await m_api->post(u"/messages/marketing"_s, QJsonValue(body));
    const JsonReader reader(asObject(answer));
    MarketingResult result;
    result.recipients = reader.integer(u"recipients"_s);
    result.sent = reader.integer(u"sent"_s);
    const QJsonValue failed = reader.array(u"failed"_s);
    try {
        // An entry with name "A" and error "no phone" becomes "A: no phone". The explicit QString
        // gives the lambda a real string to return even where Qt's string builder is switched on
        // and + yields a temporary expression type.
        result.failed = repo::mapObjects(failed, [](const JsonReader &r) {
            return QString(r.text(u"name"_s) + u": "_s + r.text(u"error"_s));
        });
    } catch (const JsonReadError &e) {
        // mapObjects gets the bare array without the key it came from, so the key is added to the
        // error here before it goes on to the caller.
        throw e.under(u"failed"_s);
    }
    co_return result;
}

QCoro::Task<> IntegrationsRepository::sendInvoice(QString invoiceId, QString channel,
                                                  std::optional<QString> phone)
{
    const QString path = repo::path(u"/messages/invoices"_s, {invoiceId});
    const QJsonObject body = messageBody(channel, phone);
    co_await m_api->post(path, QJsonValue(body));
}

QCoro::Task<> IntegrationsRepository::sendPayment(QString paymentId, QString channel,
                                                  std::optional<QString> phone)
{
    const QString path = repo::path(u"/messages/payments"_s, {paymentId});
    const QJsonObject body = messageBody(channel, phone);
    co_await m_api->post(path, QJsonValue(body));
}

QCoro::Task<> IntegrationsRepository::sendReminder(QString partyId, double amount, QString channel,
                                                   std::optional<QString> phone)
{
    QJsonObject body;
    body.insert(u"partyId"_s, partyId);
    body.insert(u"amount"_s, amount);
    body.insert(u"channel"_s, channel);
    // The same phone rule as in messageBody(), written out again here; change both together.
    if (phone && !phone->isEmpty())
        body.insert(u"phone"_s, *phone);
    co_await m_api->post(u"/messages/reminders"_s, QJsonValue(body));
}

QCoro::Task<QList<MessageEntry>> IntegrationsRepository::messages()
{
    const QJsonValue answer = co_await m_api->get(u"/messages"_s);
    co_return repo::recordsOf<MessageEntry>(answer);
}

// Posts without a body, since the path names the invoice, and publishes nothing.
QCoro::Task<PaymentLink> IntegrationsRepository::createPaymentLink(QString invoiceId)
{
    const QString path = repo::path(u"/online-payments/invoices"_s, {invoiceId}) + u"/link"_s;
    const QJsonValue answer = co_await m_api->post(path);
    co_return repo::recordOf<PaymentLink>(answer);
}

QCoro::Task<PaymentLink> IntegrationsRepository::refreshPaymentLink(QString linkId)
{
    const QString path = repo::path(u"/online-payments/links"_s, {linkId}) + u"/refresh"_s;
    const QJsonValue answer = co_await m_api->post(path);
    const PaymentLink link = repo::recordOf<PaymentLink>(answer);
    // The record has to be read before it is known whether to publish, so an unreadable answer
    // announces nothing here, unlike in einvoiceWrite(). Nothing remembers earlier refreshes:
    // refreshing a link that is still reported as paid publishes again, so listeners must cope
    // with repeats.
    if (link.paid())
        m_bus->publish({DataTopic::payments, DataTopic::invoices});
    co_return link;
}

} // namespace orvane
