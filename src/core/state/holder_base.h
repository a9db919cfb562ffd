#pragma once

#include "core/state/request_scope.h"

#include <QObject>

#include <functional>
#include <utility>

namespace orvane {

// The base of every state holder. A screen connects `changed()` to its render function and reads the
// holder's current state there. A closed holder publishes nothing more, and the requests its operations
// started through `request` are aborted: their coroutines resume with an error at once instead of holding
// the holder (and its frames) until the server answers.
class HolderBase : public QObject
{
    Q_OBJECT

public:
    explicit HolderBase(QObject *parent = nullptr);
    ~HolderBase() override;

    // Stops publishing, aborts the requests under way and releases what the holder subscribed to. Safe to
    // call more than once.
    void close();
    bool isClosed() const { return m_closed; }

    // The requests of this holder's operations; cancelled by close().
    RequestScope &requests() { return *m_requests; }

Q_SIGNALS:
    void changed();

protected:
    // Called once by close(); holders cancel subscriptions and timers here.
    virtual void onClose() { }
    void publish();

    // Starts a request on behalf of this holder: calls `start(args...)` (a repository call or any function
    // returning the task of one) with the holder's request scope current, and returns its task to await.
    //     std::optional<Firm> firm = co_await request(&FirmRepository::get, m_repository);
    template<typename F, typename... Args>
    auto request(F &&start, Args &&...args)
    {
        RequestScope::Enter in(m_requests);
        return std::invoke(std::forward<F>(start), std::forward<Args>(args)...);
    }

private:
    bool m_closed = false;
    RequestScope *m_requests;
};

} // namespace orvane
