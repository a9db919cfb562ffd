#pragma once

#include "core/state/cubit.h"
#include "features/auth/auth_form_state.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace orvane {

class AuthBloc;
class AuthRepository;
struct AppUser;

// Signs in, signs in the master administrator or registers a business, and hands the user to the session.
class AuthFormCubit : public Cubit<AuthFormState>
{
    Q_OBJECT

public:
    AuthFormCubit(AuthRepository &repository, std::shared_ptr<AuthBloc> session, QObject *parent = nullptr);

    QCoro::Task<> login(QString email, bool master, QString password);
    QCoro::Task<> registerBusiness(QString email, QString firmName, QString fullName, QString password);
    void togglePasswordVisibility();
    void stateCodeChanged(const QString &code);

private:
    QCoro::Task<> submit(std::function<QCoro::Task<AppUser>()> action);

    AuthRepository *m_repository;
    std::shared_ptr<AuthBloc> m_session;
};

} // namespace orvane
