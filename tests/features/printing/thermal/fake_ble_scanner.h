#pragma once

#include "features/printing/thermal/ble_scanner.h"

#include <QMetaMethod>
#include <QStringList>

namespace orvane::test {

// A scanner the test drives: it records what it was asked and plays the results, failures and ends it is
// told to.
class FakeBleScanner : public BleScanner
{
public:
    bool bluetooth = true;
    bool scanning = false;
    QStringList calls;

    bool hasBluetooth() const override { return bluetooth; }
    bool isScanning() const override { return scanning; }
    void startScan(std::chrono::milliseconds duration) override
    {
        calls << QStringLiteral("start %1").arg(duration.count());
        scanning = true;
    }
    void stopScan() override
    {
        calls << QStringLiteral("stop");
        scanning = false;
    }

    void hear(const QList<BleAdvert> &batch) { Q_EMIT results(batch); }
    void fail(const QString &text)
    {
        scanning = false;
        Q_EMIT failed(text);
    }
    void end()
    {
        scanning = false;
        Q_EMIT scanStopped();
    }
    bool listened() const { return isSignalConnected(QMetaMethod::fromSignal(&BleScanner::results)); }
};

} // namespace orvane::test
