#include "features/platform/platform_cubit.h"

#include "core/api_exception.h"
#include "data/repositories/platform_repository.h"

namespace orvane {

namespace {

QCoro::Task<> signUp(PlatformRepository *repository, QJsonObject body)
{
    co_await repository->create(std::move(body));
}

} // namespace

PlatformCubit::PlatformCubit(PlatformRepository &repository, QObject *parent)
    : Cubit(PlatformState {}, parent)
    , m_repository(&repository)
{ }

QCoro::Task<> PlatformCubit::load()
{
    auto self = selfAs<PlatformCubit>();
    const quint64 fetch = ++m_fetches;
    const QString search = state().search;
    std::optional<QList<Tenant>> tenants;
    std::optional<QString> failure;
    try {
        QList<Tenant> answer = co_await m_repository->tenants(search);
        tenants = std::move(answer);
    } catch (...) {
        failure = ApiException::from(std::current_exception()).message();
    }
    if (isClosed() || fetch != m_fetches || state().search != search)
        co_return;
    PlatformState next = state();
    if (tenants) {
        next.status = LoadStatus::success;
        next.tenants = std::move(*tenants);
        next.error.reset();
    } else if (next.status == LoadStatus::success) {
        next.error = failure;
        ++next.errorRev;
    } else {
        next.status = LoadStatus::failure;
        next.error = failure;
    }
    emit(std::move(next));
}

QCoro::Task<> PlatformCubit::searchChanged(QString text)
{
    auto self = selfAs<PlatformCubit>();
    PlatformState typed = state();
    typed.search = text;
    emit(std::move(typed));
    const quint64 fetch = ++m_fetches;
    std::optional<QList<Tenant>> tenants;
    try {
        QList<Tenant> answer = co_await m_repository->tenants(text);
        tenants = std::move(answer);
    } catch (...) {
        // A failed search leaves the list as it is.
    }
    if (!tenants || isClosed() || fetch != m_fetches || state().search != text)
        co_return;
    PlatformState next = state();
    next.tenants = std::move(*tenants);
    emit(std::move(next));
}

QCoro::Task<PlatformChangeOutcome> PlatformCubit::create(QJsonObject body)
{
    auto self = selfAs<PlatformCubit>();
    PlatformRepository *repository = m_repository;
    auto action = [repository, body]() -> QCoro::Task<> {
        return signUp(repository, body);
    };
    PlatformChangeOutcome outcome = co_await run(std::move(action));
    co_return outcome;
}

QCoro::Task<PlatformChangeOutcome> PlatformCubit::run(std::function<QCoro::Task<>()> action)
{
    auto self = selfAs<PlatformCubit>();
    PlatformState busy = state();
    busy.busy = true;
    emit(std::move(busy));

    PlatformChangeOutcome outcome;
    try {
        co_await action();
    } catch (...) {
        outcome.error = ApiException::from(std::current_exception()).message();
    }
    if (outcome.error) {
        if (!isClosed()) {
            PlatformState failed = state();
            failed.busy = false;
            emit(std::move(failed));
        }
        co_return outcome;
    }

    // The change is done; a failed fetch after it must not make it look undone.
    const quint64 fetch = ++m_fetches;
    const QString search = state().search;
    std::optional<QList<Tenant>> tenants;
    try {
        QList<Tenant> answer = co_await m_repository->tenants(search);
        tenants = std::move(answer);
    } catch (...) {
        outcome.refreshError = ApiException::from(std::current_exception()).message();
    }
    if (!isClosed()) {
        PlatformState done = state();
        done.busy = false;
        if (tenants && fetch == m_fetches && done.search == search) {
            done.status = LoadStatus::success;
            done.tenants = std::move(*tenants);
            done.error.reset();
        }
        emit(std::move(done));
    }
    co_return outcome;
}

} // namespace orvane
