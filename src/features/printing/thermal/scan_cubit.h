#pragma once

#include "core/state/cubit.h"
#include "features/printing/thermal/scan_state.h"

#include <chrono>
#include <memory>

namespace orvane {

class BleScanner;
class BluetoothPrinterScan;

// The Bluetooth printer picker's holder: searches at once when made, again on `scan`, and stops the search
// when closed.
class ScanCubit : public Cubit<ScanState>
{
    Q_OBJECT

public:
    explicit ScanCubit(std::shared_ptr<BleScanner> scanner,
                       std::chrono::milliseconds duration = std::chrono::seconds(8),
                       QObject *parent = nullptr);
    ~ScanCubit() override;

    void scan();

protected:
    void onClose() override;

private:
    std::shared_ptr<BleScanner> m_scanner;
    std::chrono::milliseconds m_duration;
    std::unique_ptr<BluetoothPrinterScan> m_scan;
};

} // namespace orvane
