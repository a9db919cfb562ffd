#pragma once

#include "core/api_result.h"

#include <QCoroTask>

#include <tuple>
#include <utility>

namespace orvane {

// Requests that run at the same time and are awaited together. Start every task first (a task runs as soon
// as it is made), then hand them over; the answers come back in the order given.

// Waits for every task; each one's value or the error it failed with.
template<typename... T>
QCoro::Task<std::tuple<ApiResult<T>...>> attemptAll(QCoro::Task<T>... tasks)
{
    // Each task is already under way: awaiting them one after another waits as long as the slowest.
    std::tuple<ApiResult<T>...> results {co_await attempt(std::move(tasks))...};
    co_return results;
}

namespace detail {

template<typename... T, std::size_t... I>
std::tuple<T...> valuesOrThrow(std::tuple<ApiResult<T>...> &results, std::index_sequence<I...>)
{
    // The first failure in the order given is the one reported.
    const auto check = [](auto &result) {
        if (!result)
            throw result.error();
    };
    (check(std::get<I>(results)), ...);
    return std::tuple<T...> {std::move(std::get<I>(results).value())...};
}

template<typename... T, std::size_t... I>
std::tuple<T...> valuesOrEmpty(std::tuple<ApiResult<T>...> &results, std::index_sequence<I...>)
{
    return std::tuple<T...> {(std::get<I>(results) ? std::move(std::get<I>(results).value()) : T {})...};
}

} // namespace detail

// Every value, once all tasks are done; fails with the error of the first failing task (in the order given)
// after the others have finished too, so nothing is left running unawaited.
template<typename... T>
QCoro::Task<std::tuple<T...>> awaitAll(QCoro::Task<T>... tasks)
{
    std::tuple<ApiResult<T>...> results = co_await attemptAll<T...>(std::move(tasks)...);
    co_return detail::valuesOrThrow<T...>(results, std::index_sequence_for<T...> {});
}

// Every value, once all tasks are done; a failing task gives an empty value (`T{}`) and the others stand.
template<typename... T>
QCoro::Task<std::tuple<T...>> settleAll(QCoro::Task<T>... tasks)
{
    std::tuple<ApiResult<T>...> results = co_await attemptAll<T...>(std::move(tasks)...);
    co_return detail::valuesOrEmpty<T...>(results, std::index_sequence_for<T...> {});
}

} // namespace orvane
