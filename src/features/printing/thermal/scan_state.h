#pragma once

#include "features/printing/thermal/bluetooth_printer_info.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// What the Bluetooth printer picker shows: the printers found, whether a search runs, and why it failed.
struct ScanState
{
    QList<BluetoothPrinterInfo> devices;
    bool scanning = true;
    std::optional<QString> error;

    bool operator==(const ScanState &other) const
    {
        // Printers compare by id and kind; a renamed printer must show too.
        if (scanning != other.scanning || error != other.error || devices.size() != other.devices.size())
            return false;
        for (qsizetype i = 0; i < devices.size(); ++i) {
            if (!(devices[i] == other.devices[i]) || devices[i].name != other.devices[i].name)
                return false;
        }
        return true;
    }
};

} // namespace orvane
