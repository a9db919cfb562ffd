/*
 * Relays bytes between each client connection and its own connection to the service, and can spoil
 * the exchange on request. Arming sets one loss rule shared by all connections; the next request
 * that matches copies it into its pipe, and the service's answer is then delayed or dropped, or
 * the request is answered here instead. While paused, client bytes pile up in the pipes and
 * resume() releases them. Both sides of a connection end together through close(), which frees the
 * pipe.
 */
#include "support/lossy_proxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace orvane::test {

// One client connection paired with its service connection. The proxy owns it through m_pipes,
// keyed by the client socket, and m_order lists the same pipes.
struct LossyProxy::Pipe
{
    QTcpSocket *client = nullptr;
    QTcpSocket *service = nullptr;
    QByteArray lastRequestLine; // the first line of the latest request sent on this connection
    bool losing = false; // the answer under way is to be lost
    Loss loss = Loss::none;
    bool refused = false; // the request under way is answered here, not by the service
    bool held = false; // an answer is being held back
    QByteArray heldBytes;
    QByteArray waiting; // sent while the service was paused
    bool clientGone = false; // the client closed while its request waited for a paused service
};

LossyProxy::LossyProxy(quint16 targetPort, QObject *parent)
    : QObject(parent)
    , m_targetPort(targetPort)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LossyProxy::onConnection);
    m_server->listen(QHostAddress::LocalHost, 0);
}

LossyProxy::~LossyProxy()
{
    // Only the pipes are freed here: the sockets are children of the server or of the proxy and
    // are deleted with them.
    for (Pipe *pipe : std::as_const(m_pipes))
        delete pipe;
}

quint16 LossyProxy::port() const
{
    return m_server->serverPort();
}

QUrl LossyProxy::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port()));
}

// There is a single rule, so arming again replaces whatever was still pending, of whichever kind.
void LossyProxy::holdNextAnswer(const QByteArray &requestPrefix, int holdMs)
{
    m_loss = Loss::hold;
    m_prefix = requestPrefix;
    m_holdMs = holdMs;
    m_times = 1;
}

void LossyProxy::dropNextAnswer(const QByteArray &requestPrefix, int times)
{
    m_loss = Loss::drop;
    m_prefix = requestPrefix;
    m_times = times;
}

void LossyProxy::refuseNextRequest(const QByteArray &requestPrefix, int status, int holdMs)
{
    m_loss = Loss::refuse;
    m_prefix = requestPrefix;
    m_status = status;
    m_holdMs = holdMs;
    m_times = 1;
}

void LossyProxy::onConnection()
{
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        auto *pipe = new Pipe;
        pipe->client = client;
        pipe->service = new QTcpSocket(this);
        m_pipes.insert(client, pipe);
        m_order.append(pipe);
        connect(client, &QTcpSocket::readyRead, this, [this, pipe] { fromClient(pipe); });
        connect(client, &QTcpSocket::disconnected, this, [this, pipe] {
            // A paused service still reads what its socket holds once it resumes.
            if (!pipe->waiting.isEmpty()) {
                pipe->clientGone = true;
                return;
            }
            close(pipe);
        });
        connect(pipe->service, &QTcpSocket::readyRead, this, [this, pipe] { fromService(pipe); });
        connect(pipe->service, &QTcpSocket::disconnected, this, [this, pipe] { close(pipe); });
        // The connection is made in the background; QTcpSocket queues what is written before it is
        // up, so client bytes need not wait for it.
        pipe->service->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }
}

void LossyProxy::fromClient(Pipe *pipe)
{
    const QByteArray bytes = pipe->client->readAll();
    static const QList<QByteArray> methods {"GET ", "POST ", "PUT ", "PATCH ", "DELETE "};
    for (const QByteArray &method : methods) {
        // Only a chunk that begins with a method counts as a new request. Other chunks are taken
        // as the rest of the latest one and leave the pipe's state alone.
        if (bytes.startsWith(method)) {
            pipe->lastRequestLine = bytes.left(bytes.indexOf("\r\n"));
            if (m_loss != Loss::none && pipe->lastRequestLine.startsWith(m_prefix)) {
                pipe->losing = m_loss != Loss::refuse;
                pipe->refused = m_loss == Loss::refuse;
                pipe->loss = m_loss;
                // With a count of 2, the first match leaves 1 and the rule stays armed; the second
                // leaves 0 and disarms it, so later requests pass.
                if (--m_times <= 0)
                    m_loss = Loss::none;
                if (pipe->refused)
                    refuse(pipe);
            }
            break;
        }
    }
    // The rest of a refused request goes nowhere.
    if (!pipe->refused)
        forward(pipe, bytes);
}

