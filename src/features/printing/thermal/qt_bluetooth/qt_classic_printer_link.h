#pragma once

#include "features/printing/thermal/bluetooth_links.h"

#include <QObject>

class QBluetoothSocket;

namespace orvane {

// A printer paired over classic Bluetooth, written to through an RFCOMM serial-port socket (QtBluetooth).
class QtClassicPrinterLink : public QObject, public ClassicPrinterLink
{
public:
    QtClassicPrinterLink();
    ~QtClassicPrinterLink() override;

    bool bluetoothOn() const override;
    QCoro::Task<bool> connect(QString deviceId) override;
    QCoro::Task<bool> write(QByteArray piece) override;
    QCoro::Task<> disconnect() override;

private:
    QBluetoothSocket *m_socket = nullptr;
};

} // namespace orvane
