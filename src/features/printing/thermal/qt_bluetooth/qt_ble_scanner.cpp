/*
 * Reports nearby Low Energy devices through the BleScanner signals, using one discovery agent that
 * the first scan creates and later scans reuse. Results go out one device at a time as the agent
 * hears them, and a scan ends with scanStopped, or with failed when the agent reports an error.
 */
#include "features/printing/thermal/qt_bluetooth/qt_ble_scanner.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>

namespace orvane {

namespace {

BleAdvert advertOf(const QBluetoothDeviceInfo &info)
{
    // Linux gives an address; other systems an identifier.
    const QString id = info.address().isNull() ? info.deviceUuid().toString(QUuid::WithoutBraces)
                                               : info.address().toString();
    return BleAdvert {id, info.name(), QString()};
}

} // namespace

QtBleScanner::QtBleScanner(QObject *parent)
    : BleScanner(parent)
{ }

QtBleScanner::~QtBleScanner()
{
    // isScanning is false without an agent, so the pointer is used only once it exists.
    if (isScanning())
        m_agent->stop();
}

bool QtBleScanner::hasBluetooth() const
{
    return !QBluetoothLocalDevice::allDevices().isEmpty();
}

bool QtBleScanner::isScanning() const
{
    return m_agent && m_agent->isActive();
}

void QtBleScanner::startScan(std::chrono::milliseconds duration)
{
    // The signals are connected once, together with the agent; connecting them for every scan
    // would report each device several times.
    if (!m_agent) {
        m_agent = new QBluetoothDeviceDiscoveryAgent(this);
        const auto heard = [this](const QBluetoothDeviceInfo &info) {
            if (info.coreConfigurations().testFlag(QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
                Q_EMIT results({advertOf(info)});
        };
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, heard);
        // Updates go out as results too, so the same id can arrive more than once in a scan.
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                [heard](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { heard(info); });
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::finished, this, &BleScanner::scanStopped);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::canceled, this, &BleScanner::scanStopped);
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                [this] { Q_EMIT failed(m_agent->errorString()); });
    }
    m_agent->setLowEnergyDiscoveryTimeout(int(duration.count()));
    m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBleScanner::stopScan()
{
    if (m_agent)
        m_agent->stop();
}

} // namespace orvane
