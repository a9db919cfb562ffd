#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace orvane::test {

// How long a test waits for what it started before it gives up, in milliseconds: 90 s, or
// ORVANE_TEST_WAIT_SECONDS when set. Generous on purpose: a sanitized build on a machine that runs other
// builds and many tests at once can take tens of seconds over a step an idle one does at once, and a wait
// that holds returns as soon as it does, so only a failing test ever spends it.
inline int waitBound()
{
    static const int bound = [] {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("ORVANE_TEST_WAIT_SECONDS", &ok);
        return (ok && seconds > 0 ? seconds : 90) * 1000;
    }();
    return bound;
}

// What a helper throws when a wait it cannot go on without gives up: the test stops there, and GoogleTest
// reports the exception (with `what`) as its failure.
class WaitGaveUp : public std::runtime_error
{
public:
    explicit WaitGaveUp(const std::string &what)
        : std::runtime_error("gave up waiting: " + what)
    { }
};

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
// Throws WaitGaveUp when the task has not finished within `timeoutMs`.
template<typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = waitBound())
{
    detail::TaskOutcome<T> outcome;
    auto wrapper = detail::awaitInto<T>(std::move(task), &outcome);
    QDeadlineTimer deadline(timeoutMs);
    while (!outcome.done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    if (!outcome.done)
        throw WaitGaveUp("the task to finish");
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// Runs the event loop until `condition()` holds or `timeoutMs` passes; returns whether it held. A test that
// goes on with what the wait brings asserts the result (ASSERT_TRUE), so that a wait that gives up ends it.
template<typename F>
bool waitUntil(F condition, int timeoutMs = waitBound())
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Waits until what the program has put off to a later turn of the event loop (a queued call, a zero-time
// timer: the focus move after a pick, "on the next frame") is done, and what that queued in turn, `depth`
// steps deep: a call queued now runs after everything queued before it, and is queued again `depth` times.
// For a test that checks that something did not happen, where it would have happened by then.
inline bool waitForQueuedWork(int timeoutMs = waitBound(), int depth = 3)
{
    QObject marker; // gone with this call: a wait that gives up leaves nothing queued to run later
    int rounds = 0;
    std::function<void()> again = [&] {
        if (++rounds < depth)
            QTimer::singleShot(0, &marker, again);
    };
    QTimer::singleShot(0, &marker, again);
    QDeadlineTimer deadline(timeoutMs);
    while (rounds < depth) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// The same for a helper that returns or goes on with what it waited for, where an assertion cannot end the
// test: a wait that gives up throws WaitGaveUp naming `what`, so that no caller goes on with what never came.
template<typename F>
void waitOrStop(F condition, const std::string &what, int timeoutMs = waitBound())
{
    if (!waitUntil(std::move(condition), timeoutMs))
        throw WaitGaveUp(what);
}

} // namespace orvane::test
