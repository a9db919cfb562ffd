#pragma once

#include "core/state/cubit.h"
#include "features/platform/tenant_users_state.h"

#include <QCoroTask>

#include <functional>

namespace orvane {

class PlatformRepository;

// The logins of one business: hand over the ownership, disable or enable a login, reset its password.
class TenantUsersCubit : public Cubit<TenantUsersState>
{
    Q_OBJECT

public:
    TenantUsersCubit(PlatformRepository &repository, QString businessId, QObject *parent = nullptr);

    const QString &businessId() const { return m_businessId; }

    QCoro::Task<> load();
    QCoro::Task<> makeOwner(TenantUser user);
    QCoro::Task<> setDisabled(TenantUser user, bool disabled);
    // Asks the server for a new password; the list is not fetched again.
    QCoro::Task<> resetPassword(TenantUser user);
    // The new password has been handed to the screen: the state stops holding it.
    void newPasswordShown();

private:
    QCoro::Task<> run(std::function<QCoro::Task<QList<TenantUser>>()> change);
    // Awaits `request` and, unless the cubit closed meanwhile, shows the users it answers with. Returns the
    // failure message when it failed while the cubit is still open, nothing otherwise.
    QCoro::Task<std::optional<QString>> showUsers(std::function<QCoro::Task<QList<TenantUser>>()> load);
    void emitBusy();
    void emitFailure(const QString &message);

    PlatformRepository *m_repository;
    QString m_businessId;
};

} // namespace orvane
