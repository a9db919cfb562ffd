#include "http/http_server.h"

#include "http/byte_budget.h"
#include "http/http_connection.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace orvane::devserver {

HttpServer::HttpServer(Handler handler, HeadCheck headCheck, ConnectionLimits limits, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_headCheck(std::move(headCheck))
    , m_limits(limits)
    , m_server(new QTcpServer(this))
    , m_bodyMemory(std::make_shared<ByteBudget>(limits.maxBodyMemoryBytes,
                                                limits.maxBodyMemoryPerAccountBytes,
                                                limits.maxBodyMemoryPerAddressBytes))
    , m_bodyFiles(std::make_shared<ByteBudget>(limits.maxSpooledBytes, limits.maxSpooledPerAccountBytes,
                                               limits.maxSpooledPerAddressBytes, limits.spoolKeptFreeBytes))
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
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // One client address cannot take every connection from the others: at its own bound it is turned
        // away, and when all are taken one of the address that holds the most makes room.
        const QHostAddress peer = socket->peerAddress();
        if (m_perAddress.value(peer).size() >= m_limits.maxPerAddress
            || (m_connections >= m_limits.maxConnections && !makeRoomFor(peer))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        auto *connection = new HttpConnection(
            socket, m_handler, m_headCheck, m_limits,
            HttpConnection::Budgets {m_bodyMemory, m_bodyFiles,
                                     [this](const HttpConnection &asking, ByteBudget::Short shortOf) {
                                         return freeFileRoom(asking, shortOf);
                                     }},
            this);
        m_perAddress[peer].append(connection);
        connect(connection, &HttpConnection::released, this, [this, peer, connection] {
            --m_connections;
            QList<HttpConnection *> &held = m_perAddress[peer];
            held.removeOne(connection);
            if (held.isEmpty())
                m_perAddress.remove(peer);
            if (connection->isClosed())
                return;
            // What is left of a refused request is dropped for a moment, unless too many do that already.
            if (m_draining >= std::max(m_limits.maxConnections / 4, 1)) {
                connection->deleteLater();
                return;
            }
            ++m_draining;
            connect(connection, &QObject::destroyed, this, [this] { --m_draining; });
        });
    }
}

bool HttpServer::freeFileRoom(const HttpConnection &asking, ByteBudget::Short shortOf)
{
    const ByteBudget::Hold *mine = asking.fileHold();
    if (!mine)
        return false;
    // Only a body whose room would go to the one asking: any, when the whole is short; otherwise one of the
    // same login or address.
    HttpConnection *slowest = nullptr;
    double slowestRate = 0;
    for (const QList<HttpConnection *> &connections : std::as_const(m_perAddress)) {
        for (HttpConnection *connection : connections) {
            const ByteBudget::Hold *theirs = connection->fileHold();
            if (connection == &asking || !theirs || theirs->bytes() == 0)
                continue;
            if ((shortOf == ByteBudget::Short::Account && theirs->account() != mine->account())
                || (shortOf == ByteBudget::Short::Address && theirs->address() != mine->address()))
                continue;
            const std::optional<double> rate = connection->slowRate();
            if (rate && (!slowest || *rate < slowestRate)) {
                slowest = connection;
                slowestRate = *rate;
            }
        }
    }
    if (!slowest)
        return false;
    slowest->refuseSlow();
    return true;
}

bool HttpServer::makeRoomFor(const QHostAddress &peer)
{
    const qsizetype after = m_perAddress.value(peer).size() + 1;
    for (;;) {
        QList<HttpConnection *> *most = nullptr;
        for (auto it = m_perAddress.begin(); it != m_perAddress.end(); ++it) {
            if (!most || it->size() > most->size())
                most = &*it;
        }
        if (!most || most->size() <= after)
            return false;
        // The oldest that waits on its client; one being answered is let finish.
        const auto waiting =
            std::find_if(most->cbegin(), most->cend(), [](HttpConnection *c) { return c->waitsOnClient(); });
        if (waiting == most->cend())
            return false;
        HttpConnection *connection = *waiting;
        connection->makeRoom();
        if (m_connections < m_limits.maxConnections)
            return true;
        // It did not let its place go (it could not): try no further.
        if (connection->waitsOnClient())
            return false;
    }
}

} // namespace orvane::devserver

#include "moc_http_server.cpp"
