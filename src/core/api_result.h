#pragma once

#include "core/api_exception.h"

#include <QCoroTask>

#include <optional>
#include <type_traits>
#include <utility>

namespace orvane {

// What one server call (or any awaited work) came to: its value, or the error it failed with. Holders await
// `attempt(repository->call(...))` instead of writing the same try/catch around every call.
template<typename T>
class ApiResult
{
public:
    ApiResult(T value)
        : m_value(std::move(value))
    { }
    ApiResult(ApiException error)
        : m_error(std::move(error))
    { }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T &value() { return *m_value; }
    const T &value() const { return *m_value; }
    T *operator->() { return &*m_value; }
    const T *operator->() const { return &*m_value; }
    T &operator*() { return *m_value; }
    const T &operator*() const { return *m_value; }

    // The error; only when !ok().
    const ApiException &error() const { return *m_error; }
    // The sentence to show, empty when ok().
    QString message() const { return m_error ? m_error->message() : QString(); }

private:
    std::optional<T> m_value;
    std::optional<ApiException> m_error;
};

// The outcome of work that returns nothing.
template<>
class ApiResult<void>
{
public:
    ApiResult() = default;
    ApiResult(ApiException error)
        : m_error(std::move(error))
    { }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const ApiException &error() const { return *m_error; }
    QString message() const { return m_error ? m_error->message() : QString(); }

private:
    std::optional<ApiException> m_error;
};

// Awaits `work` and hands back its value or, whatever it threw, the error as `ApiException::from` reads it.
// Never throws. Use it as `ApiResult<Firm> firm = co_await attempt(m_repository->get());`.
template<typename T>
QCoro::Task<ApiResult<T>> attempt(QCoro::Task<T> work)
{
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(work);
            co_return ApiResult<void> {};
        } else {
            T value = co_await std::move(work);
            co_return ApiResult<T>(std::move(value));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_return ApiResult<T>(ApiException::from(failure));
}

namespace detail {

template<typename Task>
struct TaskValue;
template<typename T>
struct TaskValue<QCoro::Task<T>>
{
    using type = T;
};

template<typename T>
QCoro::Task<ApiResult<T>> settled(ApiResult<T> result)
{
    co_return result;
}

} // namespace detail

// The same for a function that starts the work (an action handed to a holder): a throw before the work
// even starts is caught too.
template<typename F>
requires std::is_invocable_v<F &>
auto attempt(F start) -> QCoro::Task<ApiResult<typename detail::TaskValue<std::invoke_result_t<F &>>::type>>
{
    using T = typename detail::TaskValue<std::invoke_result_t<F &>>::type;
    try {
        return attempt(start());
    } catch (...) {
        return detail::settled(ApiResult<T>(ApiException::from(std::current_exception())));
    }
}

// Runs `work` now and hands back its value or, whatever it threw, the error as `ApiException::from` reads
// it. For the synchronous work of a slot (reading a picked file, building an export), which must not throw.
template<typename F>
auto attemptNow(F work) -> ApiResult<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    try {
        if constexpr (std::is_void_v<T>) {
            work();
            return ApiResult<void> {};
        } else {
            return ApiResult<T>(work());
        }
    } catch (...) {
        return ApiResult<T>(ApiException::from(std::current_exception()));
    }
}

} // namespace orvane
