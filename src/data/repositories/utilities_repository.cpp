/*
 * Turns each housekeeping call into one ApiClient request and reads the JSON answer into models.
 * The usual path is to build a path or body, co_await the client and hand the answer to a repo::
 * reader. Search differs: its hits come from five lists, and a small reader for each list fills
 * the shared SearchHit type. fix and closeBooks also publish on the bus, but only after the
 * awaited request has come back, so a request that throws announces nothing.
 */
#include "data/repositories/utilities_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"
#include "data/repositories/safe_file_name.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A required "date": an ISO date, or a date-time of which only the date counts (no time-zone conversion).
QDate dateOf(const JsonReader &r)
{
    // The pattern is anchored at both ends, so trailing text makes it fail. Only year, month and
    // day are captured; a time and zone are checked for shape and then ignored, so
    // 2024-03-31T23:30:00Z gives 31 March 2024 whatever the local zone.
    static const QRegularExpression iso(
        u"^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ]\\d{2}:\\d{2}(?::\\d{2}(?:[.,]\\d+)?)?(?:Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"_s);
    const QString text = r.text(u"date"_s);
    const QRegularExpressionMatch m = iso.match(text.trimmed());
    const QDate date =
        m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    // Covers text that did not match as well as days that do not exist: 2024-02-30 passes the
    // pattern, which only checks digits, but makes an invalid QDate.
    if (!date.isValid())
        throw JsonReadError(u"date"_s, u"is not a date: "_s + text);
    return date;
}

SearchHit hitOf(const QString &kind, const JsonReader &r)
{
    SearchHit hit;
    hit.kind = kind;
    hit.id = r.text(u"id"_s);
    return hit;
}

SearchHit partyHit(const JsonReader &r)
{
    SearchHit hit = hitOf(u"party"_s, r);
    hit.name = r.text(u"name"_s);
    // Taken only when it is a JSON string; a null or a number leaves the phone at its default
    // instead of failing the whole search.
    const QJsonValue phone = r.value(u"phone"_s);
    if (phone.isString())
        hit.phone = phone.toString();
    return hit;
}

SearchHit itemHit(const JsonReader &r)
{
    SearchHit hit = hitOf(u"item"_s, r);
    hit.name = r.text(u"name"_s);
    hit.amount = r.optNumber(u"salePrice"_s);
    hit.stock = r.optNumber(u"stockQty"_s);
    // The type is not read from the answer: an item with a stock quantity counts as a product, one
    // without as a service.
    hit.type = hit.stock ? u"product"_s : u"service"_s;
    return hit;
}

// A document or a payment: its type, number, party, date and amount under `amountKey`.
SearchHit entryHit(const QString &kind, const JsonReader &r, const QString &amountKey)
{
    SearchHit hit = hitOf(kind, r);
    hit.type = r.text(u"type"_s);
    // Number and party name fall back to empty text, while the type and the date are required.
    hit.number = r.textOr(u"number"_s, QString());
    hit.partyName = r.textOr(u"partyName"_s, QString());
    hit.date = dateOf(r);
    hit.amount = r.optNumber(amountKey);
    return hit;
}

SearchHit invoiceHit(const JsonReader &r)
{
    return entryHit(u"invoice"_s, r, u"total"_s);
}

SearchHit paymentHit(const JsonReader &r)
{
    return entryHit(u"payment"_s, r, u"amount"_s);
}

SearchHit expenseHit(const JsonReader &r)
{
    SearchHit hit = hitOf(u"expense"_s, r);
    hit.number = r.textOr(u"number"_s, QString());
    hit.category = r.textOr(u"category"_s, QString());
    hit.date = dateOf(r);
    hit.amount = r.optNumber(u"total"_s);
    const QJsonValue description = r.value(u"description"_s);
    if (description.isString())
        hit.description = description.toString();
    return hit;
}

// Reads the list under `key` with `read` and appends its hits. The whole list is mapped before
// append runs, so when one record fails, none of its list reaches `out`.
template<typename Read>
void appendHits(QList<SearchHit> &out, const JsonReader &answer, const QString &key, bool required, Read read)
{
    const QJsonArray list = required ? answer.array(key) : answer.arrayOr(key);
    try {
        out.append(repo::mapObjects(list, read));
    } catch (const JsonReadError &e) {
        // The readers name only the field, such as date, which several lists share; under(key)
        // ties the error to the list it came from.
        throw e.under(key);
    }
}

} // namespace

// Only pointers are kept, so both arguments must outlive the repository. The repository must in
// turn outlive its running calls, because fix and closeBooks use m_bus after their co_await.
UtilitiesRepository::UtilitiesRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

QCoro::Task<QList<SearchHit>> UtilitiesRepository::search(QString text)
{
    const QueryMap query {repo::param(u"q"_s, text)};
    const QJsonValue answer = co_await m_api->get(u"/search"_s, query);
    const JsonReader reader(asObject(answer));
    QList<SearchHit> hits;
    appendHits(hits, reader, u"parties"_s, true, partyHit);
    appendHits(hits, reader, u"items"_s, true, itemHit);
    appendHits(hits, reader, u"invoices"_s, true, invoiceHit);
    // Unlike the three lists before them, payments and expenses may be absent from the answer.
    appendHits(hits, reader, u"payments"_s, false, paymentHit);
    appendHits(hits, reader, u"expenses"_s, false, expenseHit);
    co_return hits;
}

