/*
 * Sends a receipt's bytes to a printer over TCP, opening a new socket for each send and closing it
 * before the task ends. A send checks the port, connects, queues the bytes in pieces, waits until
 * the socket's buffer is empty and then disconnects. Connecting, writing and closing each get
 * their own allowance of the timeout, so a send can last about three times that value, 18 seconds
 * with the default of 6.
 */
#include "features/printing/thermal/network_transport.h"

#include "features/printing/thermal/printer_exception.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <QCoroAbstractSocket>
#include <QCoroIODevice>
#include <QCoroSignal>

namespace orvane {

namespace {

constexpr qsizetype kPiece = 4096;

QString reachFailure(const QString &host, int port, const QString &detail)
{
    return QStringLiteral(
               "Could not reach the printer at %1:%2 (%3). Check its IP address and that it is on.")
        .arg(host)
        .arg(port)
        .arg(detail);
}

} // namespace

NetworkTransport::NetworkTransport(QString host, int port, std::chrono::milliseconds timeout)
    : m_host(std::move(host))
    , m_port(port)
    , m_timeout(timeout)
{ }

QString NetworkTransport::label() const
{
    return QStringLiteral("Network printer (") + m_host + QLatin1Char(')');
}

// The bytes come by value, so they stay in the coroutine while it is suspended; the transport
// itself is not copied and must outlive the task.
QCoro::Task<> NetworkTransport::send(QByteArray bytes)
{
    // Cleared before the first check, so a send that fails early does not show the pieces of the
    // one before.
    m_pieces.clear();
    // The socket takes a 16-bit port: 70000 would quietly become 4464 and print on another device.
    if (m_port < 1 || m_port > 65535)
        throw PrinterException(reachFailure(m_host, m_port, QStringLiteral("invalid port")));

    auto socket = std::make_unique<QTcpSocket>();
    // Wait for the connection or its refusal, whichever comes first: a refused printer fails at once.
    socket->connectToHost(m_host, quint16(m_port));
    // One clock covers all the state changes: after 2 of 6 seconds spent on the host lookup, the
    // next wait gets the remaining 4.
    QElapsedTimer connecting;
    connecting.start();
    while (socket->state() != QAbstractSocket::ConnectedState
           && socket->state() != QAbstractSocket::UnconnectedState) {
        const auto left = m_timeout - std::chrono::milliseconds(connecting.elapsed());
        if (left <= std::chrono::milliseconds(0))
            break;
        co_await qCoro(socket.get(), &QAbstractSocket::stateChanged, left);
    }
    const bool connected = socket->state() == QAbstractSocket::ConnectedState;
    if (!connected || socket->state() != QAbstractSocket::ConnectedState) {
        // A wait that ran out leaves the socket still connecting or without an error of its own,
        // so the time-out text is used in place of errorString.
        QString detail = socket->error() == QAbstractSocket::UnknownSocketError
                || socket->error() == QAbstractSocket::SocketTimeoutError
                || socket->state() != QAbstractSocket::UnconnectedState
            ? QStringLiteral("connection to %1:%2 timed out").arg(m_host).arg(m_port)
            : socket->errorString();
        socket->abort();
        throw PrinterException(reachFailure(m_host, m_port, detail));
    }

    std::optional<QString> failure;
    for (const QByteArray &piece : splitBytes(bytes, kPiece)) {
        const qint64 written = socket->write(piece);
        if (written != piece.size()) {
            failure = socket->errorString();
            break;
        }
        m_pieces.append(written);
    }
    if (!failure) {
        QElapsedTimer clock;
        clock.start();
        while (socket->bytesToWrite() > 0) {
            const auto left = m_timeout - std::chrono::milliseconds(clock.elapsed());
            if (left <= std::chrono::milliseconds(0)) {
                failure = QStringLiteral("the wait timed out after %1 seconds")
                              .arg(QString::number(double(m_timeout.count()) / 1000.0));
                break;
            }
            const std::optional<qint64> done = co_await qCoro(*socket).waitForBytesWritten(left);
            // An empty result on a live connection is no failure yet: the loop checks the buffer
            // and the deadline again.
            if (!done && socket->state() != QAbstractSocket::ConnectedState) {
                failure = socket->errorString();
                break;
            }
        }
    }

    // Closed on every path after connecting; an unread buffer is dropped rather than waited on again.
    if (failure) {
        socket->abort();
    } else {
        // A slow close is not reported as a failure, since the bytes have already been handed
        // over; abort then ends whatever is left of the connection.
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            co_await qCoro(*socket).waitForDisconnected(m_timeout);
        socket->abort();
    }
    socket.reset();
    if (failure)
        throw PrinterException(QStringLiteral("Sending to the printer failed: ") + *failure);
}

NetworkTransport networkPrinter(const QString &address)
{
    // "till:9101" gives port 9101 and "till:abc" keeps 9100, while "till:70000" is accepted here
    // and refused by send.
    const QStringList parts = address.trimmed().split(QLatin1Char(':'));
    int port = 9100;
    if (parts.size() >= 2) {
        bool ok = false;
        const int typed = parts.at(1).toInt(&ok);
        if (ok)
            port = typed;
    }
    return NetworkTransport(parts.first(), port);
}

} // namespace orvane
