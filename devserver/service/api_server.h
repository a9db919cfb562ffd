#pragma once

#include "http/http_server.h"
#include "http/http_types.h"
#include "http/request_thread.h"
#include "http/service_limits.h"

#include <QAtomicInt>
#include <QObject>
#include <QSet>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHostAddress;
class QThreadPool;

namespace orvane::devserver {

class BodyReader;
class HttpResponder;
class HttpServer;
class RequestThread;
class WalCheckpointer;
class SignInThrottle;
class WriteTurns;
struct CutWork;
class Store;
class TokenSigner;
struct HttpRequest;
struct PasswordWork;
struct RouteAnswers;
struct ServiceRoutes;

// The service's HTTP front: takes every request under "/api/v1", checks the access token, sends the request
// to the routes the route table names for its path (route_table.cpp) and writes the JSON answer, or the
// error body {"error": {"message", "code"}}. Writes run in one database transaction each (the records'
// writes that wait at once, in one transaction together, each in a part that is taken back alone); an
// "Idempotency-Key" belongs to the firm: a POST under a key that already succeeded in the firm is never done
// again (see replayOf). Requests that check or hash a password have that done on worker threads first, so
// the other requests keep moving. Every read goes to a reader thread and is answered in one read transaction
// there (one moment of the books), and writes go to a thread of their own, so that the thread that takes the
// requests never waits for the database's write lock (held a moment now and then while the log starts over)
// nor for the turn to write, sign-ins and registrations included.
// Long work (a restore, a big import) runs on a thread of its own, one at a time, in parts of a short
// transaction each: a write that comes meanwhile takes its turn between two parts (WriteTurns), so that it
// never waits for the whole work.
class ApiServer : public QObject, public RequestHandler
{
    Q_OBJECT

public:
    explicit ApiServer(Store &store, ServiceLimits limits = {}, QObject *parent = nullptr);
    ~ApiServer() override;

    // Listens on `address`; `port` 0 takes a free one. Returns the port, 0 when it cannot listen.
    quint16 listen(const QHostAddress &address, quint16 port);
    // Opens the reader threads (ServiceLimits::readerThreads), the thread of writes and the thread of long
    // work on the database at `databasePath`, which the store of this server keeps in write-ahead-log mode;
    // reads, writes and long work then go to them. The log is then folded into the database by a thread of
    // its own instead of by the write that fills it.
    void startReaders(const QString &databasePath);

    // Takes away what a stop cut short (restores, imports), as long work in shares on the threads of long
    // work once they are started, so that the service answers meanwhile; a firm's long work waits for its
    // own. At once on this thread without them.
    void takeAwayCutWork();

    // Answers one request on this thread; `authorization` is the "Authorization" header as sent (may be
    // empty).
    Reply handle(const Request &request, const QString &authorization) override;
    // Does long work (a restore, an import) to the end on this thread and answers it, giving up without
    // committing more once `stopping` is set. An import is also given up, and what it stored taken back, once
    // `callerGone` is set.
    Reply runLongWork(const Request &request, const QString &authorization, const QAtomicInt *stopping,
                      const QAtomicInt *callerGone = nullptr) override;
    // Handles writes one after the other in one transaction; the answers in the same order.
    std::vector<Reply>
    handleTogether(const std::vector<std::pair<const Request *, const QString *>> &requests) override;

