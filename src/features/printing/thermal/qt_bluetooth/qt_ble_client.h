#pragma once

#include "features/printing/thermal/bluetooth_links.h"

#include <QHash>
#include <QObject>

#include <memory>

class QLowEnergyController;
class QLowEnergyService;

namespace orvane {

// The Bluetooth Low Energy client over QtBluetooth: one connection to one printer for one send.
class QtBleClient : public QObject, public BleClient
{
public:
    QtBleClient();
    ~QtBleClient() override;

    QCoro::Task<> connect(QString deviceId, std::chrono::milliseconds timeout) override;
    QCoro::Task<QList<BleServiceInfo>> discover() override;
    int mtu() const override;
    QCoro::Task<> write(QString service, QString characteristic, QByteArray piece,
                        bool withoutResponse) override;
    QCoro::Task<> disconnect() override;

private:
    void release();

    QLowEnergyController *m_controller = nullptr;
    QHash<QString, QLowEnergyService *> m_services;
};

} // namespace orvane
