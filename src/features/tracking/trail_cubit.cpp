/*
 * Loads one member's day in two independent parts, the points and the summary, and merges each
 * into the current state as it arrives. Each call of setDay takes a new token, and an answer
 * carrying an older one is dropped.
 */
#include "features/tracking/trail_cubit.h"

#include "core/api_result.h"
#include "data/repositories/location_repository.h"

namespace orvane {

TrailCubit::TrailCubit(LocationRepository &repository, QString userId, QString date, QObject *parent)
    : Cubit(TrailState {std::move(date)}, parent)
    , m_repository(&repository)
    , m_userId(std::move(userId))
{ }

QCoro::Task<> TrailCubit::setDay(QString date)
{
    auto self = selfAs<TrailCubit>();
    const quint64 token = ++m_token;
    // Nothing of the day before stays under the new date.
    emit(TrailState {date});
    // Both loads are started before either is awaited, so they run side by side.
    auto points = loadPoints(date, token);
    auto summary = loadSummary(date, token);
    co_await std::move(points);
    co_await std::move(summary);
}

QCoro::Task<> TrailCubit::loadPoints(QString date, quint64 token)
{
    const auto start = [this, date] {
        return request(&LocationRepository::trail, m_repository, m_userId, date);
    };
    ApiResult<QList<TrailPoint>> loaded = co_await attempt(start);
    if (isClosed() || token != m_token)
        co_return; // another day was chosen meanwhile
    // The state is read after the wait, not before it, so a summary that arrived first is kept.
    TrailState next = state();
    if (loaded) {
        next.status = LoadStatus::success;
        next.points = std::move(loaded.value());
        next.error.reset();
    } else {
        next.status = LoadStatus::failure;
        next.points.clear();
        next.error = loaded.message();
    }
    emit(std::move(next));
}

QCoro::Task<> TrailCubit::loadSummary(QString date, quint64 token)
{
    const auto start = [this, date] {
        return request(&LocationRepository::daySummary, m_repository, m_userId, date);
    };
    ApiResult<DaySummary> loaded = co_await attempt(start);
    // A failed summary leaves the state as it is, with the points still shown.
    if (isClosed() || token != m_token || !loaded)
        co_return;
    TrailState next = state();
    next.summary = std::move(loaded.value());
    emit(std::move(next));
}

} // namespace orvane

#include "moc_trail_cubit.cpp"
