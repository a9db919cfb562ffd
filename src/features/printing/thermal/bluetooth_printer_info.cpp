/*
 * Converts a Bluetooth printer to and from the JSON object with the keys "id", "name" and
 * "classic"; both directions must keep the same keys.
 */
#include "features/printing/thermal/bluetooth_printer_info.h"

namespace orvane {

QJsonObject BluetoothPrinterInfo::toJson() const
{
    return QJsonObject {
        {QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("classic"), classic}};
}

// Strict about types: a missing key or, say, "classic" given as 1 instead of true yields none
// rather than a half-filled printer. Empty strings are accepted.
std::optional<BluetoothPrinterInfo> BluetoothPrinterInfo::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue name = json.value(QStringLiteral("name"));
    const QJsonValue classic = json.value(QStringLiteral("classic"));
    if (!id.isString() || !name.isString() || !classic.isBool())
        return std::nullopt;
    return BluetoothPrinterInfo {id.toString(), name.toString(), classic.toBool()};
}

} // namespace orvane
