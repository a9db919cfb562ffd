#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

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

    // The idempotency keys of the owner's POSTs. The key of a POST to `path` is kept until one to that path
    // is stored, so that a retry after a lost answer or a time-out is the same record to the server and the
    // next record after a success is a new one. `startPost` gives the key to send: the kept one, or `fresh`
    // (kept from now on) when none is; while a POST to the path is under way, a second one sent alongside
    // is another record and goes out under `fresh`, not kept. `endPost` tells how a POST under `key` ended.
    QByteArray startPost(const QString &path, const QByteArray &fresh);
    void endPost(const QString &path, const QByteArray &key, bool stored);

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
    struct PostKey
    {
        QByteArray key;
        bool underWay = false;
    };
    QHash<QString, PostKey> m_postKeys;
};

} // namespace orvane
