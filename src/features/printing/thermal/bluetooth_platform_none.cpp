/*
 * Supplies empty link functions, so complete() is false and the printer dialog leaves out its
 * Bluetooth section.
 */
#include "features/printing/thermal/bluetooth_platform.h"

namespace orvane {

BluetoothLinks BluetoothLinks::platform()
{
    return {};
}

} // namespace orvane
