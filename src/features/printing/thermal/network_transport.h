#pragma once

#include "features/printing/thermal/receipt_transport.h"

#include <chrono>

namespace orvane {

// A receipt printer on the network: TCP to host and port, 4,096-byte pieces, then waits until the system
// has taken every byte. Nothing is read back: success means the bytes left this computer.
class NetworkTransport : public ReceiptTransport
{
public:
    NetworkTransport(QString host, int port, std::chrono::milliseconds timeout = std::chrono::seconds(6));

    const QString &host() const { return m_host; }
    int port() const { return m_port; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    bool available() const override { return true; }
    QString label() const override;
    QCoro::Task<> send(QByteArray bytes) override;

    // The sizes the socket took in each write of the last send, in order.
    const QList<qint64> &lastPieces() const { return m_pieces; }

private:
    QString m_host;
    int m_port;
    std::chrono::milliseconds m_timeout;
    QList<qint64> m_pieces;
};

// The printer at a typed address: trimmed, "host" or "host:port"; port 9100 when none or not a number.
NetworkTransport networkPrinter(const QString &address);

} // namespace orvane
