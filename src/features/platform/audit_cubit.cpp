/*
 * Loads the audit log and emits each outcome as a complete new state, either the entries or an
 * error message with no entries. Loads may overlap, and only the newest one may emit.
 */
#include "features/platform/audit_cubit.h"

#include "core/api_result.h"
#include "data/repositories/platform_repository.h"

namespace orvane {

AuditCubit::AuditCubit(PlatformRepository &repository, std::optional<QString> businessId, QObject *parent)
    : Cubit(AuditState {}, parent)
    , m_repository(&repository)
    , m_businessId(std::move(businessId))
{ }

QCoro::Task<> AuditCubit::load()
{
    auto self = selfAs<AuditCubit>();
    const quint64 load = ++m_loads;
    auto pending = request([this] { return m_repository->audit(m_businessId); });
    ApiResult<QList<AuditEntry>> entries = co_await attempt(std::move(pending));
    // If a second load starts while the first is waiting, the first holds 1 while m_loads is 2, so
    // its answer is dropped even when it arrives last.
    if (isClosed() || load != m_loads)
        co_return;
    if (entries)
        emit(AuditState {LoadStatus::success, std::move(entries.value()), std::nullopt});
    else
        emit(AuditState {LoadStatus::failure, {}, entries.message()});
}

} // namespace orvane

#include "moc_audit_cubit.cpp"
