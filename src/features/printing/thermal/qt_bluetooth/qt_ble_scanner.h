#pragma once

#include "features/printing/thermal/ble_scanner.h"

class QBluetoothDeviceDiscoveryAgent;

namespace orvane {

// The Bluetooth Low Energy scan over QtBluetooth's device discovery.
class QtBleScanner : public BleScanner
{
public:
    explicit QtBleScanner(QObject *parent = nullptr);
    ~QtBleScanner() override;

    bool hasBluetooth() const override;
    bool isScanning() const override;
    void startScan(std::chrono::milliseconds duration) override;
    void stopScan() override;

private:
    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr;
};

} // namespace orvane
