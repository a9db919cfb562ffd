#include "service/api_server.h"

#include "http/http_responder.h"
#include "http/http_server.h"
#include "http/long_work.h"
#include "http/password_work.h"
#include "http/request_thread.h"
#include "http/token_signer.h"
#include "routes/account_routes.h"
#include "routes/backup_routes.h"
#include "routes/body_checks.h"
#include "routes/import_progress.h"
#include "routes/import_routes.h"
#include "routes/location_routes.h"
#include "http/sent_backup.h"
#include "routes/books_answers.h"
#include "routes/backup_restore.h"
#include "service/body_reader.h"
#include "service/route_table.h"
#include "service/service_routes.h"
#include "service/sign_in_read.h"
#include "store/store.h"
#include "store/wal_checkpointer.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QUrlQuery>

#include <QtDebug>

#include <algorithm>
#include <functional>
#include <malloc.h>
#include <stdexcept>

namespace orvane::devserver {

namespace {

const QLatin1String kBasePath("/api/v1/");

// Threads doing long work: other firms' imports and restores go beside one another, a part at a time each.
constexpr int kLongWorkers = 3;

QByteArray signingKey(Store &store)
{
    if (const auto key = store.meta(QStringLiteral("token-key")); key && key->size() >= 32)
        return *key;
    QByteArray key(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), key.size() / 4);
    store.setMeta(QStringLiteral("token-key"), key);
    return key;
}

Reply errorReply(const HttpError &error)
{
    return Reply {error.status(), error.toJson(), error.headers()};
}

[[noreturn]] void throwUnauthorized()
{
    throw HttpError(401, QStringLiteral("Your session has expired. Please sign in again."),
                    QStringLiteral("unauthorized"));
}

// The threads that read the reports (beside the readers of everything else).
constexpr int kReportReaders = 2;

int readerCount(const ServiceLimits &limits)
{
    if (limits.readerThreads != 0)
        return std::max(limits.readerThreads, 0);
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

// The limits with the progress of imports that the service's threads share.
ServiceLimits withImportProgress(ServiceLimits limits)
{
    if (!limits.importProgress)
        limits.importProgress = std::make_shared<ImportProgress>();
    return limits;
}

int passwordThreads(const ServiceLimits &limits)
{
    if (limits.passwordThreads > 0)
        return limits.passwordThreads;
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

} // namespace

ApiServer::ApiServer(Store &store, ServiceLimits limits, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_limits(withImportProgress(limits))
    , m_signer(std::make_unique<TokenSigner>(signingKey(store)))
    , m_routes(std::make_unique<ServiceRoutes>(store, *m_signer, m_limits))
    , m_passwordPool(std::make_unique<QThreadPool>())
    , m_bodies(std::make_unique<BodyReader>())
    , m_http(new HttpServer(
          [this](const HttpRequest &request, const HttpResponder &responder) { serve(request, responder); },
          [this](const HttpRequest &head) { return checkHead(head); }, limits.connections, this))
{
    m_passwordPool->setMaxThreadCount(passwordThreads(limits));
}

ApiServer::~ApiServer()
{
    // Answers still on their way back to this object are dropped with it; long work not done is not
    // committed further.
    m_writer.reset();
    m_readers.clear();
    m_reportReaders.clear();
    m_longWorkers.clear();
    // A job still running posts its result to this object; wait for it, and the posted results go with us.
    m_passwordPool->clear();
    m_passwordPool->waitForDone();
    m_bodies.reset();
    m_checkpointer.reset();
    delete m_http;
}

quint16 ApiServer::listen(const QHostAddress &address, quint16 port)
{
    return m_http->listen(address, port);
}

HandlerMaker ApiServer::handlerMaker(std::shared_ptr<WriteTurns> turns,
                                     std::shared_ptr<SignInThrottle> throttle) const
{
    return [limits = m_limits, turns = std::move(turns), throttle = std::move(throttle)](
               Store &store, ThreadKind kind) -> std::unique_ptr<RequestHandler> {
        ServiceLimits own = limits;
        own.readerThreads = -1;
        auto api = std::make_unique<ApiServer>(store, own);
        api->m_turns = turns;
        api->m_reader = kind == ThreadKind::Reads;
        // Sign-ins and registrations are counted together with the thread that takes the requests.
        if (throttle)
            api->m_routes->accounts->shareThrottle(throttle);
        return api;
    };
}

void ApiServer::startReaders(const QString &databasePath)
{
    // The readers open (and read their first pages) side by side.
    for (int i = readerCount(m_limits); i > 0; --i) {
        m_readers.push_back(
            std::make_unique<RequestThread>(databasePath, m_limits, ThreadKind::Reads, handlerMaker({}, {})));
        m_readers.back()->start();
    }
    if (readerCount(m_limits) > 0) {
        for (int i = kReportReaders; i > 0; --i) {
            m_reportReaders.push_back(std::make_unique<RequestThread>(
                databasePath, m_limits, ThreadKind::Reads, handlerMaker({}, {})));
            m_reportReaders.back()->start();
        }
    }
    for (const auto &reader : m_readers)
        reader->waitUntilOpen();
    for (const auto &reader : m_reportReaders)
        reader->waitUntilOpen();
    m_turns = std::make_shared<WriteTurns>();
    for (int i = 0; i < kLongWorkers; ++i) {
        m_longWorkers.push_back(std::make_unique<RequestThread>(databasePath, m_limits, ThreadKind::LongWork,
                                                                handlerMaker(m_turns, {})));
        m_longWorkers.back()->start();
    }
    for (const auto &worker : m_longWorkers) {
        worker->waitUntilOpen();
        m_freeLongWorkers.push_back(worker.get());
    }
    m_writer = std::make_unique<RequestThread>(databasePath, m_limits, ThreadKind::Writes,
                                               handlerMaker(m_turns, m_routes->accounts->throttle()));
    m_writer->open();
    // This connection answers the sign-ins and the cheapest reads.
    setUpForRequestWrites(m_store, m_limits);
    m_checkpointer = std::make_unique<WalCheckpointer>(databasePath, m_limits.walBytes, m_longReads);
}

HeadVerdict ApiServer::checkHead(const HttpRequest &head)
{
    const QString path = head.url.path(QUrl::FullyEncoded);
    // The path as sent, every "/" a segment's end: a route of the table is this path exactly.
    const RouteTraits route =
        routeTraits(QString::fromLatin1(head.method), path.mid(kBasePath.size()).split(QLatin1Char('/')));
    // What anyone may send (sign-in, registration and map tiles), and paths that are answered "not found".
    if (!path.startsWith(kBasePath) || route.body == RouteBody::Open)
        return {m_limits.maxOpenBodyBytes, {}};
    // Everything else needs a valid sign-in, checked before any of the body is read; the large body of a
    // restore is let in only for a caller who may restore.
    const bool restore = route.body == RouteBody::Restore;
    QString account;
    try {
        const Caller caller = authenticate(QString::fromLatin1(head.header("Authorization")));
        if (restore && !BackupRestore::mayRestore(caller))
            throwForbidden();
        // By the login, not its company: one login may make any number of companies.
        account = QStringLiteral("user:") + caller.userId;
    } catch (const HttpError &error) {
        return {0, toResponse(errorReply(error))};
    } catch (const std::exception &error) {
        qWarning().noquote() << "Request head failed:" << QString::fromLocal8Bit(error.what());
        return {0,
                toResponse(errorReply(HttpError(500, QStringLiteral("The server had a problem."),
                                                QStringLiteral("internal"))))};
    }
    return {restore                               ? m_limits.maxRestoreBytes
                : route.body == RouteBody::Import ? m_limits.maxImportBytes
                                                  : m_limits.maxBodyBytes,
            {},
            account};
}

void ApiServer::serve(const HttpRequest &httpRequest, const HttpResponder &responder)
{
    // Split before decoding, so that an encoded "/" inside an id stays within its segment.
    const QString path = httpRequest.url.path(QUrl::FullyEncoded);
    if (!path.startsWith(kBasePath)) {
        responder.send(toResponse(
            errorReply(HttpError(404, QStringLiteral("Not found."), QStringLiteral("not_found")))));
        return;
    }
    // Map tiles need no sign-in: the map shows them before any data.
    if (httpRequest.method == "GET") {
        if (auto tile = mapTileFor(path.mid(kBasePath.size()))) {
            HttpResponse response;
            response.contentType = QByteArrayLiteral("image/png");
            response.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("max-age=86400")});
            response.body = *tile;
            responder.send(response);
            return;
        }
    }
    Request request;
    request.method = QString::fromLatin1(httpRequest.method);
    for (const QString &segment : path.mid(kBasePath.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        request.segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    request.query = QUrlQuery(httpRequest.url).queryItems(QUrl::FullyDecoded);
    request.idempotencyKey = httpRequest.header("Idempotency-Key");
    request.clientAddress = httpRequest.peer.toString();
    const QString authorization = QString::fromLatin1(httpRequest.header("Authorization"));
    // A restore's body, and an import's, is read in place a record at a time, never as one tree.
    const RouteBody kind = routeTraits(request.method, request.segments).body;
    m_bodies->read(httpRequest, std::move(request), kind == RouteBody::Restore || kind == RouteBody::Import,
                   this, responder, [this, authorization, responder](Request request) {
                       proceed(std::move(request), authorization, responder);
                   });
}

void ApiServer::proceed(Request request, QString authorization, const HttpResponder &responder)
{
    const RouteTraits route = routeTraits(request.method, request.segments);
    if (!m_readers.empty() && route.work == RouteWork::ReadsAtOnce) {
        // Under the write-ahead log this connection reads the last committed state like a reader's does: a
        // write is answered once it is committed, on whichever connection it ran.
        responder.send(toResponse(handle(request, authorization)));
        return;
    }
    // The first reader with the least work waiting: one client's requests, one after another, stay on one
    // connection, whose pages are already at hand, while requests at once spread over the others.
    const auto leastBusy = [](const std::vector<std::unique_ptr<RequestThread>> &threads) {
        RequestThread *reader = threads.front().get();
        for (const auto &other : threads) {
            if (other->pending() < reader->pending())
                reader = other.get();
        }
        return reader;
    };
    const auto leastBusyReader = [&] {
        return leastBusy(m_readers);
    };
    if (!m_reportReaders.empty() && route.work == RouteWork::Reports) {
        // It may read for seconds, keeping the log in use meanwhile: the log is not started over then.
        ++*m_longReads;
        leastBusy(m_reportReaders)
            ->answer(std::move(request), authorization, this, [this, responder](HttpResponse response) {
                --*m_longReads;
                responder.send(std::move(response));
            });
        return;
    }
    if (!m_readers.empty() && (route.work == RouteWork::Reads || route.work == RouteWork::ReadsWhole)) {
        const bool longRead = route.work == RouteWork::ReadsWhole;
        if (longRead)
            ++*m_longReads;
        leastBusyReader()->answer(std::move(request), authorization, this,
                                  [this, responder, longRead](HttpResponse response) {
                                      if (longRead)
                                          --*m_longReads;
                                      responder.send(std::move(response));
                                  });
        return;
    }
    if (!m_readers.empty() && route.work == RouteWork::KeepsBackup) {
        ++*m_longReads;
        // The backup is read on a reader, beside the writes; only storing it waits for the turn here.
        auto read = [request, authorization](RequestHandler &handler) {
            return static_cast<ApiServer &>(handler).readBefore(request, authorization);
        };
        leastBusyReader()->run<std::shared_ptr<const ReadBackup>>(
            std::move(read), this,
            [this, request = std::move(request), authorization,
             responder](std::shared_ptr<const ReadBackup> content) mutable {
                --*m_longReads;
                request.readBefore = std::move(content);
                write(std::move(request), std::move(authorization), responder);
            });
        return;
    }
    if (route.work == RouteWork::Long && m_longWorkers.empty()) {
        responder.send(toResponse(runLongWork(request, authorization, nullptr)));
        return;
    }
    if (route.work == RouteWork::Long) {
        // Writes that come meanwhile do not wait for it, nor does another firm's long work.
        QString key;
        try {
            key = authenticate(authorization).firmId;
        } catch (const std::exception &) {
            // Refused by the work itself.
        }
        // A company's deletion waits for the long work of that company (an import under way), and what comes
        // for it meanwhile waits for the deletion, so that nothing is stored under a company taken away.
        if (route.firmInPath)
            key = request.segments.value(1);
        whenFree(key,
                 [this, key, request = std::move(request), authorization = std::move(authorization),
                  responder](RequestThread &worker) {
                     startLongWork(worker, key, request, authorization, responder);
                 });
        return;
    }

    std::optional<PasswordWork> work;
    try {
        if (route.password)
            work = plannedPasswordWork(request, authorization);
    } catch (const HttpError &error) {
        responder.send(toResponse(errorReply(error)));
        return;
    } catch (const std::exception &error) {
        qWarning().noquote() << "Request failed:" << request.method << request.segments.join(QLatin1Char('/'))
                             << QString::fromLocal8Bit(error.what());
        responder.send(toResponse(errorReply(
            HttpError(500, QStringLiteral("The server had a problem."), QStringLiteral("internal")))));
        return;
    }
    if (!work) {
        write(std::move(request), authorization, responder);
        return;
    }
    if (m_pendingPasswordJobs >= m_limits.maxPendingPasswordJobs) {
        HttpError busy(429, QStringLiteral("Too many requests. Please wait a moment and try again."),
                       QStringLiteral("too_many_requests"));
        busy.setHeader("Retry-After", "1");
        responder.send(toResponse(errorReply(busy)));
        return;
    }
    runPasswordWork(std::move(request), authorization, std::move(*work), responder);
}

void ApiServer::write(Request request, QString authorization, const HttpResponder &responder)
{
    // Sign-ins, registrations and password changes too: their counts of failures and of registrations are
    // shared with the routes of the thread of writes, so that this thread never waits for the turn to write.
    if (!m_writer) {
        responder.send(toResponse(handle(request, authorization)));
        return;
    }
    auto done = [responder](HttpResponse response) {
        responder.send(std::move(response));
    };
    // The records of the collections (documents, parties, items and the like), written by the routes within
    // the transaction they are given; nothing that needs a password.
    if (routeTraits(request.method, request.segments).work == RouteWork::WritesTogether && !request.passwords)
        m_writer->writeTogether(std::move(request), std::move(authorization), this, std::move(done));
    else
        m_writer->answer(std::move(request), std::move(authorization), this, std::move(done));
}

std::vector<Reply>
ApiServer::handleTogether(const std::vector<std::pair<const Request *, const QString *>> &requests)
{
    // One commit for them all: each write stores far fewer pages of the indexes and the search text, and the
    // writes that wait behind one another are answered sooner. Each is a part of the transaction that is
    // taken back alone when it is refused or fails, and each is answered once all are committed.
    if (m_turns)
        m_turns->takeForRequest();
    const auto giveTurn = qScopeGuard([this] {
        if (m_turns)
            m_turns->give(true);
    });
    if (m_limits.writeTurnTaken)
        m_limits.writeTurnTaken();
    std::vector<Reply> replies;
    replies.reserve(requests.size());
    const auto failed = [](const Request &request, const std::exception &error) {
        qWarning().noquote() << "Request failed:" << request.method << request.segments.join(QLatin1Char('/'))
                             << QString::fromLocal8Bit(error.what());
        return Reply {
            500,
            HttpError(500, QStringLiteral("The server had a problem."), QStringLiteral("internal")).toJson()};
    };
    try {
        m_store.begin();
        for (const auto &[request, authorization] : requests) {
            m_store.beginPart();
            try {
                replies.push_back(dispatch(*request, *authorization));
                m_store.endPart();
            } catch (const HttpError &error) {
                m_store.takeBackPart();
                replies.push_back(errorReply(error));
            } catch (const std::exception &error) {
                m_store.takeBackPart();
                replies.push_back(failed(*request, error));
            }
        }
        m_store.commit();
    } catch (const std::exception &error) {
        // Nothing of them stays.
        m_store.rollback();
        replies.clear();
        for (const auto &[request, authorization] : requests)
            replies.push_back(failed(*request, error));
    }
    return replies;
}

std::shared_ptr<const ReadBackup> ApiServer::readBefore(const Request &request, const QString &authorization)
{
    try {
        checkBodyShape(request.body);
        return m_routes->backups->readBeforeKeeping(request, authenticate(authorization));
    } catch (const std::exception &) {
        return {};
    }
}

void ApiServer::whenFree(const QString &key, std::function<void(RequestThread &)> work)
{
    m_waiting.push_back({key, std::move(work)});
    runWaiting();
}

void ApiServer::runWaiting()
{
    // The first that waits for no firm's work before it; long work of a firm keeps its order.
    QSet<QString> passed;
    for (auto it = m_waiting.begin(); it != m_waiting.end() && !m_freeLongWorkers.empty();) {
        if (m_longWorkKeys.contains(it->key) || passed.contains(it->key)) {
            passed.insert(it->key);
            ++it;
            continue;
        }
        std::function<void(RequestThread &)> start = std::move(it->start);
        m_longWorkKeys.insert(it->key);
        it = m_waiting.erase(it);
        RequestThread *worker = m_freeLongWorkers.back();
        m_freeLongWorkers.pop_back();
        start(*worker);
        it = m_waiting.begin();
        passed.clear();
    }
}

void ApiServer::startLongWork(RequestThread &worker, const QString &key, Request request,
                              QString authorization, const HttpResponder &responder)
{
    // The work learns that its caller went away (closed the connection) at its next step.
    auto callerGone = std::make_shared<QAtomicInt>();
    const QMetaObject::Connection watch = responder.whenGone(this, [this, callerGone] {
        callerGone->storeRelaxed(1);
        if (m_limits.longWorkCallerGone)
            m_limits.longWorkCallerGone();
    });
    worker.answer(
        std::move(request), std::move(authorization), this,
        [this, responder, watch, key, worker = &worker](HttpResponse response) {
            QObject::disconnect(watch);
            m_longWorkKeys.remove(key);
            m_freeLongWorkers.push_back(worker);
            responder.send(std::move(response));
            runWaiting();
        },
        callerGone);
}

void ApiServer::takeAwayCutWork()
{
    std::vector<CutWork> cut = BackupRestore::cutRestores(m_store);
    for (CutWork &work : ImportRoutes::cutImports(m_store))
        cut.push_back(std::move(work));
    for (CutWork &work : cut) {
        if (m_longWorkers.empty()) {
            LongWork(m_store, m_limits, nullptr, nullptr, nullptr).takeAway(work.shares(m_store));
            continue;
        }
        // Behind nothing, and ahead of any long work of its firm that comes meanwhile: an import of the firm
        // whose cut import is being taken away waits for it, so that the taking away never takes what the new
        // one stores.
        const QString key = work.firmId;
        auto shared = std::make_shared<const CutWork>(std::move(work));
        whenFree(key, [this, key, shared](RequestThread &worker) { startTakingAway(worker, key, shared); });
    }
}

void ApiServer::startTakingAway(RequestThread &worker, const QString &key, std::shared_ptr<const CutWork> cut)
{
    const QAtomicInt *stopping = worker.stopping();
    worker.run<bool>(
        [cut, stopping](RequestHandler &handler) {
            ApiServer &api = static_cast<ApiServer &>(handler);
            try {
                LongWork work(api.m_store, api.m_limits, api.m_turns.get(), stopping, nullptr);
                return work.takeAway(cut->shares(api.m_store));
            } catch (const std::exception &error) {
                // Tried again on the next start.
                qWarning().noquote() << "Work cut short was not taken away:"
                                     << QString::fromLocal8Bit(error.what());
                return false;
            }
        },
        this,
        [this, key, worker = &worker](bool) {
            m_longWorkKeys.remove(key);
            m_freeLongWorkers.push_back(worker);
            runWaiting();
        });
}

Reply ApiServer::runLongWork(const Request &request, const QString &authorization, const QAtomicInt *stopping,
                             const QAtomicInt *callerGone)
{
    const RouteTraits route = routeTraits(request.method, request.segments);
    // A restore goes on without its caller: the company it makes is listed whether or not the caller waits
    // for the answer; so does a deletion. An import is a step of a screen whose user sees it fail when the
    // answer does not come, so none of it stays.
    LongWork work(m_store, m_limits, m_turns.get(), stopping, route.outlivesCaller ? nullptr : callerGone);
    // What long work (a restore or an import above all) read and stored went through this connection's cache
    // and the heap: given back to the system once it ends, so that one large one does not leave the service
    // large.
    const auto giveBack = qScopeGuard([this] {
        try {
            m_store.shrinkMemory();
        } catch (const std::exception &) {
            // Kept until the connection's cache is wanted again.
        }
        malloc_trim(0);
    });
    work.begin();
    try {
        checkBodyShape(request.body);
        const Caller caller = authenticate(authorization);
        if (std::optional<Reply> replayed = replayOf(request, caller)) {
            work.commit();
            return std::move(*replayed);
        }
        const LongSteps steps = route.steps;
        if (!steps)
            throwNotFound();
        std::optional<Reply> reply = work.run(steps(*m_routes, request, caller));
        if (!reply)
            return errorReply(
                HttpError(503, QStringLiteral("The server is stopping."), QStringLiteral("unavailable")));
        rememberAnswer(request, caller, *reply);
        work.commit();
        return std::move(*reply);
    } catch (const HttpError &error) {
        return failedLongWork(work.takeBack(errorReply(error)));
    } catch (const BooksRefusal &refusal) {
        return failedLongWork(work.takeBack(errorReply(answerTo(refusal))));
    } catch (const std::exception &error) {
        Reply failed = work.takeBack(
            {500,
             HttpError(500, QStringLiteral("The server had a problem."), QStringLiteral("internal"))
                 .toJson()});
        qWarning().noquote() << "Request failed:" << request.method << request.segments.join(QLatin1Char('/'))
                             << QString::fromLocal8Bit(error.what());
        return failedLongWork(std::move(failed));
    }
}

Reply ApiServer::failedLongWork(Reply reply)
{
    if (m_limits.longWorkFailed)
        m_limits.longWorkFailed(reply.body.toObject());
    return reply;
}

void ApiServer::runPasswordWork(Request request, QString authorization, PasswordWork work,
                                const HttpResponder &responder)
{
    ++m_pendingPasswordJobs;
    ++m_passwordJobs;
    auto shared = std::make_shared<PasswordWork>(std::move(work));
    request.passwords = shared;
    // The job touches only its own copy; the answer is made back on this thread, where the database lives.
    m_passwordPool->start([this, shared, request = std::move(request),
                           authorization = std::move(authorization), responder]() mutable {
        shared->run();
        QMetaObject::invokeMethod(
            this,
            [this, request = std::move(request), authorization = std::move(authorization),
             responder]() mutable {
                --m_pendingPasswordJobs;
                try {
                    std::optional<Reply> reply;
                    if (m_writer && routeTraits(request.method, request.segments).signIn)
                        reply = signInFromRead(m_store, m_limits,
                                               [&] { return dispatch(request, authorization); });
                    if (reply) {
                        responder.send(toResponse(*reply));
                        return;
                    }
                    write(std::move(request), std::move(authorization), responder);
                } catch (const std::exception &error) {
                    qWarning().noquote() << "Sign-in failed:" << QString::fromLocal8Bit(error.what());
                    responder.send(toResponse(errorReply(HttpError(
                        500, QStringLiteral("The server had a problem."), QStringLiteral("internal")))));
                }
            },
            Qt::QueuedConnection);
    });
}

std::optional<PasswordWork> ApiServer::plannedPasswordWork(const Request &request,
                                                           const QString &authorization)
{
    const PasswordPlan plan = routeTraits(request.method, request.segments).password;
    if (!plan)
        return std::nullopt;
    return plan(*m_routes, request, [this, &authorization] { return authenticate(authorization); });
}

Reply ApiServer::handle(const Request &request, const QString &authorization)
{
    if (m_reader)
        return read(request, authorization);
    // The listing of kept backups may keep one (the schedule's).
    const RouteTraits route = routeTraits(request.method, request.segments);
    const bool writes = request.method != QLatin1String("GET") || route.work == RouteWork::KeepsBackup;
    // Beside long work, every request here waits for the turn (a read here may write, as the schedule of
    // kept backups does), but for the cheap reads that this thread answers at once, which write nothing and
    // would only wait behind a write on the thread of writes.
    const bool takesTurn = m_turns && !(!m_readers.empty() && route.work == RouteWork::ReadsAtOnce);
    if (takesTurn)
        m_turns->takeForRequest();
    const auto giveTurn = qScopeGuard([this, takesTurn] {
        if (takesTurn)
            m_turns->give(true);
    });
    try {
        if (writes)
            m_store.begin();
        Reply reply = dispatch(request, authorization);
        if (writes)
            m_store.commit();
        return reply;
    } catch (const HttpError &error) {
        if (writes)
            m_store.rollback();
        return errorReply(error);
    } catch (const std::exception &error) {
        if (writes)
            m_store.rollback();
        qWarning().noquote() << "Request failed:" << request.method << request.segments.join(QLatin1Char('/'))
                             << QString::fromLocal8Bit(error.what());
        return Reply {
            500,
            HttpError(500, QStringLiteral("The server had a problem."), QStringLiteral("internal")).toJson()};
    }
}

Reply ApiServer::read(const Request &request, const QString &authorization)
{
    // Every statement of the request reads the snapshot its first one took, taken here: an answer of several
    // reads (the dashboard, a return, a statement) is of one moment, and never shows a write half done.
    try {
        m_store.beginRead();
        const auto endRead = qScopeGuard([this] { m_store.rollback(); });
        m_store.takeSnapshot();
        if (m_limits.readBegun)
            m_limits.readBegun();
        return dispatch(request, authorization);
    } catch (const HttpError &error) {
        return errorReply(error);
    } catch (const std::exception &error) {
        qWarning().noquote() << "Request failed:" << request.method << request.segments.join(QLatin1Char('/'))
                             << QString::fromLocal8Bit(error.what());
        return Reply {
            500,
            HttpError(500, QStringLiteral("The server had a problem."), QStringLiteral("internal")).toJson()};
    }
}

Reply ApiServer::dispatch(const Request &request, const QString &authorization)
{
    if (request.segments.isEmpty())
        throwNotFound();
    checkBodyShape(request.body);
    // The row that takes the request: its traits were read from it as it came, and it answers it.
    const RouteRow &row = routeOf(request.method, request.segments);
    // What anyone may ask (a sign-in, a registration) is answered before a sign-in is looked for.
    if (row.answers.gate == RouteGate::Open) {
        for (const RouteAnswer open : row.answers.answers) {
            if (std::optional<Reply> reply =
                    answeringBooks([&] { return open(*m_routes, request, Caller {}); }))
                return std::move(*reply);
        }
    }

    const Caller caller = authenticate(authorization);
    if (std::optional<Reply> replayed = replayOf(request, caller))
        return std::move(*replayed);
    Reply reply = answeringBooks([&] { return answer(row.answers, request, caller); });
    rememberAnswer(request, caller, reply);
    return reply;
}

bool ApiServer::remembers(const Request &request, const Caller &caller)
{
    return !request.idempotencyKey.isEmpty() && !caller.firmId.isEmpty()
        && (request.method == QLatin1String("POST")
            || routeTraits(request.method, request.segments).remembered);
}

QByteArray ApiServer::idempotencyKey(const Request &request)
{
    // The firm's, whoever sends it: a bill kept on a till and sent again by another login of the firm meets
    // the first answer.
    return QByteArrayLiteral("firm ") + request.idempotencyKey;
}

QByteArray ApiServer::requestDigest(const Request &request)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(request.segments.join(QLatin1Char('/')).toUtf8());
    digest.addData(QByteArrayView("\n", 1));
    if (request.sentBackup)
        digest.addData(request.sentBackup->text());
    else if (request.body.isObject())
        digest.addData(QJsonDocument(request.body.toObject()).toJson(QJsonDocument::Compact));
    else if (request.body.isArray())
        digest.addData(QJsonDocument(request.body.toArray()).toJson(QJsonDocument::Compact));
    return digest.result();
}

std::optional<Reply> ApiServer::replayOf(const Request &request, const Caller &caller)
{
    if (!remembers(request, caller))
        return std::nullopt;
    const auto remembered = m_store.remembered(caller.firmId, idempotencyKey(request));
    if (!remembered)
        return std::nullopt;
    // A corrected request sent again under the key of its first attempt is never answered as if it were
    // saved.
    if (remembered->digest != requestDigest(request))
        throw HttpError(
            422,
            QStringLiteral("This was saved already, as it was first sent. Open it again to see what was "
                           "saved, then make your change."),
            QStringLiteral("idempotency_key_reused"));
    // Another login of the firm learns that it is saved, and nothing of what was saved.
    if (remembered->userId != caller.userId)
        throw HttpError(409,
                        QStringLiteral("This request was already saved by another login of this company."),
                        QStringLiteral("already_saved"));
    const QJsonDocument first = QJsonDocument::fromJson(remembered->answer);
    return Reply {remembered->status,
                  first.isArray() ? QJsonValue(first.array()) : QJsonValue(first.object())};
}

void ApiServer::rememberAnswer(const Request &request, const Caller &caller, const Reply &reply)
{
    if (!remembers(request, caller) || reply.status < 200 || reply.status >= 300)
        return;
    m_store.remember(
        caller.firmId, idempotencyKey(request),
        Store::Remembered {reply.status, compactJson(reply.body), caller.userId, requestDigest(request)});
}

Reply ApiServer::answer(const RouteAnswers &route, const Request &request, const Caller &caller)
{
    const auto inFirm = [&caller] {
        // Everything else belongs to a firm; the master administrator has none.
        if (caller.master || caller.firmId.isEmpty())
            throwForbidden();
    };
    if (route.gate == RouteGate::Master && !caller.master)
        throwForbidden();
    if (route.gate == RouteGate::Firm)
        inFirm();
    for (const RouteAnswer answer : route.answers) {
        if (std::optional<Reply> reply = answer(*m_routes, request, caller))
            return std::move(*reply);
    }
    if (route.gate != RouteGate::Master)
        inFirm();
    throwNotFound();
}

Caller ApiServer::authenticate(const QString &authorization)
{
    const QLatin1String prefix("Bearer ");
    if (!authorization.startsWith(prefix))
        throwUnauthorized();
    const auto claims = m_signer->verify(authorization.mid(prefix.size()).trimmed());
    if (!claims)
        throwUnauthorized();
    // The login, its tokens and its role, read in one look-up: a password change, a reset, a role change or
    // a removal counts at once.
    const auto state = Logins(m_store).signInState(claims->userId, claims->firmId);
    if (!state || state->user.disabled)
        throwUnauthorized();
    const UserRow &user = state->user;
    // A password change, a reset, a role change or a removal moved the login's tokens on; only the current
    // generation counts, and the one token a password change was made with.
    const Logins::TokenState &tokens = state->tokens;
    if (claims->generation != tokens.generation
        && (tokens.keptToken.isEmpty() || claims->tokenId != tokens.keptToken))
        throwUnauthorized();
    Caller caller {user.id, user.email, user.fullName, claims->firmId, {}, user.master, claims->tokenId};
    if (caller.firmId.isEmpty()) {
        if (!user.master)
            throwUnauthorized();
        return caller;
    }
    // The role is read afresh on every request, so a changed role or a removed login counts at once.
    if (!state->role || user.master)
        throwUnauthorized();
    caller.role = *state->role;
    return caller;
}

} // namespace orvane::devserver

#include "moc_api_server.cpp"
