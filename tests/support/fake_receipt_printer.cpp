#include "support/fake_receipt_printer.h"

#include <QTcpSocket>

namespace orvane::test {

FakeReceiptPrinter::FakeReceiptPrinter(Mode mode)
    : m_mode(mode)
{
    // Port 0 lets the system pick a free one, known only after listening. It is kept because
    // serverPort() gives 0 once refuse() has closed the server.
    m_server.listen(QHostAddress::LocalHost, 0);
    m_port = m_server.serverPort();
    if (m_mode == Mode::stall) {
        m_server.pauseAccepting(); // the system completes the handshake; nobody ever reads
        return;
    }
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Picks up bytes still unread at the disconnect.
                received += socket->readAll();
                closedByClient = true;
                socket->deleteLater();
            });
        }
    });
}

QString FakeReceiptPrinter::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void FakeReceiptPrinter::refuse()
{
    m_server.close();
}

} // namespace orvane::test
