#pragma once

#include "http_message.h"

#include <QObject>

#include <functional>

class QTcpServer;

namespace orvane::devserver {

class HttpResponder;

// A small HTTP/1.1 server over QTcpServer. It reads each request's head first and refuses a body larger
// than its path allows before reading it (from Content-Length, or while a chunked body arrives), keeps
// connections alive unless the client or HTTP/1.0 says otherwise, and hands each complete request to the
// handler, which may answer at once or later through the responder.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const HttpRequest &, const HttpResponder &)>;
    // The most body bytes a request with `method` to `path` (decoded) may carry.
    using BodyLimit = std::function<qint64(const QByteArray &method, const QString &path)>;

    HttpServer(Handler handler, BodyLimit bodyLimit, QObject *parent = nullptr);
    ~HttpServer() override;

    // Listens on `address`; `port` 0 takes a free one. Returns the port, 0 when it cannot listen.
    quint16 listen(const QHostAddress &address, quint16 port);

    // Connections open at most at once; further ones are closed on arrival.
    static constexpr int kMaxConnections = 512;

private:
    void acceptPending();

    Handler m_handler;
    BodyLimit m_bodyLimit;
    QTcpServer *m_server;
    int m_connections = 0;
};

} // namespace orvane::devserver
