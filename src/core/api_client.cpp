#include "core/api_client.h"

#include "core/api_exception.h"
#include "core/http_failure.h"
#include "core/json_text.h"
#include "core/response_cache.h"
#include "core/sync_queue.h"
#include "core/token_store.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QPointer>

#include <coroutine>
#include <memory>

#ifndef ORVANE_API_BASE
#define ORVANE_API_BASE "https://api.orvane.in/api/v1"
#endif

namespace orvane {

namespace {

const QString invoicesPath = QStringLiteral("/invoices");

// Deletes the reply (later) when the request's coroutine ends, unless it is gone already.
struct ReplyHold
{
    QPointer<QNetworkReply> reply;
    ~ReplyHold()
    {
        if (reply)
            reply->deleteLater();
    }
};

// Waits until a reply finishes or is deleted unfinished (with its client). The coroutine resumes from the
// event loop through a context object of its own, which lives as long as the wait, so the resumption is not
// lost when the reply goes away before it is delivered.
class ReplyDone
{
public:
    explicit ReplyDone(QNetworkReply *reply)
        : m_reply(reply)
    { }

    bool await_ready() const noexcept { return !m_reply || m_reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        m_context = std::make_unique<QObject>();
        QObject *context = m_context.get();
        auto wake = [this, context, awaiting] {
            if (m_woken)
                return;
            m_woken = true;
            QMetaObject::invokeMethod(
                context, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(m_reply.data(), &QNetworkReply::finished, context, wake);
        QObject::connect(m_reply.data(), &QObject::destroyed, context, wake);
    }

    void await_resume() const noexcept { }

private:
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QObject> m_context;
    bool m_woken = false;
};

// Counts an exchange as under way for as long as it lives; the count outlives the client.
class UnderWay
{
public:
    explicit UnderWay(std::shared_ptr<int> count)
        : m_count(std::move(count))
    {
        ++*m_count;
    }
    ~UnderWay() { --*m_count; }
    UnderWay(const UnderWay &) = delete;
    UnderWay &operator=(const UnderWay &) = delete;

private:
    std::shared_ptr<int> m_count;
};

HttpFailure cancelled()
{
    return HttpFailure(HttpFailure::Kind::Cancelled, std::nullopt, {}, QStringLiteral("request cancelled"));
}

bool isConnectionError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// A request that failed so was never sent.
bool neverLeft(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
        return true;
    default:
        return false;
    }
}

// The firm and the user of a token: the cached answers of one login are never read by another.
QString cacheScopeOf(const std::optional<QString> &token)
{
    const std::optional<QString> firm = scopeOfToken(token);
    if (!firm)
        return {};
    return *firm + QLatin1Char('|') + userOfToken(token).value_or(QString());
}

} // namespace

ApiClient::ApiClient(TokenStore &tokens, ResponseCache &cache, SyncQueue &queue, QObject *parent)
    : ApiClient(tokens, cache, queue, defaultBase(), Timeouts {}, parent)
{ }

ApiClient::ApiClient(TokenStore &tokens, ResponseCache &cache, SyncQueue &queue, QUrl base, Timeouts timeouts,
                     QObject *parent)
    : QObject(parent)
    , m_tokens(&tokens)
    , m_cache(&cache)
    , m_queue(&queue)
    , m_base(std::move(base))
    , m_timeouts(timeouts)
    , m_network(new QNetworkAccessManager(this))
{
    // The bearer token never follows a redirect to another host.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiClient::~ApiClient()
{
    // The requests under way end now: their coroutines resume (from the event loop) with an error.
    const QList<QNetworkReply *> replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->abort();
}

QUrl ApiClient::defaultBase()
{
    return QUrl(QStringLiteral(ORVANE_API_BASE));
}

QUrl ApiClient::urlFor(const QString &path, const QueryMap &query) const
{
    QUrl url = m_base;
    QString basePath = url.path();
    if (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path, QUrl::DecodedMode);
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const QueryParam &param : query) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(param.first);
            if (param.second)
                encoded += '=' + QUrl::toPercentEncoding(*param.second);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    return url;
}

void ApiClient::answered(quint64 sent)
{
    if (m_doubtFrom && sent > *m_doubtFrom) {
        m_doubtFrom.reset();
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT answeredAfterDoubt(); }, Qt::QueuedConnection);
    }
}

