#pragma once

#include <QObject>
#include <QPointer>

namespace orvane {

// The requests started on behalf of one owner, usually a holder. The REST client ties a request to the
// scope that is current when the request is made (`Enter`); `cancel()` aborts those still under way, and a
// request made later for a cancelled scope is refused at once. Either way the awaiting coroutine resumes
// with an ApiException, so nothing waits for an answer nobody reads.
class RequestScope : public QObject
{
    Q_OBJECT

public:
    explicit RequestScope(QObject *parent = nullptr);
    ~RequestScope() override; // cancels

    void cancel();
    bool isCancelled() const { return m_cancelled; }

    // The scope that requests made now on this thread belong to; null outside any.
    static RequestScope *current();

    // Makes `scope` current for its own lifetime. Keep it around the call that starts a request (the eager
    // part of a coroutine runs inside it), never across a co_await.
    class Enter
    {
    public:
        explicit Enter(RequestScope *scope);
        ~Enter();
        Enter(const Enter &) = delete;
        Enter &operator=(const Enter &) = delete;

    private:
        RequestScope *m_previous;
    };

    // A request's hold on the scope it was made in. `ended()` once that scope is cancelled or gone.
    class Ticket
    {
    public:
        Ticket();
        bool bound() const { return m_bound; }
        bool ended() const { return m_bound && (!m_scope || m_scope->isCancelled()); }
        RequestScope *scope() const { return m_scope.data(); }

    private:
        QPointer<RequestScope> m_scope;
        bool m_bound = false;
    };

Q_SIGNALS:
    // Emitted once, by cancel().
    void cancelled();

private:
    bool m_cancelled = false;
};

} // namespace orvane
