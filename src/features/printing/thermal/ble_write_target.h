#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvane {

struct BleCharacteristicInfo
{
    QString uuid;
    bool write = false; // with response
    bool writeWithoutResponse = false;
};

struct BleServiceInfo
{
    QString uuid;
    QList<BleCharacteristicInfo> characteristics; // in discovery order
};

// Whether Bluetooth printing is offered in this build: never on Windows.
#if defined(Q_OS_WIN) || defined(_WIN32)
inline constexpr bool bluetoothSupported = false;
#else
inline constexpr bool bluetoothSupported = true;
#endif

// The piece size for a Low Energy link of this MTU: MTU - 3, kept within 20..180.
int bleChunkSize(int mtu);

// The characteristic to send print data to, as (service UUID, characteristic UUID) as discovered: a writable
// one in a known printer service scores 20, elsewhere 10, plus 1 when it takes writes without response; the
// first of the highest wins. None when nothing accepts writes.
std::optional<std::pair<QString, QString>> pickWriteCharacteristic(const QList<BleServiceInfo> &services);

} // namespace orvane