void ApiClient::setOnline(bool online, quint64 sent)
{
    if (online)
        answered(sent);
    // An answer to a request sent before the connection went (or came back) can arrive after a later
    // request's: the later one is the newer news.
    if (sent < m_onlineFrom)
        return;
    m_onlineFrom = sent;
    if (online == m_online)
        return;
    m_online = online;
    // Heard after the step that changed it has finished.
    QMetaObject::invokeMethod(
        this, [this, online] { Q_EMIT onlineChanged(online); }, Qt::QueuedConnection);
}

void ApiClient::doubtWrite()
{
    // Only an exchange that sets out from now on can tell what the write did.
    m_doubtFrom = m_sent;
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT writeInDoubt(); }, Qt::QueuedConnection);
}

ApiException ApiClient::failureOf(std::exception_ptr failure, quint64 sent)
{
    ApiException error = ApiException::from(failure);
    if (error.offline())
        setOnline(false, sent);
    return error;
}

QCoro::Task<QJsonValue> ApiClient::send(QByteArray verb, QString path, QueryMap query,
                                        std::optional<QJsonValue> body, QByteArray idempotencyKey,
                                        std::optional<QString> token, RequestScope::Ticket ticket,
                                        std::optional<QByteArray> rawBody)
{
    Answer answer =
        co_await exchange(std::move(verb), std::move(path), std::move(query), std::move(body),
                          std::move(idempotencyKey), std::move(token), std::move(ticket), std::move(rawBody));
    co_return std::move(answer.value);
}

QCoro::Task<ApiClient::Answer> ApiClient::exchange(QByteArray verb, QString path, QueryMap query,
                                                   std::optional<QJsonValue> body, QByteArray idempotencyKey,
                                                   std::optional<QString> token, RequestScope::Ticket ticket,
                                                   std::optional<QByteArray> rawBody, bool decode,
                                                   std::chrono::milliseconds receive)
{
    // An owner that went away while the token was read sends nothing.
    if (ticket.ended())
        throw cancelled();
    const UnderWay underWay(m_underWay);
    QNetworkRequest request(urlFor(path, query));
    request.setRawHeader("Accept", "application/json");
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (!idempotencyKey.isEmpty())
        request.setRawHeader("Idempotency-Key", idempotencyKey);
    request.setTransferTimeout(
        static_cast<int>((receive.count() > 0 ? receive : m_timeouts.receive).count()));
    QByteArray payload;
    if (rawBody)
        payload = std::move(*rawBody);
    else if (body)
        payload = encodeJson(*body);
    if (body.has_value() || rawBody.has_value())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const bool withBody = body.has_value() || rawBody.has_value();

    ReplyHold hold {withBody || verb != "GET" ? m_network->sendCustomRequest(request, verb, payload)
                                              : m_network->get(request)};
    QNetworkReply *raw = hold.reply.data();

    // Cancelling the owner's scope aborts the request.
    auto aborted = std::make_shared<bool>(false);
    if (RequestScope *scope = ticket.scope()) {
        connect(scope, &RequestScope::cancelled, raw, [raw, aborted] {
            *aborted = true;
            raw->abort();
        });
    }

    // The connect time-out: ends once the connection carried the request (or any answer came back).
    auto connectTimedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(raw);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, raw, [raw, connectTimedOut] {
        *connectTimedOut = true;
        raw->abort();
    });
    // A request waiting for a free connection starts its count again when its own connection starts.
    connect(raw, &QNetworkReply::socketStartedConnecting, timer, [timer] {
        if (timer->isActive())
            timer->start();
    });
    connect(raw, &QNetworkReply::requestSent, timer, &QTimer::stop);
    connect(raw, &QNetworkReply::encrypted, timer, &QTimer::stop);
    connect(raw, &QNetworkReply::metaDataChanged, timer, &QTimer::stop);
    connect(raw, &QNetworkReply::readyRead, timer, &QTimer::stop);
    connect(raw, &QNetworkReply::uploadProgress, timer, [timer](qint64 sent, qint64) {
        if (sent > 0)
            timer->stop();
    });
    timer->start(m_timeouts.connect);

    co_await ReplyDone(raw);
    // Gone unfinished: the client itself is being destroyed.
    if (!hold.reply)
        throw cancelled();
    const bool write = verb != "GET";
    if (*aborted || ticket.ended()) {
        if (write && *aborted)
            doubtWrite();
        throw cancelled();
    }
    timer->stop();

    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status =
        statusAttribute.isValid() ? std::optional<int>(statusAttribute.toInt()) : std::nullopt;
    const QNetworkReply::NetworkError error = raw->error();
    const QByteArray data = raw->isOpen() ? raw->readAll() : QByteArray();

    using Kind = HttpFailure::Kind;
    // A write that may have reached the server and got no answer, or a server fault for one, may have
    // landed; one refused a connection or a secure one never left. The connect time-out counts too: a
    // server that stands still still has its connections taken, and a request without a body can be written
    // to one without the reply saying it was sent.
    if (write && (*connectTimedOut || (status ? *status >= 500 : !neverLeft(error))))
        doubtWrite();
    if (*connectTimedOut)
        throw HttpFailure(Kind::ConnectTimeout, std::nullopt, {}, QStringLiteral("connect time-out"));
    const bool receiveTimedOut = error == QNetworkReply::OperationCanceledError;
    if (isConnectionError(error))
        throw HttpFailure(Kind::Connection, std::nullopt, {}, raw->errorString());
    if (receiveTimedOut) // ended by the transfer (receive) time-out
        throw HttpFailure(Kind::ReceiveTimeout, std::nullopt, {}, raw->errorString());
    if (error == QNetworkReply::SslHandshakeFailedError)
        throw HttpFailure(Kind::BadCertificate, std::nullopt, {}, raw->errorString());
    if (!status)
        throw HttpFailure(Kind::Unknown, std::nullopt, {}, raw->errorString());
    if (*status < 200 || *status > 299)
        throw HttpFailure(Kind::BadStatus, status, data, raw->errorString());
    if (data.trimmed().isEmpty())
        co_return Answer {QJsonValue(QJsonValue::Null), {}};
    if (!decode)
        co_return Answer {QJsonValue(QJsonValue::Undefined), data};
    QJsonValue decoded = decodeAnswer(data);
    co_return Answer {std::move(decoded), data};
}

