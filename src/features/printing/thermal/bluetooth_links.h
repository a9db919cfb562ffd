#pragma once

#include "features/printing/thermal/ble_write_target.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>

namespace orvane {

// The Bluetooth Low Energy client as the send needs it. Failures throw (std::exception with its text).
class BleClient
{
public:
    virtual ~BleClient() = default;
    virtual QCoro::Task<> connect(QString deviceId, std::chrono::milliseconds timeout) = 0;
    virtual QCoro::Task<QList<BleServiceInfo>> discover() = 0;
    virtual int mtu() const = 0; // 23 when none was negotiated
    virtual QCoro::Task<> write(QString service, QString characteristic, QByteArray piece,
                                bool withoutResponse) = 0;
    virtual QCoro::Task<> disconnect() = 0;
};

// A printer paired over classic Bluetooth, written to as a serial line.
class ClassicPrinterLink
{
public:
    virtual ~ClassicPrinterLink() = default;
    virtual bool bluetoothOn() const = 0;
    virtual QCoro::Task<bool> connect(QString deviceId) = 0;
    virtual QCoro::Task<bool> write(QByteArray piece) = 0; // false: not taken
    virtual QCoro::Task<> disconnect() = 0;
};

} // namespace orvane