void LossyProxy::forward(Pipe *pipe, const QByteArray &bytes)
{
    if (m_paused)
        pipe->waiting += bytes;
    else
        pipe->service->write(bytes);
}

void LossyProxy::pause()
{
    m_paused = true;
}

void LossyProxy::resume(int lateMs)
{
    m_paused = false;
    const QList<Pipe *> order = m_order;
    for (Pipe *pipe : order) {
        if (m_pipes.value(pipe->client) != pipe || pipe->waiting.isEmpty())
            continue;
        // With resume(50), a live client's bytes go out now and those of a departed client 50 ms
        // later, so a later read can overtake an earlier write. With 0, all go out now in
        // connection order.
        if (!pipe->clientGone || lateMs <= 0) {
            // Emptying the waiting bytes also matters for closing: a client that disconnects from
            // now on has its pipe closed at once.
            pipe->service->write(std::exchange(pipe->waiting, {}));
            continue;
        }
        QTcpSocket *client = pipe->client;
        // The timer captures the socket rather than the pipe, because the pipe may be freed before
        // it fires; the lookup then finds nothing.
        QTimer::singleShot(lateMs, this, [this, client] {
            if (Pipe *late = m_pipes.value(client))
                late->service->write(std::exchange(late->waiting, {}));
        });
    }
}

void LossyProxy::fromService(Pipe *pipe)
{
    const QByteArray bytes = pipe->service->readAll();
    if (pipe->clientGone) {
        close(pipe); // answered to nobody
        return;
    }
    if (pipe->held) {
        pipe->heldBytes += bytes; // the rest of a held answer
        return;
    }
    if (!pipe->losing) {
        pipe->client->write(bytes);
        return;
    }
    // The service has handled the request; its answer never reaches the client in time.
    pipe->losing = false;
    // Counted once per answer, at its first bytes; later chunks of a held answer take the branch
    // above.
    ++m_lost;
    if (pipe->loss == Loss::drop) {
        close(pipe);
        return;
    }
    pipe->held = true;
    pipe->heldBytes = bytes;
    QTcpSocket *client = pipe->client;
    // The pipe is looked up again because close() frees it at once, while the client socket, which
    // the timer is bound to, lives on until its deferred deletion.
    QTimer::singleShot(m_holdMs, client, [this, client] {
        Pipe *held = m_pipes.value(client);
        if (!held)
            return;
        held->held = false;
        client->write(std::exchange(held->heldBytes, {}));
    });
}

// Counts the loss at once, then sends an empty answer after the delay; a status of 503 gives the
// line "HTTP/1.1 503 Refused".
void LossyProxy::refuse(Pipe *pipe)
{
    ++m_lost;
    const QByteArray answer = "HTTP/1.1 " + QByteArray::number(m_status)
        + " Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    QTcpSocket *client = pipe->client;
    QTimer::singleShot(m_holdMs, client, [this, client, answer] {
        // The client closes the connection once it has read the answer.
        if (m_pipes.contains(client))
            client->write(answer);
    });
}

void LossyProxy::close(Pipe *pipe)
{
    if (!m_pipes.contains(pipe->client))
        return;
    m_pipes.remove(pipe->client);
    m_order.removeOne(pipe);
    // Signals are cut before abort(), which would otherwise emit disconnected and re-enter this
    // method with the same pipe.
    pipe->client->disconnect(this);
    pipe->service->disconnect(this);
    pipe->client->abort();
    pipe->service->abort();
    // Deletion is deferred because this often runs inside a signal from one of these sockets. The
    // pipe itself goes immediately, so callers must not touch it afterwards.
    pipe->client->deleteLater();
    pipe->service->deleteLater();
    delete pipe;
}

} // namespace orvane::test

#include "moc_lossy_proxy.cpp"
