/*
 * Sends pieces to a paired printer over an RFCOMM serial-port socket, waiting on QtBluetooth's
 * signals through latches. Connect comes first, then a write for each piece, then disconnect. A
 * failed connect or write comes back as false, without a reason. The socket belongs to this object
 * and is replaced on each connect.
 */
#include "features/printing/thermal/qt_bluetooth/qt_classic_printer_link.h"

#include "features/printing/thermal/qt_bluetooth/signal_latch.h"

#include <QBluetoothAddress>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

using namespace std::chrono_literals;

namespace orvane {

QtClassicPrinterLink::QtClassicPrinterLink() = default;

QtClassicPrinterLink::~QtClassicPrinterLink()
{
    delete m_socket;
}

bool QtClassicPrinterLink::bluetoothOn() const
{
    const QBluetoothLocalDevice local;
    return local.isValid() && local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

QCoro::Task<bool> QtClassicPrinterLink::connect(QString deviceId)
{
    // Deleting null does nothing, so the first connect and a reconnect take the same path.
    delete m_socket;
    m_socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    SignalLatch latch;
    QObject::connect(m_socket, &QBluetoothSocket::connected, &latch, [&latch] { latch.open(); });
    QObject::connect(m_socket, &QBluetoothSocket::errorOccurred, &latch,
                     [&latch, this] { latch.open(m_socket->errorString()); });
    m_socket->connectToService(QBluetoothAddress(deviceId),
                               QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    const bool answered = co_await latch.wait(15s);
    // An open latch may carry an error, so both tests are needed: opened in time, and without
    // error text.
    co_return answered &&latch.error().isEmpty();
}

QCoro::Task<bool> QtClassicPrinterLink::write(QByteArray piece)
{
    if (!m_socket || m_socket->write(piece) != piece.size())
        co_return false;
    // Taken only once the socket has handed every byte on.
    while (m_socket && m_socket->bytesToWrite() > 0) {
        // A latch opens only once, so each round needs a new one; the 10 seconds therefore start
        // again whenever some bytes have moved.
        SignalLatch moved;
        QObject::connect(m_socket, &QBluetoothSocket::bytesWritten, &moved, [&moved] { moved.open(); });
        QObject::connect(m_socket, &QBluetoothSocket::errorOccurred, &moved,
                         [&moved] { moved.open(QStringLiteral("error")); });
        QObject::connect(m_socket, &QBluetoothSocket::disconnected, &moved,
                         [&moved] { moved.open(QStringLiteral("gone")); });
        if (!co_await moved.wait(10s) || !moved.error().isEmpty())
            co_return false;
    }
    // Disconnect may delete the socket while this task waits, so the pointer is tested again.
    co_return m_socket != nullptr;
}

QCoro::Task<> QtClassicPrinterLink::disconnect()
{
    if (m_socket && m_socket->state() != QBluetoothSocket::SocketState::UnconnectedState) {
        SignalLatch gone;
        QObject::connect(m_socket, &QBluetoothSocket::disconnected, &gone, [&gone] { gone.open(); });
        m_socket->disconnectFromService();
        // The socket is deleted even when the connection has not closed within 5 seconds.
        co_await gone.wait(5s);
    }
    delete m_socket;
    m_socket = nullptr;
}

} // namespace orvane
