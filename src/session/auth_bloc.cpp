#include "session/auth_bloc.h"

#include "core/api_result.h"
#include "data/repositories/auth_repository.h"

namespace orvane {

AuthBloc::AuthBloc(AuthRepository &repository, bool masterOnly, QObject *parent)
    : Bloc(AuthState {}, parent)
    , m_repository(&repository)
    , m_masterOnly(masterOnly)
{ }

void AuthBloc::dispatch(AuthEvent event)
{
    std::visit(
        [this](auto &&e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, AuthStarted>) {
                restore();
            } else if constexpr (std::is_same_v<E, AuthSignedIn>) {
                ++m_generation;
                emit(AuthState::signedIn(e.user));
            } else if constexpr (std::is_same_v<E, AuthFirmRenamed>) {
                if (const AppUser *user = state().currentUser())
                    emit(AuthState::signedIn(user->copyWith(e.name)));
            } else {
                logout();
            }
        },
        event);
}

QCoro::Task<> AuthBloc::restore()
{
    auto self = selfAs<AuthBloc>();
    const quint64 generation = m_generation;
    // A store that cannot be read restores nothing: signed out.
    ApiResult<std::optional<AppUser>> restored = co_await attempt(m_repository->restore());
    std::optional<AppUser> user = restored ? std::move(restored.value()) : std::nullopt;
    // Only the stored session is passed over: a business user who signed in after a master start is
    // checked again as anyone else.
    if (user && m_masterOnly && !user->master && !state().currentUser())
        user.reset();
    if (generation != m_generation)
        co_return;
    if (user) {
        // A re-check of the signed-in session must not move it to another company behind the user's back.
        const AppUser *current = state().currentUser();
        if (current && current->firmId != user->firmId)
            co_return;
        emit(AuthState::signedIn(std::move(*user)));
    } else {
        emit(AuthState::signedOut());
    }
}

QCoro::Task<bool> AuthBloc::logout()
{
    auto self = selfAs<AuthBloc>();
    const quint64 generation = ++m_generation;
    const ApiResult<void> done = co_await attempt(m_repository->logout());
    if (!done) {
        Q_EMIT logoutFailed(done.message());
        co_return false;
    }
    if (generation == m_generation)
        emit(AuthState::signedOut());
    co_return true;
}

} // namespace orvane

#include "moc_auth_bloc.cpp"
