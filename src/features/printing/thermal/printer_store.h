#pragma once

#include "features/printing/thermal/bluetooth_printer_info.h"
#include "features/printing/thermal/printer_prefs.h"

#include <QCoroTask>

#include <optional>

namespace orvane {

class SecureStore;

// The receipt printer choices of this device in the secure store, shared by every firm and user: the
// network address, the Bluetooth printer and the options. Holds nothing itself. Reads and writes fail as the
// store fails.
class PrinterStore
{
public:
    explicit PrinterStore(SecureStore &store);

    QCoro::Task<std::optional<QString>> host();
    QCoro::Task<> saveHost(QString host); // stored trimmed
    // None when nothing is stored or the stored text is no complete record.
    QCoro::Task<std::optional<BluetoothPrinterInfo>> bluetooth();
    QCoro::Task<> saveBluetooth(BluetoothPrinterInfo printer);
    // The defaults when nothing is stored or the stored text cannot be read as options.
    QCoro::Task<PrinterPrefs> prefs();
    QCoro::Task<> savePrefs(PrinterPrefs prefs);
    // False when the secure store forgets its contents when the program ends.
    bool lasting() const;

private:
    SecureStore *m_store;
};

} // namespace orvane
