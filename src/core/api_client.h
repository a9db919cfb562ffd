#pragma once

#include "core/pending_save.h"
#include "core/query_map.h"
#include "core/state/request_scope.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace orvane {

class ApiException;
class ResponseCache;
class SyncQueue;
class TokenStore;

// The one client of the service's REST interface. Adds the access token to every request, turns every
// failure into an ApiException, answers GETs from the offline cache when the server cannot be reached, and
// keeps a flag telling whether the last tracked exchange got through (reads and bills only). A write
// that got no answer is in doubt until an exchange that set out after it is answered. A request belongs to
// the RequestScope current when it is made: cancelling that scope aborts it. Requests still under way when
// the client is destroyed are aborted too; either way the awaiting coroutine resumes with an ApiException.
class ApiClient : public QObject
{
    Q_OBJECT

public:
    struct Timeouts
    {
        std::chrono::milliseconds connect {15000}; // no connection in time: offline
        std::chrono::milliseconds receive {30000}; // connected but no answer in time: not offline
    };

    ApiClient(TokenStore &tokens, ResponseCache &cache, SyncQueue &queue, QObject *parent = nullptr);
    ApiClient(TokenStore &tokens, ResponseCache &cache, SyncQueue &queue, QUrl base, Timeouts timeouts,
              QObject *parent = nullptr);
    ~ApiClient() override;

    // The build's base address (ends in /api/v1).
    static QUrl defaultBase();

    QCoro::Task<QJsonValue> get(QString path, QueryMap query = {});
    // The same GET (answered from the cache when the server cannot be reached, and cached) with the answer
    // handed on as its JSON text, not decoded here: for a long answer that its caller decodes in parts or
    // away from this thread. An empty answer reads "null". Only an answer small enough for the cache is
    // decoded, to check it before it is kept.
    QCoro::Task<QByteArray> getUndecoded(QString path, QueryMap query = {});
    // A GET whose answer is wanted as the text it came in (a document whose key order matters). Never
    // from the cache and never cached; fails as get() does when the answer is not JSON.
    QCoro::Task<QByteArray> getText(QString path, QueryMap query = {});
    QCoro::Task<QJsonValue> post(QString path, std::optional<QJsonValue> body = std::nullopt);
    QCoro::Task<QJsonValue> put(QString path, std::optional<QJsonValue> body = std::nullopt);
    QCoro::Task<QJsonValue> patch(QString path, std::optional<QJsonValue> body = std::nullopt);
    QCoro::Task<QJsonValue> del(QString path);
    QCoro::Task<QJsonValue> deleteWithBody(QString path, QJsonValue body);
    // Sends `json`, already encoded, as it stands: for bodies whose key order is part of the interface
    // (a QJsonValue would sort the keys).
    QCoro::Task<QJsonValue> sendJson(QByteArray verb, QString path, QByteArray json);
    // The same, with the answer handed back as the text it came in (a record whose key order matters); it
    // fails as sendJson() does when the answer is not JSON.
    QCoro::Task<QByteArray> sendJsonText(QByteArray verb, QString path, QByteArray json);
    // Posts `json`, already encoded, for long work on the server (an import): its answer may keep silent for
    // up to `receive` rather than the client's receive time-out.
    QCoro::Task<QJsonValue> postLong(QString path, QByteArray json, std::chrono::milliseconds receive);

    // Posts a point-of-sale bill to "/invoices" under `key` (none: a fresh idempotency key). When the server
    // cannot be reached the bill is kept in the queue under that key (and the cached next number of
    // `nextNumberQuery` moved on past `number`), and QueuedOffline is thrown once it is stored. A caller that
    // retries the same bill passes the same key, so that a bill the server stored while its answer was lost
    // is not stored twice.
    QCoro::Task<QJsonValue> postQueueable(QJsonObject body, QString label, std::optional<QString> number,
                                          QueryMap nextNumberQuery,
                                          std::optional<QString> key = std::nullopt);
    // Sends one kept bill again with its own idempotency key. Refuses an entry that is not a queueable
    // post, or that belongs to another firm than the current token's.
    QCoro::Task<> replay(PendingSave entry);

