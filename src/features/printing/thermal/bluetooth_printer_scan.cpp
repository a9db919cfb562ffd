/*
 * Runs one search by wiring the scanner's signals to a growing printer list. `start` either fails
 * at once for lack of Bluetooth or connects its handlers and then starts the scan. Batches, an
 * error and the end of the scan come back through those connections, and both endings meet in
 * `finish`. An object serves one search only: a second `start` does nothing.
 */
#include "features/printing/thermal/bluetooth_printer_scan.h"

#include "features/printing/thermal/ble_scanner.h"

#include <algorithm>

namespace orvane {

BluetoothPrinterScan::BluetoothPrinterScan(std::shared_ptr<BleScanner> scanner,
                                           std::chrono::milliseconds duration, QObject *parent)
    : QObject(parent)
    , m_scanner(std::move(scanner))
    , m_duration(duration)
{ }

BluetoothPrinterScan::~BluetoothPrinterScan()
{
    // After `finish` the connections are already cut, and the shared scanner may be busy for
    // another holder, so it is left alone. A search never started has touched nothing.
    if (m_started && !m_finished)
        stopListening();
}

void BluetoothPrinterScan::start()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_scanner || !m_scanner->hasBluetooth()) {
        Q_EMIT failed(QStringLiteral("This device does not support Bluetooth."));
        finish();
        return;
    }
    // Connected before `startScan`, so a signal sent during that call is not missed.
    connect(m_scanner.get(), &BleScanner::results, this, [this](const QList<BleAdvert> &batch) {
        for (const BleAdvert &advert : batch) {
            const QString name = !advert.advertisedName.isEmpty() ? advert.advertisedName : advert.knownName;
            if (name.isEmpty())
                continue;
            const BluetoothPrinterInfo printer {advert.deviceId, name, false};
            // A device heard again replaces its entry in place, so the latest name wins and the
            // list keeps one entry per id.
            const auto same = std::find_if(m_printers.begin(), m_printers.end(),
                                           [&](const BluetoothPrinterInfo &p) { return p.id == printer.id; });
            if (same != m_printers.end())
                *same = printer;
            else
                m_printers.append(printer);
        }
        // Sorting a copy leaves `m_printers` in the order first heard, and the stable sort keeps
        // that order among equal names.
        QList<BluetoothPrinterInfo> sorted = m_printers;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto &a, const auto &b) { return a.name.toLower() < b.name.toLower(); });
        Q_EMIT found(sorted);
    });
    connect(m_scanner.get(), &BleScanner::failed, this, [this](const QString &text) {
        Q_EMIT failed(QStringLiteral("Could not search for Bluetooth printers: ") + text
                      + QStringLiteral(". Is Bluetooth on, and allowed for this app?"));
        finish();
    });
    connect(m_scanner.get(), &BleScanner::scanStopped, this, &BluetoothPrinterScan::finish);
    m_scanner->startScan(m_duration);
}

void BluetoothPrinterScan::finish()
{
    if (m_finished)
        return;
    stopListening();
    m_finished = true;
    Q_EMIT finished();
}

void BluetoothPrinterScan::stopListening()
{
    if (!m_scanner)
        return;
    // Cut before `stopScan`: a `scanStopped` sent from that call would otherwise enter `finish`
    // again while `m_finished` is still false.
    disconnect(m_scanner.get(), nullptr, this, nullptr);
    // Nobody listens any more: a scan still running would only use the radio.
    if (m_scanner->isScanning())
        m_scanner->stopScan();
}

std::unique_ptr<BluetoothPrinterScan> scanBluetoothPrinters(std::shared_ptr<BleScanner> scanner,
                                                            std::chrono::milliseconds duration)
{
    return std::make_unique<BluetoothPrinterScan>(std::move(scanner), duration);
}

} // namespace orvane

#include "moc_bluetooth_printer_scan.cpp"
