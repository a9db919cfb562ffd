/*
 * Fetches the report catalogue and runs one report by its id, both as GET requests whose answers
 * are read into records.
 */
#include "data/repositories/reports_repository.h"

#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

ReportsRepository::ReportsRepository(ApiClient &api)
    : m_api(&api)
{ }

QCoro::Task<QList<ReportDef>> ReportsRepository::catalog()
{
    const QJsonValue answer = co_await m_api->get(u"/reports"_s);
    co_return repo::recordsOf<ReportDef>(answer);
}

QCoro::Task<ReportData> ReportsRepository::run(QString id, std::optional<QString> from,
                                               std::optional<QString> to, std::optional<QString> partyId,
                                               std::optional<QString> bankAccountId,
                                               std::optional<QString> itemId)
{
    QueryMap query;
    // Handing the optional itself to param would send a bare name for a missing value, so it is
    // tested here first. With only `from` set to 2024-04-01 the query is just "from=2024-04-01"; a
    // given but empty text is still sent.
    const auto add = [&query](const QString &name, const std::optional<QString> &value) {
        if (value)
            query.append(repo::param(name, *value));
    };
    add(u"from"_s, from);
    add(u"to"_s, to);
    add(u"partyId"_s, partyId);
    add(u"bankAccountId"_s, bankAccountId);
    add(u"itemId"_s, itemId);
    const QString path = repo::path(u"/reports"_s, {id});
    const QJsonValue answer = co_await m_api->get(path, query);
    co_return repo::recordOf<ReportData>(answer);
}

} // namespace orvane
