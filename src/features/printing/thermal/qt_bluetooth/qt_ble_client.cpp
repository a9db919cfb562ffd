/*
 * Talks to a Bluetooth Low Energy printer by turning QtBluetooth's signals into steps that can be
 * awaited. The order is connect, discover, write as often as needed, then disconnect; write finds
 * its service in the table that discover fills. Each waiting step connects a local latch to the
 * signals before it starts the operation, so an early answer is not missed, and those connections
 * end with the latch. The controller and the services belong to this object and are deleted by
 * release.
 */
#include "features/printing/thermal/qt_bluetooth/qt_ble_client.h"

#include "features/printing/thermal/qt_bluetooth/signal_latch.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QLowEnergyController>
#include <QLowEnergyService>

#include <stdexcept>

using namespace std::chrono_literals;

namespace orvane {

namespace {

// Applies to each step on its own: a device with four services may take up to 15 seconds for the
// list and 15 for each service, 75 in all.
constexpr auto stepTimeout = 15s;

QString uuidText(const QBluetoothUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}

// The text is carried as UTF-8 in what().
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

QBluetoothDeviceInfo deviceFor(const QString &id)
{
    // Linux names devices by address; other systems by an identifier.
    const QBluetoothAddress address(id);
    // Identifier text does not parse as an address and gives a null one, which selects the UUID
    // form.
    QBluetoothDeviceInfo info = address.isNull() ? QBluetoothDeviceInfo(QBluetoothUuid(id), QString(), 0)
                                                 : QBluetoothDeviceInfo(address, QString(), 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return info;
}

} // namespace

QtBleClient::QtBleClient() = default;

QtBleClient::~QtBleClient()
{
    release();
}

QCoro::Task<> QtBleClient::connect(QString deviceId, std::chrono::milliseconds timeout)
{
    // Drops a controller and services left by an earlier attempt, so connect can be called again
    // on the same object.
    release();
    m_controller = QLowEnergyController::createCentral(deviceFor(deviceId), this);
    SignalLatch latch;
    QObject::connect(m_controller, &QLowEnergyController::connected, &latch, [&latch] { latch.open(); });
    QObject::connect(m_controller, &QLowEnergyController::errorOccurred, &latch,
                     [&latch, this] { latch.open(m_controller->errorString()); });
    m_controller->connectToDevice();
    // On a time-out or an error the controller stays until disconnect, the next connect or the
    // destructor releases it.
    if (!co_await latch.wait(timeout))
        fail(QStringLiteral("the printer did not answer in time"));
    if (!latch.error().isEmpty())
        fail(latch.error());
}

QCoro::Task<QList<BleServiceInfo>> QtBleClient::discover()
{
    if (!m_controller)
        fail(QStringLiteral("not connected"));
    SignalLatch found;
    QObject::connect(m_controller, &QLowEnergyController::discoveryFinished, &found,
                     [&found] { found.open(); });
    QObject::connect(m_controller, &QLowEnergyController::errorOccurred, &found,
                     [&found, this] { found.open(m_controller->errorString()); });
    m_controller->discoverServices();
    if (!co_await found.wait(stepTimeout))
        fail(QStringLiteral("the printer did not list its services in time"));
    if (!found.error().isEmpty())
        fail(found.error());

    QList<BleServiceInfo> services;
    for (const QBluetoothUuid &uuid : m_controller->services()) {
        QLowEnergyService *service = m_controller->createServiceObject(uuid, this);
        if (!service)
            continue;
        SignalLatch detailed;
        QObject::connect(service, &QLowEnergyService::stateChanged, &detailed,
                         [&detailed](QLowEnergyService::ServiceState state) {
                             // The state also changes when the reading of details starts, so only
                             // the final state opens the latch.
                             if (state == QLowEnergyService::RemoteServiceDiscovered)
                                 detailed.open();
                         });
        QObject::connect(service, &QLowEnergyService::errorOccurred, &detailed,
                         [&detailed] { detailed.open(QStringLiteral("service details unreadable")); });
        service->discoverDetails();
        // A service whose details cannot be read is left out; the printer's data service is what counts.
        if (!co_await detailed.wait(stepTimeout) || !detailed.error().isEmpty()) {
            // Not yet in m_services, so release would not find it; it is deleted here instead.
            delete service;
            continue;
        }
        BleServiceInfo info {uuidText(uuid), {}};
        for (const QLowEnergyCharacteristic &c : service->characteristics()) {
            info.characteristics.append({uuidText(c.uuid()),
                                         c.properties().testFlag(QLowEnergyCharacteristic::Write),
                                         c.properties().testFlag(QLowEnergyCharacteristic::WriteNoResponse)});
        }
        // The key is the same text the caller gets in the service's uuid, so write must be given
        // that text unchanged.
        m_services.insert(info.uuid, service);
        services.append(info);
    }
    co_return services;
}

int QtBleClient::mtu() const
{
    const int negotiated = m_controller ? m_controller->mtu() : -1;
    // The controller gives -1 while the size is unknown; 23 is the default ATT MTU of Low Energy,
    // in force until a larger one is agreed.
    return negotiated > 0 ? negotiated : 23;
}

QCoro::Task<> QtBleClient::write(QString service, QString characteristic, QByteArray piece,
                                 bool withoutResponse)
{
    QLowEnergyService *target = m_services.value(service);
    if (!target)
        fail(QStringLiteral("the printer's data service went away"));
    const QLowEnergyCharacteristic c = target->characteristic(QBluetoothUuid(characteristic));
    if (!c.isValid())
        fail(QStringLiteral("the printer's data characteristic went away"));
    if (withoutResponse) {
        target->writeCharacteristic(c, piece, QLowEnergyService::WriteWithoutResponse);
        // No confirmation comes for this kind of write, so only an error already set when the call
        // returns can be reported.
        if (target->error() != QLowEnergyService::NoError)
            fail(QStringLiteral("the printer refused the data"));
        co_return;
    }
    // With a response the printer confirms the piece, and the task ends only after that; a caller
    // that awaits each write keeps the pieces in order.
    SignalLatch written;
    QObject::connect(target, &QLowEnergyService::characteristicWritten, &written,
                     [&written] { written.open(); });
    QObject::connect(target, &QLowEnergyService::errorOccurred, &written,
                     [&written] { written.open(QStringLiteral("the printer refused the data")); });
    target->writeCharacteristic(c, piece, QLowEnergyService::WriteWithResponse);
    if (!co_await written.wait(stepTimeout))
        fail(QStringLiteral("the printer did not confirm the data in time"));
    if (!written.error().isEmpty())
        fail(written.error());
}

QCoro::Task<> QtBleClient::disconnect()
{
    if (m_controller && m_controller->state() != QLowEnergyController::UnconnectedState) {
        SignalLatch gone;
        QObject::connect(m_controller, &QLowEnergyController::disconnected, &gone, [&gone] { gone.open(); });
        m_controller->disconnectFromDevice();
        // The result is ignored: after 5 seconds without an answer the objects are released all
        // the same.
        co_await gone.wait(5s);
    }
    release();
}

void QtBleClient::release()
{
    // Services go before the controller they were created from. With nothing connected there is
    // nothing to delete, so repeated calls are allowed.
    qDeleteAll(m_services);
    m_services.clear();
    delete m_controller;
    m_controller = nullptr;
}

} // namespace orvane
