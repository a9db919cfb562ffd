/*
 * Turns each console call into one request under "/platform" and reads the answer into tenant,
 * login or audit records. The methods share one path: build the address, query or body, await the
 * client, then hand the decoded answer to a repo reader. The only state is the client pointer,
 * which is not owned, so the client has to outlive this object and its running tasks.
 */
#include "data/repositories/platform_repository.h"

#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {
const QString kTenants = u"/platform/tenants"_s;
} // namespace

PlatformRepository::PlatformRepository(ApiClient &api)
    : m_api(&api)
{ }

QCoro::Task<QList<Tenant>> PlatformRepository::tenants(std::optional<QString> q)
{
    QueryMap query;
    // No search and a blank search both end up empty here, so neither sends "q"; "  acme " goes
    // out as "acme".
    const QString search = q.value_or(QString()).trimmed();
    if (!search.isEmpty())
        query.append(repo::param(u"q"_s, search));
    const QJsonValue answer = co_await m_api->get(kTenants, query);
    co_return repo::recordsOf<Tenant>(answer);
}

QCoro::Task<Tenant> PlatformRepository::create(QJsonObject body)
{
    const QJsonValue answer = co_await m_api->post(kTenants, QJsonValue(body));
    co_return repo::recordOf<Tenant>(answer);
}

QCoro::Task<QList<TenantUser>> PlatformRepository::users(QString businessId)
{
    const QString path = repo::path(kTenants, {businessId}) + u"/users"_s;
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::recordsOf<TenantUser>(answer);
}

QCoro::Task<QList<TenantUser>> PlatformRepository::setOwner(QString businessId, QString userId)
{
    const QString path = repo::path(kTenants, {businessId}) + u"/owner"_s;
    QJsonObject body;
    body.insert(u"userId"_s, userId);
    const QJsonValue answer = co_await m_api->post(path, QJsonValue(body));
    co_return repo::recordsOf<TenantUser>(answer);
}

QCoro::Task<QList<TenantUser>> PlatformRepository::setDisabled(QString businessId, QString userId,
                                                               bool disabled)
{
    // The word "users" passes through the encoder unchanged, so ids "b1" and "u2" give
    // "/platform/tenants/b1/users/u2". An empty id throws before a request is made.
    const QString path = repo::path(kTenants, {businessId, u"users"_s, userId});
    QJsonObject body;
    body.insert(u"disabled"_s, disabled);
    const QJsonValue answer = co_await m_api->patch(path, QJsonValue(body));
    co_return repo::recordsOf<TenantUser>(answer);
}

QCoro::Task<QString> PlatformRepository::resetPassword(QString businessId, QString userId)
{
    const QString path = repo::path(kTenants, {businessId, u"users"_s, userId}) + u"/reset-password"_s;
    const QJsonValue answer = co_await m_api->post(path);
    co_return repo::textAt(answer, u"password"_s);
}

QCoro::Task<QList<AuditEntry>> PlatformRepository::audit(std::optional<QString> businessId)
{
    // Without a business, "firmId" still goes out, as a bare name, because the optional overload
    // of param is chosen; it is not left out of the query.
    const QueryMap query {repo::param(u"firmId"_s, businessId), repo::param(u"limit"_s, u"500"_s)};
    const QJsonValue answer = co_await m_api->get(u"/platform/audit"_s, query);
    co_return repo::recordsOf<AuditEntry>(answer);
}

} // namespace orvane
