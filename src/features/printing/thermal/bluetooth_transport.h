#pragma once

#include "features/printing/thermal/bluetooth_links.h"
#include "features/printing/thermal/bluetooth_printer_info.h"
#include "features/printing/thermal/receipt_transport.h"

#include <memory>

namespace orvane {

// A receipt printer over Bluetooth: Low Energy by writing to the printer's data characteristic, or classic
// to a printer paired in the system. Disconnects at the end of every send, whatever happened.
class BluetoothTransport : public ReceiptTransport
{
public:
    BluetoothTransport(BluetoothPrinterInfo printer, std::shared_ptr<BleClient> ble,
                       std::shared_ptr<ClassicPrinterLink> classic);

    const BluetoothPrinterInfo &printer() const { return m_printer; }
    bool available() const override { return bluetoothSupported; }
    QString label() const override { return QStringLiteral("Bluetooth: ") + m_printer.name; }
    QCoro::Task<> send(QByteArray bytes) override;

private:
    QCoro::Task<> sendLowEnergy(QByteArray bytes);
    QCoro::Task<> sendClassic(QByteArray bytes);

    BluetoothPrinterInfo m_printer;
    std::shared_ptr<BleClient> m_ble;
    std::shared_ptr<ClassicPrinterLink> m_classic;
};

} // namespace orvane
