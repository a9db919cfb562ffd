#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>

namespace orvane {

// One device heard during a Bluetooth Low Energy scan.
struct BleAdvert
{
    QString deviceId;
    QString advertisedName; // may be empty
    QString knownName; // the name the system knows for the device; may be empty
};

// The Bluetooth Low Energy client's scan, as the printer search needs it. Results arrive in batches while it
// scans; `scanStopped` comes once the scan is over, whether it ran out, was stopped or failed.
class BleScanner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool hasBluetooth() const = 0;
    virtual bool isScanning() const = 0;
    virtual void startScan(std::chrono::milliseconds duration) = 0;
    virtual void stopScan() = 0;

Q_SIGNALS:
    void results(const QList<orvane::BleAdvert> &batch);
    void failed(const QString &text);
    void scanStopped();
};

} // namespace orvane