    // How many password jobs went to the worker threads since the start.
    qint64 passwordJobs() const { return m_passwordJobs; }

private:
    // The answer of long work that failed, once told to the limits' `longWorkFailed`.
    Reply failedLongWork(Reply reply);
    void serve(const HttpRequest &httpRequest, const HttpResponder &responder);
    // The request with its body read: to a reader, to the long work, or answered here when nothing is in
    // the way.
    void proceed(Request request, QString authorization, const HttpResponder &responder);
    // What answers the requests on a thread of `kind` opened by this server.
    HandlerMaker handlerMaker(std::shared_ptr<WriteTurns> turns,
                              std::shared_ptr<SignInThrottle> throttle) const;
    // Starts long work on a free thread of long work now, or once one is free and the long work of the
    // same firm (`key`) before it has ended: one firm's imports go one after another, other firms' beside
    // them.
    void whenFree(const QString &key, std::function<void(RequestThread &)> work);
    void runWaiting();
    void startLongWork(RequestThread &worker, const QString &key, Request request, QString authorization,
                       const HttpResponder &responder);
    void startTakingAway(RequestThread &worker, const QString &key, std::shared_ptr<const CutWork> cut);
    // Handles a request that may write: on the thread of writes when there is one, or here.
    void write(Request request, QString authorization, const HttpResponder &responder);
    // Whether the answer to a request is kept under its "Idempotency-Key".
    static bool remembers(const Request &request, const Caller &caller);
    static QByteArray idempotencyKey(const Request &request);
    // The digest of what a request asks: its path and its body.
    static QByteArray requestDigest(const Request &request);
    // The first answer again, for the login that had it and the same request; a refusal for another login
    // of the firm (409) or another request under the key (422); none for a key the firm has not used.
    std::optional<Reply> replayOf(const Request &request, const Caller &caller);
    void rememberAnswer(const Request &request, const Caller &caller, const Reply &reply);
    // Judges a request by its head: the body it may carry, or the refusal of a caller without a valid
    // sign-in.
    HeadVerdict checkHead(const HttpRequest &head);
    // The password work the route table plans for the request, or none.
    std::optional<PasswordWork> plannedPasswordWork(const Request &request, const QString &authorization);
    void runPasswordWork(Request request, QString authorization, PasswordWork work,
                         const HttpResponder &responder);
    // Answers a request on a reader, in one read transaction.
    Reply read(const Request &request, const QString &authorization);
    Reply dispatch(const Request &request, const QString &authorization);
    // Answers by the row of the route table that takes the request: its gate, then its answers.
    Reply answer(const RouteAnswers &route, const Request &request, const Caller &caller);
    Caller authenticate(const QString &authorization);
    // What the request needs read before it is handled: on a reader, from one snapshot. None when it needs
    // nothing, or is refused (the refusal is answered when it is handled).
    std::shared_ptr<const ReadBackup> readBefore(const Request &request, const QString &authorization);

    Store &m_store;
    ServiceLimits m_limits;
    std::unique_ptr<TokenSigner> m_signer;
    std::unique_ptr<ServiceRoutes> m_routes;
    std::unique_ptr<QThreadPool> m_passwordPool;
    std::unique_ptr<BodyReader> m_bodies;
    struct WaitingWork
    {
        QString key;
        std::function<void(RequestThread &)> start;
    };
    QSet<QString> m_longWorkKeys; // the firms whose long work runs
    std::deque<WaitingWork> m_waiting; // long work that waits for a thread or its firm, in the order it came
    // Shared by this thread's writes and the long work's parts, once the thread of long work is started.
    std::shared_ptr<WriteTurns> m_turns;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
    // Whole backups and reports being read on the readers: the log cannot be started over while they read.
    std::shared_ptr<std::atomic<int>> m_longReads = std::make_shared<std::atomic<int>>(0);
    std::vector<std::unique_ptr<RequestThread>> m_readers;
    // The reports, each of which reads a period's or the whole books' records: on threads of their own, so
    // that the lists never wait behind them and no more than these are read at once.
    std::vector<std::unique_ptr<RequestThread>> m_reportReaders;
    std::vector<std::unique_ptr<RequestThread>> m_longWorkers; // do the long work, when started
    std::vector<RequestThread *> m_freeLongWorkers;
    std::unique_ptr<RequestThread> m_writer; // answers the writes, when started
    bool m_reader = false; // this is a reader's: it answers only reads
    HttpServer *m_http;
    int m_pendingPasswordJobs = 0;
    qint64 m_passwordJobs = 0;
};

} // namespace orvane::devserver
