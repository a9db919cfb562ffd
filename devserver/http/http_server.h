#pragma once

#include "http/byte_budget.h"
#include "http/http_message.h"
#include "http/service_limits.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;

namespace orvane::devserver {

class HttpConnection;
class HttpResponder;

// What the server makes of a request from its head alone, before any of the body is read: the most body bytes
// it may carry, or the answer that refuses it.
struct HeadVerdict
{
    qint64 bodyLimit = 0;
    std::optional<HttpResponse> refusal;
    // Whose request it is (the login signed in), for its share of the room for bodies; empty for one
    // anyone may send.
    QString account;
};

// A small HTTP/1.1 server over QTcpServer. It reads each request's head first and judges it by the head
// alone: a refused head (no valid sign-in, say) is answered without reading the body, and a body larger
// than the head allows is refused before it is read (from Content-Length, or while a chunked body
// arrives). A large body is kept in a temporary file as it arrives, and the bodies of all connections
// together take no more memory and disk than the limits allow. It keeps connections alive unless the client
// or HTTP/1.0 says otherwise, closes a connection whose head or body does not arrive in time, and hands each
// complete request to the handler, which may answer at once or later through the responder.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const HttpRequest &, const HttpResponder &)>;
    // Judges a request by its head (the body is still empty).
    using HeadCheck = std::function<HeadVerdict(const HttpRequest &head)>;

    HttpServer(Handler handler, HeadCheck headCheck, ConnectionLimits limits = {}, QObject *parent = nullptr);
    ~HttpServer() override;

    // Listens on `address`; `port` 0 takes a free one. Returns the port, 0 when it cannot listen.
    quint16 listen(const QHostAddress &address, quint16 port);

private:
    void acceptPending();
    // Refuses the slowest body kept in a file whose room `asking` could take, for what it is short of; true
    // when one went.
    bool freeFileRoom(const HttpConnection &asking, ByteBudget::Short shortOf);
    // Closes a connection of the address that holds the most, when that is more than `peer` would hold with
    // one more; true when one went.
    bool makeRoomFor(const QHostAddress &peer);

    Handler m_handler;
    HeadCheck m_headCheck;
    ConnectionLimits m_limits;
    QTcpServer *m_server;
    std::shared_ptr<ByteBudget> m_bodyMemory; // bodies held in memory
    std::shared_ptr<ByteBudget> m_bodyFiles; // bodies kept in temporary files
    int m_connections = 0; // those that take a place (not those that only drop what is left of a refusal)
    QHash<QHostAddress, QList<HttpConnection *>> m_perAddress; // those that take a place, oldest first
    int m_draining = 0; // refused ones that drop what is left of their request for a moment
};

} // namespace orvane::devserver
