#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace orvane::test {

namespace detail {

template<typename T>
struct TaskOutcome
{
    bool done = false;
    std::exception_ptr error;
    std::optional<T> value;
};

template<>
struct TaskOutcome<void>
{
    bool done = false;
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<> awaitInto(QCoro::Task<T> task, TaskOutcome<T> *out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            out->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

} // namespace detail

// Runs the event loop until the task is done, then returns its value or rethrows its exception.
// Throws std::runtime_error when the task has not finished within `timeoutMs`.
template<typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 10000)
{
    detail::TaskOutcome<T> outcome;
    auto wrapper = detail::awaitInto<T>(std::move(task), &outcome);
    QDeadlineTimer deadline(timeoutMs);
    while (!outcome.done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    if (!outcome.done)
        throw std::runtime_error("task did not finish in time");
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// Runs the event loop until `condition()` holds or `timeoutMs` passes; returns whether it held. The default
// is generous: a sanitized build on two busy cores can take several seconds to open a screen, and a wait that
// holds returns as soon as it does.
template<typename F>
bool waitUntil(F condition, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

} // namespace orvane::test