QCoro::Task<ApiClient::Answer> ApiClient::sendWithToken(QByteArray verb, QString path, QueryMap query,
                                                        std::optional<QJsonValue> body,
                                                        RequestScope::Ticket ticket,
                                                        std::optional<QByteArray> rawBody,
                                                        std::chrono::milliseconds receive)
{
    // Every POST goes out with an idempotency key, so that one Qt sends again on a closed keep-alive
    // connection is not stored twice. The owner's scope keeps the key until a POST to the path succeeds,
    // so that a retry after a failure (a lost answer, a time-out) is the same record to the server.
    QByteArray key;
    if (verb == "POST") {
        key = newIdempotencyKey().toUtf8();
        if (RequestScope *owner = ticket.scope())
            key = owner->startPost(path, key);
    }
    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await m_tokens->read();
        const quint64 sent = ++m_sent;
        Answer answer =
            co_await exchange(verb, path, query, body, key, token, ticket, rawBody, true, receive);
        // An answered write ends a doubt; the online flag follows the reads and the bills only.
        answered(sent);
        if (RequestScope *owner = ticket.scope(); owner && !key.isEmpty())
            owner->endPost(path, key, true);
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    if (RequestScope *owner = ticket.scope(); owner && !key.isEmpty())
        owner->endPost(path, key, false);
    throw ApiException::from(failure);
}

QCoro::Task<QJsonValue> ApiClient::get(QString path, QueryMap query)
{
    Answer answer = co_await fetch(std::move(path), std::move(query), true);
    co_return std::move(answer.value);
}

QCoro::Task<QByteArray> ApiClient::getUndecoded(QString path, QueryMap query)
{
    Answer answer = co_await fetch(std::move(path), std::move(query), false);
    if (!answer.value.isUndefined()) // an empty answer
        co_return encodeJson(answer.value);
    co_return std::move(answer.text);
}

