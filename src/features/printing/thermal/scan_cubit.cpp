/*
 * Runs one Bluetooth search at a time and turns its signals into ScanState values. A new scan
 * drops the one before it but keeps the printers already listed until the new search reports its
 * own.
 */
#include "features/printing/thermal/scan_cubit.h"

#include "features/printing/thermal/ble_scanner.h"
#include "features/printing/thermal/bluetooth_printer_scan.h"

namespace orvane {

ScanCubit::ScanCubit(std::shared_ptr<BleScanner> scanner, std::chrono::milliseconds duration, QObject *parent)
    : Cubit(ScanState {}, parent)
    , m_scanner(std::move(scanner))
    , m_duration(duration)
{
    scan();
}

// Defined here, where BluetoothPrinterScan is complete, as the unique_ptr needs to delete it.
ScanCubit::~ScanCubit() = default;

void ScanCubit::scan()
{
    if (isClosed())
        return;
    m_scan.reset(); // stops listening to a search still running
    emit(ScanState {state().devices, true, std::nullopt});
    m_scan = scanBluetoothPrinters(m_scanner, m_duration);
    BluetoothPrinterScan *scan = m_scan.get();
    connect(scan, &BluetoothPrinterScan::found, this, [this](const QList<BluetoothPrinterInfo> &printers) {
        emit(ScanState {printers, true, std::nullopt});
    });
    connect(scan, &BluetoothPrinterScan::failed, this, [this](const QString &message) {
        emit(ScanState {state().devices, false, message});
    });
    connect(scan, &BluetoothPrinterScan::finished, this, [this] {
        // After a failure the state already holds the message and scanning = false; emitting here
        // would wipe the message.
        if (!state().error)
            emit(ScanState {state().devices, false, std::nullopt});
    });
    // Started only after the connections, so no signal sent during start() is missed.
    scan->start();
}

void ScanCubit::onClose()
{
    m_scan.reset();
}

} // namespace orvane

#include "moc_scan_cubit.cpp"
