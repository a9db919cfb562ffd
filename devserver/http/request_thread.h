#pragma once

#include "http/http_message.h"
#include "http/http_types.h"
#include "http/service_limits.h"

#include <QAtomicInt>
#include <QJsonValue>
#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvane::devserver {

class Store;

// An array or object as compact JSON.
QByteArray compactJson(const QJsonValue &value);
// The answer a route gave, as it goes out over HTTP.
HttpResponse toResponse(const Reply &reply);

// Sets a connection up for the requests' writes, which are small (see request_thread.cpp).
void setUpForRequestWrites(Store &store, const ServiceLimits &limits);

// What a request thread does: answer reads, or writes, or do long work.
enum class ThreadKind { Reads, Writes, LongWork };

// What answers the requests on a request thread: made on that thread, over the thread's own connection, and
// ended there.
class RequestHandler
{
public:
    virtual ~RequestHandler() = default;

    // Answers one request.
    virtual Reply handle(const Request &request, const QString &authorization) = 0;
    // Does long work (a restore, an import) to the end and answers it, giving up without committing more once
    // `stopping` is set, and, for work its caller alone waits for, once `callerGone` is.
    virtual Reply runLongWork(const Request &request, const QString &authorization,
                              const QAtomicInt *stopping, const QAtomicInt *callerGone) = 0;
    // Handles writes one after the other in one transaction; the answers in the same order.
    virtual std::vector<Reply>
    handleTogether(const std::vector<std::pair<const Request *, const QString *>> &requests) = 0;
};

// Makes the handler of a thread of `kind` over the thread's `store`, on that thread.
using HandlerMaker = std::function<std::unique_ptr<RequestHandler>(Store &store, ThreadKind kind)>;

// One thread with its own connection to the database and its own routes, answering reads, or writes, or doing
// long work (a restore, an import) so that the request thread and the readers never wait behind it;
// everything it owns is made and ended on it.
class RequestThread : public QThread
{
public:
    using Kind = ThreadKind;

    // The requests are answered by what `makeHandler` makes on the thread.
    RequestThread(QString databasePath, ServiceLimits limits, Kind kind, HandlerMaker makeHandler);
    // Long work under way gives up at its next step, without committing more.
    ~RequestThread() override;

    // Starts the thread and waits until it can take requests; throws when its database does not open.
    void open();
    // Waits until the thread started can take requests; throws when its database does not open.
    void waitUntilOpen();

    // Answers the request on this thread and hands the answer to `done` on the thread of `receiver`.
    // Long work gives up at its next step once `callerGone` is set (RequestHandler::runLongWork).
    void answer(Request request, QString authorization, QObject *receiver,
                std::function<void(HttpResponse)> done, std::shared_ptr<const QAtomicInt> callerGone = {});

    // Runs `work` with this thread's handler and hands its result to `done` on the thread of `receiver`.
    template<typename Result>
    void run(std::function<Result(RequestHandler &)> work, QObject *receiver,
             std::function<void(Result)> done)
    {
        m_pending.fetchAndAddRelaxed(1);
        QMetaObject::invokeMethod(
            m_context,
            [this, work = std::move(work), receiver, done = std::move(done)]() mutable {
                Result result = work(*m_handler);
                m_pending.fetchAndSubRelaxed(1);
                QMetaObject::invokeMethod(
                    receiver,
                    [done = std::move(done), result = std::move(result)]() mutable {
                        done(std::move(result));
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }

    // Writes the request on this thread with the other writes that wait meanwhile, all in one transaction,
    // and hands its answer to `done` on the thread of `receiver` once that is committed.
    void writeTogether(Request request, QString authorization, QObject *receiver,
                       std::function<void(HttpResponse)> done);

    int pending() const { return m_pending.loadRelaxed(); }
    // Set once the thread is ending: long work under way gives up at its next step.
    const QAtomicInt *stopping() const { return &m_stopping; }

protected:
    void run() override;

private:
    struct Write
    {
        Request request;
        QString authorization;
        QObject *receiver;
        std::function<void(HttpResponse)> done;
    };
    void writeWaiting();

    // Bounds the writes of one transaction, so that the first of them is not answered much later.
    static constexpr qsizetype kMostWritesTogether = 32;

    QString m_databasePath;
    ServiceLimits m_limits;
    Kind m_kind;
    HandlerMaker m_makeHandler;
    QAtomicInt m_stopping;
    QSemaphore m_ready;
    std::string m_error;
    RequestHandler *m_handler = nullptr;
    QObject *m_context = nullptr;
    QAtomicInt m_pending;
    std::mutex m_writesMutex;
    std::deque<Write> m_writes; // waiting to be written together
    bool m_writesPosted = false; // whether writeWaiting is on its way
};

} // namespace orvane::devserver
