#pragma once

#include "core/state/cubit.h"
#include "features/platform/change_password_state.h"

#include <QCoroTask>

namespace orvane {

class AuthRepository;

// Changes the signed-in user's password on the server.
class ChangePasswordCubit : public Cubit<ChangePasswordState>
{
    Q_OBJECT

public:
    explicit ChangePasswordCubit(AuthRepository &auth, QObject *parent = nullptr);

    // Sends the passwords as typed; ignored while one change is being sent.
    QCoro::Task<> submit(QString current, QString next);

private:
    AuthRepository *m_auth;
};

} // namespace orvane
