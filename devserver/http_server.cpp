/*
 * Accepts TCP connections and gives each admitted one its own HttpConnection, which receives the
 * handler, the head check and the limits. One pair of byte budgets is shared by all connections,
 * so their sizes are set for the server as a whole. The open counts go up on admission and down
 * when the connection object is destroyed.
 */
#include "http_server.h"

#include "byte_budget.h"
#include "http_connection.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace orvane::devserver {

HttpServer::HttpServer(Handler handler, HeadCheck headCheck, ConnectionLimits limits, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_headCheck(std::move(headCheck))
    , m_limits(limits)
    , m_server(new QTcpServer(this))
    , m_bodyMemory(std::make_shared<ByteBudget>(limits.maxBodyMemoryBytes))
    , m_bodyFiles(std::make_shared<ByteBudget>(limits.maxSpooledBytes))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::acceptPending);
}

HttpServer::~HttpServer() = default;

quint16 HttpServer::listen(const QHostAddress &address, quint16 port)
{
    if (!m_server->listen(address, port))
        return 0;
    return m_server->serverPort();
}

void HttpServer::acceptPending()
{
    // One signal may stand for several waiting sockets, so the queue is emptied each time.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // One client address cannot take every connection from the others.
        const QHostAddress peer = socket->peerAddress();
        if (m_connections >= m_limits.maxConnections || m_perAddress.value(peer) >= m_limits.maxPerAddress) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        ++m_perAddress[peer];
        auto *connection = new HttpConnection(socket, m_handler, m_headCheck, m_limits,
                                              HttpConnection::Budgets {m_bodyMemory, m_bodyFiles}, this);
        connect(connection, &QObject::destroyed, this, [this, peer] {
            --m_connections;
            // Removing the entry at zero keeps the table down to addresses with open connections.
            if (--m_perAddress[peer] <= 0)
                m_perAddress.remove(peer);
        });
    }
}

} // namespace orvane::devserver

#include "moc_http_server.cpp"
