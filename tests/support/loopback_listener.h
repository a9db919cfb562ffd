#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace orvane::test {

// One HTTP/1.1 request as a loopback fake reads it off the wire.
struct WireRequest
{
    QByteArray method;
    QByteArray target; // the path and query as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// Takes the first whole request off the front of `buffer`; none while it is still incomplete.
std::optional<WireRequest> takeWireRequest(QByteArray &buffer);

// Listens on 127.0.0.1 and hands each whole request, in order, to `handler` with the socket to answer on.
// A handler may drop the connection (abort the socket); the requests still buffered for it are then let go.
class LoopbackListener : public QObject
{
public:
    using Handler = std::function<void(QTcpSocket *socket, const WireRequest &request)>;

    // `port` 0 picks a free one.
    LoopbackListener(Handler handler, quint16 port, QObject *parent);

    bool isListening() const;
    quint16 port() const;
    // Stops listening and drops the open connections.
    void close();

private:
    void accept();
    void read(QTcpSocket *socket);

    Handler m_handler;
    QTcpServer *m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace orvane::test
