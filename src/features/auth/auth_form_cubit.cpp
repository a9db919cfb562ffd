/*
 * Runs the sign-in and registration requests and publishes their progress as form state. Both
 * entry points wrap their repository call in a function and pass it to submit, which moves the
 * status from submitting to success or failure. On success the user is handed to the session.
 */
#include "features/auth/auth_form_cubit.h"

#include "core/api_result.h"
#include "data/repositories/auth_repository.h"
#include "session/auth_bloc.h"

namespace orvane {

AuthFormCubit::AuthFormCubit(AuthRepository &repository, std::shared_ptr<AuthBloc> session, QObject *parent)
    : Cubit(AuthFormState {}, parent)
    , m_repository(&repository)
    , m_session(std::move(session))
{ }

QCoro::Task<> AuthFormCubit::login(QString email, bool master, QString password)
{
    AuthRepository *repo = m_repository;
    return submit([repo, email, master, password]() {
        return master ? repo->masterLogin(email, password) : repo->login(email, password);
    });
}

QCoro::Task<> AuthFormCubit::registerBusiness(QString email, QString firmName, QString fullName,
                                              QString password)
{
    AuthRepository *repo = m_repository;
    // Taken before the request starts, so a later change of state in the form does not affect it;
    // no choice is sent as an empty string.
    const QString stateCode = state().stateCode.value_or(QString());
    return submit([repo, email, firmName, fullName, password, stateCode]() {
        return repo->registerBusiness(email, firmName, fullName, password, stateCode);
    });
}

void AuthFormCubit::togglePasswordVisibility()
{
    auto s = state();
    s.obscurePassword = !s.obscurePassword; // the banner stays until the next attempt
    emit(std::move(s));
}

void AuthFormCubit::stateCodeChanged(const QString &code)
{
    auto s = state();
    s.stateCode = code;
    emit(std::move(s));
}

// Ignores a call made while another is running, so a double press sends one request. Starting also
// clears the previous error.
QCoro::Task<> AuthFormCubit::submit(std::function<QCoro::Task<AppUser>()> action)
{
    auto self = selfAs<AuthFormCubit>();
    if (state().status == SubmitStatus::submitting)
        co_return;
    auto busy = state();
    busy.status = SubmitStatus::submitting;
    busy.error.reset();
    emit(std::move(busy));

    ApiResult<AppUser> user = co_await attempt(std::move(action));
    // Only a failure is dropped once the cubit is closed; a user who did sign in still reaches the
    // session.
    if (isClosed() && !user)
        co_return;
    if (user) {
        // The state is read afresh after the await, so a password visibility toggled meanwhile is
        // kept.
        auto done = state();
        done.status = SubmitStatus::success;
        emit(std::move(done));
        m_session->add(AuthSignedIn {std::move(user.value())});
        co_return;
    }
    auto failed = state();
    failed.status = SubmitStatus::failure;
    failed.error = user.message();
    emit(std::move(failed));
}

} // namespace orvane

#include "moc_auth_form_cubit.cpp"
