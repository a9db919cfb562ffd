/*
 * Cuts whole HTTP requests out of loopback TCP streams and passes them to a callback. Accepting a
 * connection gives its socket an empty buffer, each read appends to it, and requests are taken off
 * its front until only an incomplete one is left. A buffer lives as long as its connection, so its
 * absence tells the read loop that the callback dropped the socket.
 */
#include "support/loopback_listener.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace orvane::test {

std::optional<WireRequest> takeWireRequest(QByteArray &buffer)
{
    // Nothing leaves the buffer until head and body are both complete, so a partial request is
    // parsed afresh on the next read.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    WireRequest request;
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // The lookup relies on the names having been lowercased above. A missing or non-numeric length
    // counts as 0.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return std::nullopt;
    request.body = buffer.mid(headerEnd + 4, length);
    // With the blank line found at 50 and a length of 10, 64 bytes go; a following request stays
    // for the next call.
    buffer.remove(0, headerEnd + 4 + length);
    return request;
}

LoopbackListener::LoopbackListener(Handler handler, quint16 port, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_server(new QTcpServer(this))
{
    m_server->listen(QHostAddress::LocalHost, port);
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackListener::accept);
}

bool LoopbackListener::isListening() const
{
    return m_server->isListening();
}

quint16 LoopbackListener::port() const
{
    return m_server->serverPort();
}

void LoopbackListener::close()
{
    m_server->close();
    // The keys are copied because abort() emits disconnected, whose handler removes entries from
    // m_buffers.
    const QList<QTcpSocket *> sockets = m_buffers.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

void LoopbackListener::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackListener::read(QTcpSocket *socket)
{
    m_buffers[socket] += socket->readAll();
    for (;;) {
        // An answer that drops the connection removes its buffer: look it up again for every request.
        const auto buffer = m_buffers.find(socket);
        if (buffer == m_buffers.end())
            return;
        std::optional<WireRequest> request = takeWireRequest(*buffer);
        if (!request)
            return;
        m_handler(socket, *request);
    }
}

} // namespace orvane::test
