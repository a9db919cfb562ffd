#include "data/repositories/utilities_repository.h"

#include "core/change_bus.h"
#include "data/models/invoice_kind.h"
#include "data/repositories/repository_support.h"
#include "data/repositories/safe_file_name.h"
#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

const QString kDot = u" · "_s;

QString joined(const QStringList &parts)
{
    return parts.join(kDot);
}

// A required text key that may also be "a date that is not a valid date": displayDate refuses those.
QString dateOf(const JsonReader &r)
{
    return displayDate(r.text(u"date"_s));
}

SearchHit partyHit(const JsonReader &r)
{
    const QJsonValue phone = r.value(u"phone"_s);
    return {u"party"_s, r.text(u"id"_s), r.text(u"name"_s), phone.isString() ? phone.toString() : u"Party"_s,
            std::nullopt};
}

SearchHit itemHit(const JsonReader &r)
{
    QStringList subtitle {u"Item"_s, money(r.optNumber(u"salePrice"_s))};
    const std::optional<double> stock = r.optNumber(u"stockQty"_s);
    if (stock)
        subtitle.append(u"Stock "_s + qty(stock));
    return {u"item"_s, r.text(u"id"_s), r.text(u"name"_s), joined(subtitle),
            stock ? u"product"_s : u"service"_s};
}

SearchHit invoiceHit(const JsonReader &r)
{
    const QString type = r.text(u"type"_s);
    const QString title =
        QString(InvoiceKind::of(type).label + QLatin1Char(' ') + r.textOr(u"number"_s, QString())).trimmed();
    const QString subtitle =
        joined({r.textOr(u"partyName"_s, QString()), dateOf(r), money(r.optNumber(u"total"_s))});
    return {u"invoice"_s, r.text(u"id"_s), title, subtitle, type};
}

SearchHit paymentHit(const JsonReader &r)
{
    const QString type = r.text(u"type"_s);
    const QString title = (type == u"out"_s ? u"Payment-Out"_s : u"Payment-In"_s) + QLatin1Char(' ')
        + r.textOr(u"number"_s, QString());
    const QString subtitle =
        joined({r.textOr(u"partyName"_s, QString()), dateOf(r), money(r.optNumber(u"amount"_s))});
    return {u"payment"_s, r.text(u"id"_s), title, subtitle, type};
}

// Every two consecutive spaces become one, in a single pass from the left.
QString singleSpaced(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text.at(i));
        if (text.at(i) == QLatin1Char(' ') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char(' '))
            ++i;
    }
    return out;
}

SearchHit expenseHit(const JsonReader &r)
{
    const QString title = singleSpaced(u"Expense "_s + r.textOr(u"number"_s, QString()) + kDot
                                       + r.textOr(u"category"_s, QString()));
    QStringList subtitle {dateOf(r), money(r.optNumber(u"total"_s))};
    const QJsonValue description = r.value(u"description"_s);
    if (description.isString() && !description.toString().isEmpty())
        subtitle.append(description.toString());
    return {u"expense"_s, r.text(u"id"_s), title, joined(subtitle), std::nullopt};
}

template<typename Read>
void appendHits(QList<SearchHit> &out, const JsonReader &answer, const QString &key, bool required, Read read)
{
    const QJsonArray list = required ? answer.array(key) : answer.arrayOr(key);
    try {
        out.append(repo::mapObjects(list, read));
    } catch (const JsonReadError &e) {
        throw e.under(key);
    }
}

} // namespace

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

QCoro::Task<Company> UtilitiesRepository::restore(QJsonObject backup)
{
    QJsonObject body;
    body.insert(u"backup"_s, backup);
    const QJsonValue answer = co_await m_api->post(u"/firms/restore"_s, QJsonValue(body));
    co_return repo::recordOf<Company>(answer);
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
    co_return ServerBackupFile {safeFileName(name, u"backup.json"_s), reader.objectAt(u"backup"_s)};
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
