/*
 * Connects the Bluetooth links to the QtBluetooth classes; each factory makes a new shared object
 * on every call, so no connection or scan state carries over.
 */
#include "features/printing/thermal/bluetooth_platform.h"
#include "features/printing/thermal/qt_bluetooth/qt_ble_client.h"
#include "features/printing/thermal/qt_bluetooth/qt_ble_scanner.h"
#include "features/printing/thermal/qt_bluetooth/qt_classic_printer_link.h"

namespace orvane {

BluetoothLinks BluetoothLinks::platform()
{
    return {
        [] { return std::make_shared<QtBleClient>(); },
        [] { return std::make_shared<QtClassicPrinterLink>(); },
        [] { return std::make_shared<QtBleScanner>(); },
    };
}

} // namespace orvane
