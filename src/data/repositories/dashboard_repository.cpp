/*
 * Fetches the dashboard's figures with a single GET, passing the two ends of the period on as the
 * query texts "from" and "to", without checking their format or order.
 */
#include "data/repositories/dashboard_repository.h"

#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

DashboardRepository::DashboardRepository(ApiClient &api)
    : m_api(&api)
{ }

QCoro::Task<DashboardSummary> DashboardRepository::summary(QString from, QString to)
{
    const QueryMap query {repo::param(u"from"_s, from), repo::param(u"to"_s, to)};
    const QJsonValue answer = co_await m_api->get(u"/dashboard"_s, query);
    co_return repo::recordOf<DashboardSummary>(answer);
}

} // namespace orvane
