/*
 * Decides where and in what piece size print data goes over Bluetooth Low Energy, purely from the
 * link's MTU and the discovered services.
 */
#include "features/printing/thermal/ble_write_target.h"

#include <QRegularExpression>

#include <algorithm>

namespace orvane {

// An MTU of 23 gives 20, 100 gives 97, and 185 gives 180 because 182 is over the cap. Even an MTU
// of 0 gives 20, so the size is always positive.
int bleChunkSize(int mtu)
{
    return std::clamp(mtu - 3, 20, 180);
}

namespace {

bool knownPrinterService(const QString &uuid)
{
    static const QStringList known {QStringLiteral("18f0"),
                                    QStringLiteral("e7810a71-73ae-499d-8c15-faa9aef0c3f2"),
                                    QStringLiteral("49535343-fe7d-4ae5-8fa9-9fafd205e455"),
                                    QStringLiteral("ff00"),
                                    QStringLiteral("fff0"),
                                    QStringLiteral("ffe0")};
    static const QRegularExpression base(QStringLiteral("^0000([0-9a-f]{4})-0000-1000-8000-00805f9b34fb$"));
    const QString lower = uuid.toLower();
    // Long forms of 16-bit UUIDs are cut to their four digits before the lookup:
    // "0000FF00-0000-1000-8000-00805F9B34FB" becomes "ff00" and matches.
    const QRegularExpressionMatch match = base.match(lower);
    return known.contains(match.hasMatch() ? match.captured(1) : lower);
}

} // namespace

std::optional<std::pair<QString, QString>> pickWriteCharacteristic(const QList<BleServiceInfo> &services)
{
    std::optional<std::pair<QString, QString>> best;
    int bestScore = 0;
    for (const BleServiceInfo &service : services) {
        const int base = knownPrinterService(service.uuid) ? 20 : 10;
        for (const BleCharacteristicInfo &c : service.characteristics) {
            if (!c.write && !c.writeWithoutResponse)
                continue;
            const int score = base + (c.writeWithoutResponse ? 1 : 0);
            // The strict comparison keeps the first of equal scores. A known service with plain
            // writes (20) beats an unknown one without response (11).
            if (score > bestScore) {
                bestScore = score;
                best = std::pair(service.uuid, c.uuid);
            }
        }
    }
    return best;
}

} // namespace orvane
