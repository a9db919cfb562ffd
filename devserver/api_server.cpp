/*
 * Turns each HTTP request into a JSON reply. The raw request is first checked for path, size and
 * JSON, then becomes a Request that is answered inside a database transaction unless it is a GET.
 * Public account routes are tried before the access token is checked; after that the caller's
 * identity decides which route classes may see the request. Route classes return an empty optional
 * for paths they do not own, so the next is asked, and they refuse by throwing HttpError, which is
 * turned into a reply in one place, after the rollback.
 */
#include "api_server.h"

#include "account_routes.h"
#include "backup_routes.h"
#include "body_checks.h"
#include "collections.h"
#include "dashboard_routes.h"
#include "platform_routes.h"
#include "search_routes.h"
#include "stock_routes.h"
#include "store.h"
#include "token_signer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <QtDebug>

namespace orvane::devserver {

namespace {

const QLatin1String kBasePath("/api/v1/");
// Uploads are at most 5 MiB of file, which is about 7 MiB in Base64; anything far larger is refused.
constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;

// Methods without a case here, such as HEAD, become "OTHER", which handle() treats as a write
// because it is not "GET".
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    default:
        return QStringLiteral("OTHER");
    }
}

// Header names are compared without regard to case, as HTTP requires. An absent header and an
// empty one both give an empty value.
QByteArray headerValue(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The key is kept in the store so that tokens signed before a restart still verify after it. A
// stored key shorter than 32 bytes is replaced.
QByteArray signingKey(Store &store)
{
    if (const auto key = store.meta(QStringLiteral("token-key")); key && key->size() >= 32)
        return *key;
    QByteArray key(32, Qt::Uninitialized);
    // fillRange counts 32-bit words, not bytes: 32 / 4 = 8 words fill the whole key.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), key.size() / 4);
    store.setMeta(QStringLiteral("token-key"), key);
    return key;
}

// A value that is neither array nor object is written as {}, because toObject() gives an empty
// object for it.
QByteArray encode(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Each failed check in authenticate() ends here, so the client sees the same answer whatever the
// cause.
[[noreturn]] void throwUnauthorized()
{
    throw HttpError(401, QStringLiteral("Your session has expired. Please sign in again."),
                    QStringLiteral("unauthorized"));
}

} // namespace

// The account routes are given the signer by reference, so m_signer must stay declared before
// m_accounts in the class: members are built in that order and destroyed in reverse.
ApiServer::ApiServer(Store &store, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_store(store)
    , m_signer(std::make_unique<TokenSigner>(signingKey(store)))
    , m_accounts(std::make_unique<AccountRoutes>(store, *m_signer))
    , m_backups(std::make_unique<BackupRoutes>(store))
    , m_platform(std::make_unique<PlatformRoutes>(store))
    , m_collections(std::make_unique<Collections>(store))
    , m_search(std::make_unique<SearchRoutes>(store))
    , m_dashboard(std::make_unique<DashboardRoutes>(store))
    , m_stock(std::make_unique<StockRoutes>(store))
{ }

// Defined here because the unique_ptr members need the complete route types, which the header only
// declares.
ApiServer::~ApiServer() = default;

bool ApiServer::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    const Reply reply = answer(httpRequest);
    // A reply with raw bytes is sent as it stands; otherwise its JSON body is encoded.
    makeResponder(httpRequest, socket)
        .write(reply.raw.isEmpty() ? encode(reply.body) : reply.raw, "application/json",
               static_cast<QHttpServerResponder::StatusCode>(reply.status));
    // True tells Qt the request is dealt with, also when the reply is an error; false would lead
    // to missingHandler().
    return true;
}

// Refusals here are returned, not thrown, because the try block that turns HttpError into a reply
// is only entered in handle().
Reply ApiServer::answer(const QHttpServerRequest &httpRequest)
{
    const QString path = httpRequest.url().path(QUrl::FullyDecoded);
    if (!path.startsWith(kBasePath))
        return Reply {404,
                      HttpError(404, QStringLiteral("Not found."), QStringLiteral("not_found")).toJson()};
    const QByteArray body = httpRequest.body();
    if (body.size() > kMaxBodyBytes)
        return Reply {
            413,
            HttpError(413, QStringLiteral("That file or request is too large."), QStringLiteral("too_large"))
                .toJson()};

    Request request;
    request.method = methodName(httpRequest.method());
    // "/api/v1/firms/restore" gives the segments "firms" and "restore"; doubled or trailing
    // slashes add none.
    request.segments = path.mid(kBasePath.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    request.query = httpRequest.query().queryItems(QUrl::FullyDecoded);
    request.idempotencyKey = headerValue(httpRequest, "Idempotency-Key");
    // An empty or blank body is allowed and leaves request.body at its default.
    if (!body.trimmed().isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        if (document.isNull())
            return Reply {400,
                          HttpError(400, QStringLiteral("The request body is not valid JSON."),
                                    QStringLiteral("invalid_json"))
                              .toJson()};
        request.body = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    return handle(request, QString::fromLatin1(headerValue(httpRequest, "Authorization")));
}

void ApiServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

// Runs one request as a unit. The commit is inside the try, so a commit that throws is rolled back
// and answered as a 500 too.
Reply ApiServer::handle(const Request &request, const QString &authorization)
{
    const bool writes = request.method != QLatin1String("GET");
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
        return Reply {error.status(), error.toJson()};
    } catch (const std::exception &error) {
        // The details go to the log only; the client gets a general message.
        if (writes)
            m_store.rollback();
        qWarning().noquote() << "Request failed:" << request.method << request.segments.join(QLatin1Char('/'))
                             << QString::fromLocal8Bit(error.what());
        return Reply {
            500,
            HttpError(500, QStringLiteral("The server had a problem."), QStringLiteral("internal")).toJson()};
    }
}

// Runs inside the transaction opened by handle(), so a remembered answer and the changes it
// reports are stored together or not at all.
Reply ApiServer::dispatch(const Request &request, const QString &authorization)
{
    if (request.segments.isEmpty())
        throwNotFound();
    checkBodyShape(request.body);
    // Asked before authenticate(), since these routes must work without a token.
    if (auto reply = m_accounts->publicRoute(request))
        return *reply;

    const Caller caller = authenticate(authorization);
    if (request.method != QLatin1String("POST") || request.idempotencyKey.isEmpty()
        || caller.firmId.isEmpty())
        return route(request, caller);

    // The same key on the same path gets the first successful answer again and changes nothing.
    const QByteArray key = request.segments.join(QLatin1Char('/')).toUtf8() + ' ' + request.idempotencyKey;
    // The key is looked up within the caller's firm, so two firms may use the same key without
    // meeting.
    if (const auto remembered = m_store.remembered(caller.firmId, key)) {
        const QJsonDocument first = QJsonDocument::fromJson(remembered->answer);
        return Reply {remembered->status,
                      first.isArray() ? QJsonValue(first.array()) : QJsonValue(first.object())};
    }
    Reply reply = route(request, caller);
    // Only successes are remembered, so a refused POST can be sent again with the same key.
    if (reply.status >= 200 && reply.status < 300)
        m_store.remember(caller.firmId, key, reply.status, encode(reply.body));
    return reply;
}

// The first class to return a reply wins, so the order matters wherever two of them could claim
// one path.
Reply ApiServer::route(const Request &request, const Caller &caller)
{
    const QString &area = request.segments.first();
    if (area == QLatin1String("platform")) {
        if (!caller.master)
            throwForbidden();
        if (auto reply = m_platform->route(request, caller))
            return *reply;
        throwNotFound();
    }
    // Backups and accounts come before the firm check and decide for themselves whom they admit.
    if (auto reply = m_backups->route(request, caller))
        return *reply;
    if (auto reply = m_accounts->route(request, caller))
        return *reply;
    // Everything else belongs to a firm; the master administrator has none.
    if (caller.master || caller.firmId.isEmpty())
        throwForbidden();
    if (auto reply = m_search->route(request, caller))
        return *reply;
    if (auto reply = m_dashboard->route(request, caller))
        return *reply;
    if (auto reply = m_stock->route(request, caller))
        return *reply;
    if (auto reply = m_collections->route(request, caller))
        return *reply;
    throwNotFound();
}

// Every Caller returned is either the master with an empty firmId or a user with a firm and a role
// in it; other combinations are refused.
Caller ApiServer::authenticate(const QString &authorization)
{
    const QLatin1String prefix("Bearer ");
    if (!authorization.startsWith(prefix))
        throwUnauthorized();
    const auto claims = m_signer->verify(authorization.mid(prefix.size()).trimmed());
    if (!claims)
        throwUnauthorized();
    // The token only names the user and the firm. Disabling a user therefore takes effect on the
    // next request, even while the token is still valid.
    const auto user = m_store.userById(claims->userId);
    if (!user || user->disabled)
        throwUnauthorized();
    Caller caller {user->id, user->email, user->fullName, claims->firmId, {}, user->master};
    if (caller.firmId.isEmpty()) {
        if (!user->master)
            throwUnauthorized();
        return caller;
    }
    // The role is read afresh on every request, so a changed role or a removed login counts at once.
    const auto role = m_store.role(caller.firmId, caller.userId);
    // A master login is refused with a token that names a firm, even if a role is stored for it
    // there.
    if (!role || user->master)
        throwUnauthorized();
    caller.role = *role;
    return caller;
}

} // namespace orvane::devserver
