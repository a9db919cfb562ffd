#pragma once

#include "core/state/cubit.h"
#include "features/platform/audit_state.h"

#include <QCoroTask>

#include <optional>

namespace orvane {

class PlatformRepository;

// The master administrator's audit log, of one business or of all of them.
class AuditCubit : public Cubit<AuditState>
{
    Q_OBJECT

public:
    AuditCubit(PlatformRepository &repository, std::optional<QString> businessId, QObject *parent = nullptr);

    const std::optional<QString> &businessId() const { return m_businessId; }

    // Fetches the log; the shown entries stay until the answer comes.
    QCoro::Task<> load();

private:
    PlatformRepository *m_repository;
    std::optional<QString> m_businessId;
    quint64 m_loads = 0; // only the latest load is applied
};

} // namespace orvane
