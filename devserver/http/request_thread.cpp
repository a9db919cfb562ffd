#include "http/request_thread.h"

#include "store/store.h"

#include <QJsonDocument>

#include <malloc.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace orvane::devserver {

namespace {

// Sets a connection up for the service's writes: the log is folded in by a thread of its own, cut back to its
// bound when it starts over, and there is room for the pages a long write (a restore, an import) goes over,
// so that it does not read them back again and again.
void setUpForWrites(Store &store, const ServiceLimits &limits)
{
    store.setUpForWrites(limits.walBytes);
}

// The largest block kept from the system's allocator: more is mapped for it and given back once let go of.
constexpr qsizetype kKeptBlockBytes = 32 * 1024 * 1024;

// A large answer (a party's thousands of transactions, a year's documents: megabytes each) is written on a
// reader, handed on and let go of, again and again. Left to itself, the allocator maps each such block from
// the system and gives it back when it is let go of (each time stopping every thread of the service to clear
// the mapping), and keeps such memory only after a few of them, a thread at a time: the first answers of a
// party of 33,000 transactions took 90 and 35 ms where the rest took 18, most of it writing into pages new
// to the service. Blocks up to the largest answers come from memory kept at hand instead, from the start.
void keepLargeAnswersAtHand()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, kKeptBlockBytes);
        mallopt(M_TRIM_THRESHOLD, 2 * kKeptBlockBytes);
    });
}

// Writes and lets go of room for an answer of `bytes` on this thread, twice its size as a growing answer may
// take, so that the first answer as long finds its memory at hand.
void makeRoomForAnswer(qint64 bytes)
{
    const qsizetype room = qsizetype(std::min<qint64>(2 * bytes, kKeptBlockBytes - 64 * 1024));
    if (room > 0) {
        const QByteArray written(room, '\0');
        Q_UNUSED(written);
    }
}

// What the list of the party with most entries takes in an answer, at most, by the entries.
constexpr qint64 kAnswerBytesPerEntry = 160;

// Sets a connection up for long work (an import, a restore), whose parts write many small statements: what
// one statement changes, kept to undo just that statement, stays in memory as on the requests' connection
// rather than going through a file written again for every record.
void setUpForLongWork(Store &store, const ServiceLimits &limits)
{
    setUpForWrites(store, limits);
    store.keepUndoInMemory();
}

} // namespace

QByteArray compactJson(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

HttpResponse toResponse(const Reply &reply)
{
    HttpResponse response;
    response.status = reply.status;
    response.headers = reply.headers;
    response.body = reply.raw.isEmpty() ? compactJson(reply.body) : reply.raw;
    return response;
}

// What one statement changes, kept to undo just that statement, stays in memory rather than going through a
// file made and removed again on nearly every write. The pages of the lists are not read ahead on it: the
// first write of another connection (a sign-in, a document) has it let go of every page it holds, and letting
// go of a cache that full held the request that came upon it for milliseconds.
void setUpForRequestWrites(Store &store, const ServiceLimits &limits)
{
    setUpForWrites(store, limits);
    store.keepUndoInMemory();
}

RequestThread::RequestThread(QString databasePath, ServiceLimits limits, Kind kind, HandlerMaker makeHandler)
    : m_databasePath(std::move(databasePath))
    , m_limits(std::move(limits))
    , m_kind(kind)
    , m_makeHandler(std::move(makeHandler))
{
    // Named for its work in the system's lists of threads (top -H), to tell where the service's time goes.
    setObjectName(kind == Kind::LongWork     ? QStringLiteral("orvane-longwork")
                      : kind == Kind::Writes ? QStringLiteral("orvane-writes")
                                             : QStringLiteral("orvane-reads"));
}

RequestThread::~RequestThread()
{
    m_stopping.storeRelaxed(1);
    quit();
    wait();
}

void RequestThread::open()
{
    start();
    waitUntilOpen();
}

void RequestThread::waitUntilOpen()
{
    m_ready.acquire();
    if (!m_error.empty())
        throw std::runtime_error(m_error);
}

void RequestThread::answer(Request request, QString authorization, QObject *receiver,
                           std::function<void(HttpResponse)> done,
                           std::shared_ptr<const QAtomicInt> callerGone)
{
    run<HttpResponse>(
        [this, request = std::move(request), authorization = std::move(authorization),
         callerGone = std::move(callerGone)](RequestHandler &handler) {
            return toResponse(m_kind == Kind::LongWork
                                  ? handler.runLongWork(request, authorization, &m_stopping, callerGone.get())
                                  : handler.handle(request, authorization));
        },
        receiver, std::move(done));
}

void RequestThread::writeTogether(Request request, QString authorization, QObject *receiver,
                                  std::function<void(HttpResponse)> done)
{
    m_pending.fetchAndAddRelaxed(1);
    bool post = false;
    {
        std::lock_guard lock(m_writesMutex);
        m_writes.push_back({std::move(request), std::move(authorization), receiver, std::move(done)});
        post = !m_writesPosted;
        m_writesPosted = true;
    }
    if (post)
        QMetaObject::invokeMethod(
            m_context, [this] { writeWaiting(); }, Qt::QueuedConnection);
}

void RequestThread::run()
{
    try {
        keepLargeAnswersAtHand();
        Store store(m_databasePath);
        if (m_kind == Kind::LongWork) {
            setUpForLongWork(store, m_limits);
        } else if (m_kind == Kind::Writes) {
            setUpForRequestWrites(store, m_limits);
            store.warmUpWrites();
        } else {
            // Room for the pages of a long list (a large party's transactions, a year's documents), so that
            // reading it again before anything is written reads none of them from the file.
            store.setUpForReads();
            makeRoomForAnswer(store.warmUp() * kAnswerBytesPerEntry);
            // A reader answers reads only: a route that would write on one fails at once rather than writing
            // beside the turn to write.
            store.setQueryOnly(true);
        }
        const std::unique_ptr<RequestHandler> handler = m_makeHandler(store, m_kind);
        QObject context;
        m_handler = handler.get();
        m_context = &context;
        m_ready.release();
        exec();
        m_handler = nullptr;
        m_context = nullptr;
    } catch (const std::exception &error) {
        m_error = error.what();
        m_ready.release();
    }
}

void RequestThread::writeWaiting()
{
    std::vector<Write> writes;
    bool more = false;
    {
        std::lock_guard lock(m_writesMutex);
        const auto end = m_writes.begin() + std::min<qsizetype>(m_writes.size(), kMostWritesTogether);
        writes.assign(std::make_move_iterator(m_writes.begin()), std::make_move_iterator(end));
        m_writes.erase(m_writes.begin(), end);
        more = m_writesPosted = !m_writes.empty();
    }
    // The rest after what else waits on this thread.
    if (more)
        QMetaObject::invokeMethod(
            m_context, [this] { writeWaiting(); }, Qt::QueuedConnection);
    std::vector<std::pair<const Request *, const QString *>> requests;
    for (const Write &write : writes)
        requests.emplace_back(&write.request, &write.authorization);
    std::vector<Reply> replies = m_handler->handleTogether(requests);
    m_pending.fetchAndSubRelaxed(static_cast<int>(writes.size()));
    for (size_t i = 0; i < writes.size(); ++i) {
        QMetaObject::invokeMethod(
            writes[i].receiver,
            [done = std::move(writes[i].done), response = toResponse(replies[i])]() mutable {
                done(std::move(response));
            },
            Qt::QueuedConnection);
    }
}

} // namespace orvane::devserver
