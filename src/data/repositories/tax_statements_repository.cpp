/*
 * Reads tax codes, statements, challans and the yearly return, and changes the challans and the
 * deductor's details, which live in the firm's settings. Requests go through the API client and
 * answers are read into records. File names in answers are passed through safeFileName before the
 * caller sees them. The change bus is used in one place, after the deductor is saved; adding or
 * removing a challan publishes nothing here.
 */
#include "data/repositories/tax_statements_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"
#include "data/repositories/safe_file_name.h"

#include <nlohmann/json.hpp>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

const QString kChallans = u"/tax-statements/challans"_s;

TaxCodeTable codeTable(const JsonReader &reader, const QString &key)
{
    const QJsonObject table = reader.objectAt(key);
    TaxCodeTable out;
    // QJsonObject iterates in key order, so the table comes out sorted by code:
    // {"b":"Two","a":"One"} gives "a" first, then "b". A value that is not a text fails the whole
    // table, with a place such as "tcsCodes.b".
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (!it.value().isString()) {
            throw JsonReadError(key + QLatin1Char('.') + it.key(),
                                u"expected a text, got "_s + JsonReader::typeName(it.value()));
        }
        out.append({it.key(), it.value().toString()});
    }
    return out;
}

} // namespace

TaxStatementsRepository::TaxStatementsRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

QCoro::Task<TaxCodes> TaxStatementsRepository::codes()
{
    const QJsonValue answer = co_await m_api->get(u"/tax-statements/codes"_s);
    const JsonReader reader(asObject(answer));
    co_return TaxCodes {codeTable(reader, u"tdsSections"_s), codeTable(reader, u"tcsCodes"_s)};
}

QCoro::Task<Deductor> TaxStatementsRepository::deductor()
{
    const QJsonValue answer = co_await m_api->get(u"/firm"_s);
    const JsonReader reader(asObject(answer));
    // A firm without settings is read as one with an empty object, leaving fromSettings to decide
    // what missing fields mean.
    const QJsonObject settings = reader.optObject(u"settings"_s).value_or(QJsonObject());
    try {
        co_return Deductor::fromSettings(settings);
    } catch (const JsonReadError &e) {
        // fromSettings sees only the inner object, so its error cannot name where that object
        // sits; this adds the outer key.
        throw e.under(u"settings"_s);
    }
}

QCoro::Task<> TaxStatementsRepository::saveDeductor(Deductor deductor)
{
    QJsonObject body;
    // The settings are written as JSON bytes and parsed back because the request body is a
    // QJsonObject. They are nested under "settings", so the patch names no other field of the
    // firm.
    body.insert(u"settings"_s, repo::jsonValueOf(jsonBytes(deductor.toSettings())));
    co_await m_api->patch(u"/firm"_s, QJsonValue(body));
    // Must stay after the awaited patch: if that throws, nothing is announced, and listeners that
    // reload on the topic find the new values already saved.
    m_bus->publish(DataTopic::firm);
}

QCoro::Task<TaxStatement> TaxStatementsRepository::statement(QString form, QString taxYear, QString quarter)
{
    const QueryMap query {repo::param(u"form"_s, form), repo::param(u"taxYear"_s, taxYear),
                          repo::param(u"quarter"_s, quarter)};
    const QJsonValue answer = co_await m_api->get(u"/tax-statements/statement"_s, query);
    TaxStatement statement = repo::recordOf<TaxStatement>(answer);
    // The server's name may hold a path or be empty: "a/b.txt" becomes "b.txt", and a name with
    // nothing usable becomes "statement.txt".
    statement.fileName = safeFileName(statement.fileName, u"statement.txt"_s);
    co_return statement;
}

QCoro::Task<QList<TaxChallan>> TaxStatementsRepository::challans(QString kind, QString taxYear,
                                                                 QString quarter)
{
    const QueryMap query {repo::param(u"kind"_s, kind), repo::param(u"taxYear"_s, taxYear),
                          repo::param(u"quarter"_s, quarter)};
    const QJsonValue answer = co_await m_api->get(kChallans, query);
    co_return repo::recordsOf<TaxChallan>(answer);
}

// Returns no record, so a caller that shows the list has to ask challans for it again.
QCoro::Task<> TaxStatementsRepository::addChallan(QString kind, QString taxYear, QString quarter,
                                                  QString bsrCode, QString challanNo, QString depositDate,
                                                  double tax, double interest, double fee)
{
    QJsonObject body;
    body.insert(u"kind"_s, kind);
    body.insert(u"taxYear"_s, taxYear);
    body.insert(u"quarter"_s, quarter);
    body.insert(u"bsrCode"_s, bsrCode);
    body.insert(u"challanNo"_s, challanNo);
    body.insert(u"depositDate"_s, depositDate);
    // Amounts are sent as whole numbers, halves rounded away from zero: 1500.5 becomes 1501 and
    // 1500.49 becomes 1500. Each is rounded by itself, so a tax of 10.5 and interest of 10.5 are
    // sent as 11 and 11, together 22 and not 21.
    body.insert(u"tax"_s, static_cast<qint64>(std::llround(tax)));
    body.insert(u"interest"_s, static_cast<qint64>(std::llround(interest)));
    body.insert(u"fee"_s, static_cast<qint64>(std::llround(fee)));
    body.insert(u"other"_s, 0);
    co_await m_api->post(kChallans, QJsonValue(body));
}

QCoro::Task<> TaxStatementsRepository::removeChallan(QString id)
{
    // An empty id throws here, before a DELETE could address the whole challan collection.
    const QString path = repo::path(kChallans, {id});
    co_await m_api->del(path);
}

QCoro::Task<JsonFile> TaxStatementsRepository::gstr9(QString year)
{
    const QueryMap query {repo::param(u"year"_s, year)};
    // Read from the answer's own text: the return's tables keep the order the server wrote them in.
    const QByteArray text = co_await m_api->getText(u"/tax-statements/gstr9"_s, query);
    JsonFile file = jsonFileFromAnswer(text);
    // Only the file name is replaced; the content stays as read from the answer's text.
    file.fileName = safeFileName(file.fileName, u"gstr9.json"_s);
    co_return file;
}

} // namespace orvane
