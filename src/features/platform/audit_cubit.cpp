#include "features/platform/audit_cubit.h"

#include "core/api_exception.h"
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
    std::optional<QList<AuditEntry>> entries;
    std::optional<QString> failure;
    try {
        QList<AuditEntry> answer = co_await m_repository->audit(m_businessId);
        entries = std::move(answer);
    } catch (...) {
        failure = ApiException::from(std::current_exception()).message();
    }
    if (isClosed() || load != m_loads)
        co_return;
    if (entries)
        emit(AuditState {LoadStatus::success, std::move(*entries), std::nullopt});
    else
        emit(AuditState {LoadStatus::failure, {}, failure});
}

} // namespace orvane
