#pragma once

#include "http/http_types.h"
#include "http/service_limits.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QJsonArray>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace orvane::devserver {

class Store;

// Long work (a restore, a big import) done a share at a time: each call of `next` does a bounded share of it
// and gives the answer once all is done, so that the thread doing it can give up in between when the service
// stops. A share may throw HttpError like any route. Its caller may commit what the shares stored a part at a
// time; `undo` then takes away what the committed parts stored, in a transaction of the caller's, when the
// work fails or is given up.
struct Steps
{
    std::function<std::optional<Reply>()> next;
    std::function<void()> undo;
    // Used instead of `undo` when set: takes away a share of what the committed parts stored and says whether
    // all is taken away; the caller commits what the shares took away a part at a time, as it does for
    // `next`, giving its turn to write up in between.
    std::function<bool()> undoShare;
    // What `undo` left in place, listed in the answer of the work that failed ("kept"); none when empty.
    std::function<QJsonArray()> kept;
};

// What a stop cut short (a restore's or an import's records stored so far), taken away after the next start as
// long work in shares, while the service already answers.
struct CutWork
{
    QString firmId; // the company whose long work waits until this is taken away
    // The shares on `store`, that of the thread taking the work away: each call takes a share away in the
    // store's transaction, true once all is taken away (the work's mark with it, so that what a stop cuts
    // short again goes on from there on the next start).
    std::function<std::function<bool()>(Store &store)> shares;
};

// Runs the steps to the end at once, in the caller's one transaction.
inline Reply runToEnd(const Steps &steps)
{
    for (;;) {
        if (std::optional<Reply> reply = steps.next())
            return std::move(*reply);
    }
}

// Whose turn it is to write to the database: the requests' (one transaction, on the thread of writes or, for
// a sign-in, on the request thread) or a part of long work (a run of shares in a transaction of its own). No
// two write at once, so none is ever refused for another's lock, and a request never waits for more than the
// write or the part under way: long work asks `requestWaiting` between shares and, when a request waits,
// commits what it has and gives the turn up. Every change of hands costs the connections what they had read
// (a commit on one connection makes the others read its pages afresh), so long work takes its turn back only
// once the requests have had a moment without a write (`kRequestsQuietFor`), and the requests that came
// meanwhile go one after another.
class WriteTurns
{
public:
    // A request's turn: waits for the write or the part of long work under way, never for more.
    void takeForRequest()
    {
        std::unique_lock lock(m_mutex);
        ++m_requestsWaiting;
        m_changed.wait(lock, [this] { return !m_taken; });
        --m_requestsWaiting;
        m_taken = true;
    }

    // Long work's turn for its next part: waits while a request writes, then while requests wait or the
    // request thread wrote a moment ago, but no longer than the requests' share of the time
    // (`kRequestsShare` after long work last gave its turn up), so that a stream of writes does not hold
    // long work back for good. Several pieces of long work (other firms' imports, a restore) take their
    // parts in the order they asked, so that none waits for more than the parts of those ahead of it.
    void takeForLongWork()
    {
        std::unique_lock lock(m_mutex);
        const quint64 ticket = m_longWorkTickets++;
        for (;;) {
            m_changed.wait(lock, [this, ticket] { return !m_taken && m_longWorkServed == ticket; });
            const auto now = std::chrono::steady_clock::now();
            const auto shareEnds = m_longWorkGave + kRequestsShare;
            const auto quietFrom = m_lastRequest + kRequestsQuietFor;
            if (now >= shareEnds || (m_requestsWaiting == 0 && now >= quietFrom))
                break;
            m_changed.wait_until(lock, m_requestsWaiting == 0 ? std::min(quietFrom, shareEnds) : shareEnds);
        }
        m_taken = true;
        ++m_longWorkServed;
    }

    // Gives the turn up; `request` when the request thread had it.
    void give(bool request = false)
    {
        {
            std::lock_guard lock(m_mutex);
            m_taken = false;
            (request ? m_lastRequest : m_longWorkGave) = std::chrono::steady_clock::now();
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
    static constexpr std::chrono::milliseconds kRequestsQuietFor {3};
    static constexpr std::chrono::milliseconds kRequestsShare {20};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_taken = false;
    int m_requestsWaiting = 0;
    quint64 m_longWorkTickets = 0; // handed to long work asking for its turn, in order
    quint64 m_longWorkServed = 0; // the ticket whose turn is next
    std::chrono::steady_clock::time_point m_lastRequest;
    std::chrono::steady_clock::time_point m_longWorkGave;
};

// Long work done to its end on the thread that runs it, a part at a time: each part a transaction of its own,
// committed once it has run its course (kLongWorkPartMs, so many rows changed, or a write waiting), with the
// turn to write given up between parts, so that no write waits for more than a part. Work that fails or is
// given up has what its committed parts stored taken away again, in parts as well.
class LongWork
{
public:
    // `stopping` is set once the service stops; `callerGone`, when given, once the caller went away, which
    // ends the work. Either may be null.
    LongWork(Store &store, const ServiceLimits &limits, WriteTurns *turns, const QAtomicInt *stopping,
             const QAtomicInt *callerGone);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    // Takes the turn to write and begins the first part, in which the work is set out.
    void begin();
    // Runs `steps` to their answer, a part at a time; none when the service stops (what the work committed
    // so far goes on the next start). Throws what a step throws, and HttpError once the caller went away.
    std::optional<Reply> run(Steps steps);
    // Commits the last part.
    void commit();
    // The work failed with `reply`: what its committed parts stored goes again, and the reply says what
    // that left in place.
    Reply takeBack(Reply reply);
    // Takes work away with `share` (see Steps::undoShare) to the end, a part at a time, each committed with
    // the turn to write given up after it. False when the service stops first: the rest goes on the next
    // start. Throws what a share throws, with the part under way taken back.
    bool takeAway(const std::function<bool()> &share);

private:
    // Whether the part under way has run its course.
    bool partDone() const;
    void beginPart();
    void takeTurn();
    void giveTurn();

    Store &m_store;
    const ServiceLimits &m_limits;
    WriteTurns *m_turns;
    const QAtomicInt *m_stopping;
    const QAtomicInt *m_callerGone;
    bool m_holdsTurn = false;
    Steps m_steps;
    bool m_partCommitted = false;
    QElapsedTimer m_part;
    qint64 m_changedBefore = 0;
};

} // namespace orvane::devserver
