#pragma once

#include "http_types.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace orvane::devserver {

// Long work (a restore, a big import) done a share at a time: each call does a bounded share of it and gives
// the answer once all is done, so that the thread doing it can give up in between when the service stops. A
// share may throw HttpError like any route.
using Steps = std::function<std::optional<Reply>()>;

// Runs the steps to the end at once.
inline Reply runToEnd(const Steps &steps)
{
    for (;;) {
        if (std::optional<Reply> reply = steps())
            return std::move(*reply);
    }
}

// Whose turn it is to write to the database: the request thread's (one request's transaction) or a part of
// long work (a run of shares in a transaction of its own). The two never write at once, so neither is ever
// refused for the other's lock, and a request never waits for more than the part under way: long work asks
// `writeWaiting` between shares and, when a request waits, commits what it has and gives the turn up.
class WriteTurns
{
public:
    // The request thread's turn: waits for the part of long work under way, never for more.
    void takeForRequest()
    {
        std::unique_lock lock(m_mutex);
        ++m_requestsWaiting;
        m_changed.wait(lock, [this] { return !m_taken; });
        --m_requestsWaiting;
        m_taken = true;
    }

    // Long work's turn for its next part: waits while a request writes or waits to.
    void takeForLongWork()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_taken && m_requestsWaiting == 0; });
        m_taken = true;
    }

    void give()
    {
        {
            std::lock_guard lock(m_mutex);
            m_taken = false;
        }
        m_changed.notify_all();
    }

    // Whether a request waits for the turn held by long work.
    bool requestWaiting()
    {
        std::lock_guard lock(m_mutex);
        return m_requestsWaiting > 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_taken = false;
    int m_requestsWaiting = 0;
};

} // namespace orvane::devserver