QCoro::Task<ApiClient::Answer> ApiClient::fetch(QString path, QueryMap query, bool decode)
{
    RequestScope::Ticket ticket;
    // The scope of the cache is the one of the token the request went out with, whatever happens meanwhile.
    const std::optional<QString> token = co_await m_tokens->read();
    const QString cacheScope = cacheScopeOf(token);
    std::exception_ptr failure;
    const quint64 sent = ++m_sent;
    try {
        Answer answer = co_await exchange(QByteArrayLiteral("GET"), path, query, std::nullopt, {}, token,
                                          ticket, {}, decode);
        setOnline(true, sent);
        if (!cacheScope.isEmpty() && !answer.value.isNull() && ResponseCache::cacheable(path)) {
            // The caller has the answer first; the cache write follows from the event loop. The text is
            // stored as it came, neither converted nor copied, and the store commits it on its own thread. A
            // text not decoded yet is checked first, unless it is too long for the cache anyway (a UTF-8 byte
            // is at least a third of a character).
            QMetaObject::invokeMethod(
                this,
                [cache = m_cache, cacheScope, path, query, checked = decode, text = answer.text] {
                    if (!checked
                        && (text.size() / 3 > cache->maxChars()
                            || decodeJson(text).value_or(QJsonValue(QJsonValue::Null)).isNull()))
                        return;
                    auto write = cache->putText(cacheScope, path, query, text);
                    Q_UNUSED(write);
                },
                Qt::QueuedConnection);
        }
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    ApiException error = failureOf(failure, sent);
    if (error.offline()) {
        if (!cacheScope.isEmpty() && !decode) {
            // Undecoded, as the caller asked: the text as the server wrote it, its keys in their order.
            std::optional<QByteArray> text = m_cache->getText(cacheScope, path, query);
            if (text && !decodeJson(*text).value_or(QJsonValue(QJsonValue::Null)).isNull())
                co_return Answer {QJsonValue(QJsonValue::Undefined), std::move(*text)};
        } else if (!cacheScope.isEmpty()) {
            std::optional<QJsonValue> cached = m_cache->get(cacheScope, path, query);
            if (cached)
                co_return Answer {std::move(*cached), {}};
        }
    }
    throw error;
}

QCoro::Task<QByteArray> ApiClient::getText(QString path, QueryMap query)
{
    RequestScope::Ticket ticket;
    const std::optional<QString> token = co_await m_tokens->read();
    std::exception_ptr failure;
    const quint64 sent = ++m_sent;
    try {
        Answer answer =
            co_await exchange(QByteArrayLiteral("GET"), path, query, std::nullopt, {}, token, ticket);
        setOnline(true, sent);
        co_return std::move(answer.text);
    } catch (...) {
        failure = std::current_exception();
    }
    throw failureOf(failure, sent);
}

QCoro::Task<QJsonValue> ApiClient::post(QString path, std::optional<QJsonValue> body)
{
    Answer answer = co_await sendWithToken(QByteArrayLiteral("POST"), path, {}, body, RequestScope::Ticket());
    co_return std::move(answer.value);
}

QCoro::Task<QJsonValue> ApiClient::postLong(QString path, QByteArray json, std::chrono::milliseconds receive)
{
    Answer answer = co_await sendWithToken(QByteArrayLiteral("POST"), path, {}, std::nullopt,
                                           RequestScope::Ticket(), std::move(json), receive);
    co_return std::move(answer.value);
}

QCoro::Task<QJsonValue> ApiClient::sendJson(QByteArray verb, QString path, QByteArray json)
{
    Answer answer = co_await sendWithToken(std::move(verb), path, {}, std::nullopt, RequestScope::Ticket(),
                                           std::move(json));
    co_return std::move(answer.value);
}

QCoro::Task<QByteArray> ApiClient::sendJsonText(QByteArray verb, QString path, QByteArray json)
{
    Answer answer = co_await sendWithToken(std::move(verb), path, {}, std::nullopt, RequestScope::Ticket(),
                                           std::move(json));
    co_return std::move(answer.text);
}

QCoro::Task<QJsonValue> ApiClient::put(QString path, std::optional<QJsonValue> body)
{
    Answer answer = co_await sendWithToken(QByteArrayLiteral("PUT"), path, {}, body, RequestScope::Ticket());
    co_return std::move(answer.value);
}

QCoro::Task<QJsonValue> ApiClient::patch(QString path, std::optional<QJsonValue> body)
{
    Answer answer =
        co_await sendWithToken(QByteArrayLiteral("PATCH"), path, {}, body, RequestScope::Ticket());
    co_return std::move(answer.value);
}

QCoro::Task<QJsonValue> ApiClient::del(QString path)
{
    Answer answer =
        co_await sendWithToken(QByteArrayLiteral("DELETE"), path, {}, std::nullopt, RequestScope::Ticket());
    co_return std::move(answer.value);
}

QCoro::Task<QJsonValue> ApiClient::deleteWithBody(QString path, QJsonValue body)
{
    Answer answer =
        co_await sendWithToken(QByteArrayLiteral("DELETE"), path, {}, body, RequestScope::Ticket());
    co_return std::move(answer.value);
}

QCoro::Task<QJsonValue> ApiClient::postQueueable(QJsonObject body, QString label,
                                                 std::optional<QString> number, QueryMap nextNumberQuery,
                                                 std::optional<QString> callerKey)
{
    const QString key = callerKey && !callerKey->isEmpty() ? *callerKey : newIdempotencyKey();
    RequestScope::Ticket ticket;
    const std::optional<QString> token = co_await m_tokens->read();
    std::exception_ptr failure;
    const quint64 sent = ++m_sent;
    try {
        QJsonValue answer = co_await send(QByteArrayLiteral("POST"), invoicesPath, {}, QJsonValue(body),
                                          key.toUtf8(), token, ticket);
        setOnline(true, sent);
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    ApiException error = failureOf(failure, sent);
    if (!error.offline())
        throw error;

    // The bill belongs to the firm of the token it was posted with.
    PendingSave entry;
    entry.id = key;
    entry.scope = scopeOfToken(token).value_or(QString());
    entry.method = QStringLiteral("POST");
    entry.path = invoicesPath;
    entry.body = body;
    entry.label = label;
    entry.createdAt = QDateTime::currentDateTime();
    bool kept = false;
    try {
        co_await m_queue->add(entry);
        kept = true;
    } catch (...) { }
    if (!kept)
        throw ApiException(
            QStringLiteral("No connection, and the bill could not be kept on this device. It was "
                           "not saved."),
            std::nullopt, true);
    if (number) {
        const QString cacheScope = cacheScopeOf(token);
        if (!cacheScope.isEmpty())
            co_await m_cache->bumpNumber(cacheScope, nextNumberQuery, *number);
    }
    throw QueuedOffline(label);
}

QCoro::Task<> ApiClient::replay(PendingSave entry)
{
    if (!entry.isQueueablePost())
        throw ApiException(
            QStringLiteral("This kept bill cannot be sent: it was not kept as a point-of-sale bill."))
            .asRefusal();
    RequestScope::Ticket ticket;
    const std::optional<QString> token = co_await m_tokens->read();
    if (scopeOfToken(token).value_or(QString()) != entry.scope)
        throw ApiException(
            QStringLiteral("The signed-in company changed during the sync. Sync again to send the "
                           "bills of this company."));
    std::exception_ptr failure;
    const quint64 sent = ++m_sent;
    try {
        // Always the queueable post the bill was kept by, with the key of its first attempt.
        co_await send(QByteArrayLiteral("POST"), invoicesPath, {}, entry.body, entry.id.toUtf8(), token,
                      ticket);
        setOnline(true, sent);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    throw failureOf(failure, sent);
}

QCoro::Task<QString> ApiClient::scope()
{
    const std::optional<QString> token = co_await m_tokens->read();
    co_return scopeOfToken(token).value_or(QString());
}

QJsonObject asObject(const QJsonValue &answer)
{
    if (!answer.isObject())
        throw ApiException::from(std::make_exception_ptr(FormatError(
            QStringLiteral("The server sent an answer of an unexpected kind (an object was expected)."))));
    return answer.toObject();
}

QJsonValue decodeAnswer(const QByteArray &text)
{
    if (text.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    std::optional<QJsonValue> decoded = decodeJson(text);
    if (!decoded)
        throw FormatError(QStringLiteral("The server sent an answer that could not be read."));
    return std::move(*decoded);
}

QJsonArray asList(const QJsonValue &answer)
{
    if (!answer.isArray())
        throw ApiException::from(std::make_exception_ptr(FormatError(
            QStringLiteral("The server sent an answer of an unexpected kind (a list was expected)."))));
    return answer.toArray();
}

} // namespace orvane

#include "moc_api_client.cpp"
