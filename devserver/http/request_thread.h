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

namespace orvane::devserver {

class ApiServer;
class SignInThrottle;
class Store;
class WriteTurns;

// An array or object as compact JSON.
QByteArray compactJson(const QJsonValue &value);
// The answer a route gave, as it goes out over HTTP.
HttpResponse toResponse(const Reply &reply);

// Sets a connection up for the requests' writes, which are small (see request_thread.cpp).
void setUpForRequestWrites(Store &store, const ServiceLimits &limits);

// One thread with its own connection to the database and its own routes, answering reads, or writes, or doing
// long work (a restore, an import) so that the request thread and the readers never wait behind it;
// everything it owns is made and ended on it.
class RequestThread : public QThread
{
public:
    enum class Kind { Reads, Writes, LongWork };

    // Writes and long work take turns to write in `turns`.
    RequestThread(QString databasePath, ServiceLimits limits, Kind kind,
                  std::shared_ptr<WriteTurns> turns = {});
    // Long work under way gives up at its next step, without committing more.
    ~RequestThread() override;

    // Starts the thread and waits until it can take requests; throws when its database does not open.
    void open();
    // Waits until the thread started can take requests; throws when its database does not open.
    void waitUntilOpen();

    // Answers the request on this thread and hands the answer to `done` on the thread of `receiver`.
    // Long work gives up at its next step once `callerGone` is set (ApiServer::runLongWork).
    void answer(Request request, QString authorization, QObject *receiver,
                std::function<void(HttpResponse)> done, std::shared_ptr<const QAtomicInt> callerGone = {});

    // Runs `work` with this thread's service and hands its result to `done` on the thread of `receiver`.
    template<typename Result>
    void run(std::function<Result(ApiServer &)> work, QObject *receiver, std::function<void(Result)> done)
    {
        m_pending.fetchAndAddRelaxed(1);
        QMetaObject::invokeMethod(
            m_context,
            [this, work = std::move(work), receiver, done = std::move(done)]() mutable {
                Result result = work(*m_api);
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
    // Counts sign-ins and registrations in `throttle`, as another thread does; before open().
    void shareThrottle(std::shared_ptr<SignInThrottle> throttle) { m_throttle = std::move(throttle); }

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
    std::shared_ptr<WriteTurns> m_turns;
    std::shared_ptr<SignInThrottle> m_throttle;
    QAtomicInt m_stopping;
    QSemaphore m_ready;
    std::string m_error;
    ApiServer *m_api = nullptr;
    QObject *m_context = nullptr;
    QAtomicInt m_pending;
    std::mutex m_writesMutex;
    std::deque<Write> m_writes; // waiting to be written together
    bool m_writesPosted = false; // whether writeWaiting is on its way
};

} // namespace orvane::devserver
