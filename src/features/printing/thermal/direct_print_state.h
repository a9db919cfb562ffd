/*
 * Bundles the saved printer choices with the progress and outcome of the latest print, as one
 * value that can be compared whole.
 */
#pragma once

#include "core/change_bus.h"
#include "features/printing/thermal/bluetooth_printer_info.h"
#include "features/printing/thermal/printer_prefs.h"

#include <optional>

namespace orvane {

struct DirectPrintState
{
    QString address;
    std::optional<BluetoothPrinterInfo> bluetooth;
    PrinterPrefs prefs;
    SubmitStatus status = SubmitStatus::idle;
    std::optional<QString> message;
    int attempts = 0; // grows with every finished print, so one message twice still shows twice

    friend bool operator==(const DirectPrintState &a, const DirectPrintState &b)
    {
        // The printer's own `==` ignores the name, so it is compared here as well and a renamed
        // device counts as a change. Two absent printers are equal.
        const auto sameBluetooth = a.bluetooth.has_value() == b.bluetooth.has_value()
            && (!a.bluetooth || (*a.bluetooth == *b.bluetooth && a.bluetooth->name == b.bluetooth->name));
        return a.address == b.address && sameBluetooth && a.prefs == b.prefs && a.status == b.status
            && a.message == b.message && a.attempts == b.attempts;
    }
};

} // namespace orvane
