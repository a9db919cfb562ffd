#pragma once

#include "core/state/bloc.h"
#include "session/auth_event.h"
#include "session/auth_state.h"

#include <QCoroTask>

namespace orvane {

class AuthRepository;

// The session holder of the whole program. A restore or log-out that a later sign-in, log-out or company
// switch overtook is dropped when it ends, so a late answer never brings back an older session.
class AuthBloc : public Bloc<AuthEvent, AuthState>
{
    Q_OBJECT

public:
    // `masterOnly`: the start for the master administrator, which restores only a master's stored session;
    // a business session kept on the device stays there, unopened, for a usual start.
    explicit AuthBloc(AuthRepository &repository, bool masterOnly = false, QObject *parent = nullptr);

    // Forgets the session on this device and signs out. False, with the session left as it was, when the
    // device stores refused to forget it (the reason goes out through logoutFailed).
    QCoro::Task<bool> logout();

Q_SIGNALS:
    void logoutFailed(const QString &message);

protected:
    void dispatch(AuthEvent event) override;

private:
    QCoro::Task<> restore();

    AuthRepository *m_repository;
    bool m_masterOnly;
    // Raised by every event that decides the session by itself; a wait that started under an older value
    // publishes nothing.
    quint64 m_generation = 0;
};

} // namespace orvane
