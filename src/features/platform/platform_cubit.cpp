/*
 * Keeps the list of businesses, the search text and the progress of a sign-up in one state, which
 * each step copies, alters and emits. load(), searchChanged() and run() draw numbers from one
 * counter and apply a fetched list only if no later fetch has begun and the search text is still
 * the one asked for. create() goes through run(), which sends the change, fetches the list again
 * and reports both results in one outcome.
 */
#include "features/platform/platform_cubit.h"

#include "core/api_result.h"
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
    auto pending = request([this, &search] { return m_repository->tenants(search); });
    ApiResult<QList<Tenant>> tenants = co_await attempt(std::move(pending));
    // If fetch 1 is still out when typing starts fetch 2, the answer to 1 finds 1 != 2 and is
    // dropped, whichever arrives first.
    if (isClosed() || fetch != m_fetches || state().search != search)
        co_return;
    // Read again after the wait: `busy` may have changed meanwhile, and an older copy would undo
    // that.
    PlatformState next = state();
    if (tenants) {
        next.status = LoadStatus::success;
        next.tenants = std::move(tenants.value());
        next.error.reset();
    } else if (next.status == LoadStatus::success) {
        // The list already loaded stays. The raised revision lets the screen tell a second failure
        // with the same message from one it has shown.
        next.error = tenants.message();
        ++next.errorRev;
    } else {
        next.status = LoadStatus::failure;
        next.error = tenants.message();
    }
    emit(std::move(next));
}

QCoro::Task<> PlatformCubit::searchChanged(QString text)
{
    auto self = selfAs<PlatformCubit>();
    PlatformState typed = state();
    // The text enters the state before the request goes out, because the answer is checked against
    // it below.
    typed.search = text;
    emit(std::move(typed));
    const quint64 fetch = ++m_fetches;
    auto pending = request([this, &text] { return m_repository->tenants(text); });
    ApiResult<QList<Tenant>> tenants = co_await attempt(std::move(pending));
    // A failed search leaves the list as it is.
    if (!tenants || isClosed() || fetch != m_fetches || state().search != text)
        co_return;
    PlatformState next = state();
    next.tenants = std::move(tenants.value());
    emit(std::move(next));
}

QCoro::Task<PlatformChangeOutcome> PlatformCubit::create(QJsonObject body)
{
    auto self = selfAs<PlatformCubit>();
    PlatformRepository *repository = m_repository;
    // This lambda is not a coroutine itself: it calls signUp(), whose frame holds its own pointer
    // and body, so the suspended work does not depend on the lambda's captures.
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
    const auto start = [this, &action] {
        return request(action);
    };
    const ApiResult<void> done = co_await attempt(start);
    if (!done) {
        outcome.error = done.message();
        // One whose answer never came, or that the server failed on, may have been made all the same: the
        // list is fetched again below. One the server refused changed nothing.
        if (!done.error().mayHaveLanded() || isClosed()) {
            if (!isClosed()) {
                PlatformState failed = state();
                failed.busy = false;
                emit(std::move(failed));
            }
            co_return outcome;
        }
    }

    // The change is done, or may be; a failed fetch after it must not make it look undone.
    const quint64 fetch = ++m_fetches;
    const QString search = state().search;
    auto pending = request([this, &search] { return m_repository->tenants(search); });
    ApiResult<QList<Tenant>> tenants = co_await attempt(std::move(pending));
    // Both errors can be set: the change's own when its fate is unknown, and this one when the
    // fetch after it fails too.
    if (!tenants)
        outcome.refreshError = tenants.message();
    if (!isClosed()) {
        PlatformState refreshed = state();
        // Cleared whether or not the list is applied: a search typed meanwhile makes this fetch
        // outdated, but the change is over and new ones must be possible again.
        refreshed.busy = false;
        if (tenants && fetch == m_fetches && refreshed.search == search) {
            refreshed.status = LoadStatus::success;
            refreshed.tenants = std::move(tenants.value());
            refreshed.error.reset();
        }
        emit(std::move(refreshed));
    }
    co_return outcome;
}

} // namespace orvane

#include "moc_platform_cubit.cpp"
