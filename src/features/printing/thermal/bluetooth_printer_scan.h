#pragma once

#include "features/printing/thermal/bluetooth_printer_info.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <memory>

namespace orvane {

class BleScanner;

// A search for Bluetooth Low Energy receipt printers. Nothing happens until `start`; then `found` brings,
// after each batch of results, every printer heard so far (one per device, named, sorted by lower-cased
// name), `failed` a message ready to show, and `finished` comes once at the end. Destroying it stops
// listening, and stops the scan when the client is still scanning.
class BluetoothPrinterScan : public QObject
{
    Q_OBJECT

public:
    BluetoothPrinterScan(std::shared_ptr<BleScanner> scanner, std::chrono::milliseconds duration,
                         QObject *parent = nullptr);
    ~BluetoothPrinterScan() override;

    void start();
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void found(const QList<orvane::BluetoothPrinterInfo> &printers);
    void failed(const QString &message);
    void finished();

private:
    void finish();
    void stopListening();

    std::shared_ptr<BleScanner> m_scanner;
    std::chrono::milliseconds m_duration;
    QList<BluetoothPrinterInfo> m_printers;
    bool m_started = false;
    bool m_finished = false;
};

std::unique_ptr<BluetoothPrinterScan>
scanBluetoothPrinters(std::shared_ptr<BleScanner> scanner,
                      std::chrono::milliseconds duration = std::chrono::seconds(8));

} // namespace orvane