    // The firm id in the current token; empty without one.
    QCoro::Task<QString> scope();

    bool online() const { return m_online; }
    // A write went out and no answer told whether it was carried out, and no exchange that set out after
    // it has been answered yet.
    bool inDoubt() const { return m_doubtFrom.has_value(); }
    // Exchanges with the server under way.
    int underWay() const { return *m_underWay; }
    SyncQueue &queue() const { return *m_queue; }
    ResponseCache &cache() const { return *m_cache; }
    TokenStore &tokens() const { return *m_tokens; }

Q_SIGNALS:
    // Announces every change of online(); queued, so it arrives after the step that caused it.
    void onlineChanged(bool online);
    // A write went out and no answer told whether it was carried out: the connection was lost after it was
    // sent, its answer took too long, the server failed or it was aborted. Queued.
    void writeInDoubt();
    // The server answered an exchange that set out after the last write in doubt: what it holds now
    // includes whatever that write did. Queued.
    void answeredAfterDoubt();

private:
    struct Answer
    {
        QJsonValue value;
        QByteArray text; // the body as received
    };
    QCoro::Task<Answer> exchange(QByteArray verb, QString path, QueryMap query,
                                 std::optional<QJsonValue> body, QByteArray idempotencyKey,
                                 std::optional<QString> token, RequestScope::Ticket ticket,
                                 std::optional<QByteArray> rawBody = std::nullopt, bool decode = true,
                                 std::chrono::milliseconds receive = {});
    QCoro::Task<Answer> fetch(QString path, QueryMap query, bool decode);
    QCoro::Task<QJsonValue> send(QByteArray verb, QString path, QueryMap query,
                                 std::optional<QJsonValue> body, QByteArray idempotencyKey,
                                 std::optional<QString> token, RequestScope::Ticket ticket,
                                 std::optional<QByteArray> rawBody = std::nullopt);
    // `receive`: the receive time-out of this request; zero for the client's.
    QCoro::Task<Answer> sendWithToken(QByteArray verb, QString path, QueryMap query,
                                      std::optional<QJsonValue> body, RequestScope::Ticket ticket,
                                      std::optional<QByteArray> rawBody = std::nullopt,
                                      std::chrono::milliseconds receive = {});
    QUrl urlFor(const QString &path, const QueryMap &query) const;
    // What an exchange that went out `sent`-th says about the connection; an older exchange's news never
    // overrides a newer one's.
    void setOnline(bool online, quint64 sent);
    // The error an exchange that went out `sent`-th failed with; one that found no connection says so.
    ApiException failureOf(std::exception_ptr failure, quint64 sent);
    // A write that went out failed without telling whether it was carried out.
    void doubtWrite();
    // The exchange that went out `sent`-th was answered: a write in doubt before it is settled.
    void answered(quint64 sent);

    TokenStore *m_tokens;
    ResponseCache *m_cache;
    SyncQueue *m_queue;
    QUrl m_base;
    Timeouts m_timeouts;
    QNetworkAccessManager *m_network;
    bool m_online = true;
    quint64 m_sent = 0;       // exchanges that have set out, counted
    quint64 m_onlineFrom = 0; // the exchange the online flag was last learned from
    std::optional<quint64> m_doubtFrom; // the exchanges set out when the last write in doubt failed
    std::shared_ptr<int> m_underWay = std::make_shared<int>(0); // outlives the client for its exchanges
};

// An answer's text decoded as the client decodes every answer: an empty text reads null; a text that is not
// JSON throws FormatError.
QJsonValue decodeAnswer(const QByteArray &text);

// Shared helpers for repositories: the answer as an object or a list, or an ApiException saying the server
// sent something else.
QJsonObject asObject(const QJsonValue &answer);
QJsonArray asList(const QJsonValue &answer);

} // namespace orvane