QCoro::Task<QList<PaymentReminder>> UtilitiesRepository::paymentReminders()
{
    const QJsonValue answer = co_await m_api->get(u"/reminders/payments"_s);
    co_return repo::recordsOf<PaymentReminder>(answer);
}

QCoro::Task<QList<ServiceReminder>> UtilitiesRepository::serviceReminders()
{
    const QJsonValue answer = co_await m_api->get(u"/reminders/services"_s);
    co_return repo::recordsOf<ServiceReminder>(answer);
}

QCoro::Task<> UtilitiesRepository::markServiceDone(QString id)
{
    const QString path = repo::path(u"/reminders/services"_s, {id}) + u"/done"_s;
    co_await m_api->post(path);
}

QCoro::Task<QList<SetupStep>> UtilitiesRepository::setup()
{
    const QJsonValue answer = co_await m_api->get(u"/utilities/setup"_s);
    co_return repo::recordsAt<SetupStep>(answer, u"steps"_s);
}

QCoro::Task<QList<VerifyCheck>> UtilitiesRepository::verify()
{
    const QJsonValue answer = co_await m_api->get(u"/utilities/verify"_s);
    co_return repo::recordsAt<VerifyCheck>(answer, u"checks"_s);
}

QCoro::Task<QList<VerifyCheck>> UtilitiesRepository::fix()
{
    const QJsonValue answer = co_await m_api->post(u"/utilities/verify/fix"_s);
    QList<VerifyCheck> checks = repo::recordsAt<VerifyCheck>(answer, u"checks"_s);
    m_bus->publish({DataTopic::items, DataTopic::invoices, DataTopic::payments, DataTopic::parties});
    co_return checks;
}

QCoro::Task<> UtilitiesRepository::closeBooks(std::optional<QString> date)
{
    QJsonObject body;
    // The key is sent in both cases; without a date its value is an explicit JSON null, which is
    // the request to re-open the books.
    body.insert(u"date"_s, date ? QJsonValue(*date) : QJsonValue(QJsonValue::Null));
    co_await m_api->post(u"/utilities/close-books"_s, QJsonValue(body));
    m_bus->publish(DataTopic::firm);
}

QCoro::Task<Company> UtilitiesRepository::startNewYear(QString name, QString startDate)
{
    QJsonObject body;
    body.insert(u"name"_s, name);
    body.insert(u"startDate"_s, startDate);
    const QJsonValue answer = co_await m_api->post(u"/utilities/new-year"_s, QJsonValue(body));
    co_return repo::recordOf<Company>(answer);
}

QCoro::Task<QJsonObject> UtilitiesRepository::backup()
{
    const QJsonValue answer = co_await m_api->get(u"/backup"_s);
    co_return asObject(answer);
}

QCoro::Task<RestoredCompany> UtilitiesRepository::restore(QJsonObject backup)
{
    QJsonObject body;
    body.insert(u"backup"_s, backup);
    const QJsonValue answer = co_await m_api->post(u"/firms/restore"_s, QJsonValue(body));
    // One answer object supplies both parts: the company's fields and the dropped links.
    co_return RestoredCompany {repo::recordOf<Company>(answer), droppedLinksOf(answer.toObject())};
}

QCoro::Task<QList<ServerBackup>> UtilitiesRepository::serverBackups()
{
    const QJsonValue answer = co_await m_api->get(u"/backups"_s);
    co_return repo::recordsOf<ServerBackup>(answer);
}

QCoro::Task<QList<ServerBackup>> UtilitiesRepository::createServerBackup()
{
    const QJsonValue answer = co_await m_api->post(u"/backups"_s);
    co_return repo::recordsOf<ServerBackup>(answer);
}

QCoro::Task<> UtilitiesRepository::deleteServerBackup(QString id)
{
    const QString path = repo::path(u"/backups"_s, {id});
    co_await m_api->del(path);
}

QCoro::Task<ServerBackupFile> UtilitiesRepository::readServerBackup(QString id)
{
    const QString path = repo::path(u"/backups"_s, {id});
    const QJsonValue answer = co_await m_api->get(path);
    const JsonReader reader(asObject(answer));
    const QString name = reader.text(u"fileName"_s);
    // Offered for saving as a JSON file whatever the server named it.
    QString safe = safeFileName(name, u"backup.json"_s);
    // The check ignores case, so a name ending in .JSON stays as it is, while firm.bak gets .json
    // appended. The longer name goes through safeFileName again, so that the name handed out is
    // that function's own result.
    if (!safe.endsWith(u".json"_s, Qt::CaseInsensitive))
        safe = safeFileName(safe + u".json"_s, u"backup.json"_s);
    co_return ServerBackupFile {safe, reader.objectAt(u"backup"_s)};
}

QCoro::Task<DriveStatus> UtilitiesRepository::driveStatus()
{
    const QJsonValue answer = co_await m_api->get(u"/backups/drive/status"_s);
    co_return repo::recordOf<DriveStatus>(answer);
}

QCoro::Task<QString> UtilitiesRepository::driveAuthUrl()
{
    const QJsonValue answer = co_await m_api->get(u"/backups/drive/auth-url"_s);
    co_return repo::textAt(answer, u"url"_s);
}

QCoro::Task<> UtilitiesRepository::driveDisconnect()
{
    co_await m_api->del(u"/backups/drive"_s);
}

} // namespace orvane
