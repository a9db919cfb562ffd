#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane {

// A Bluetooth receipt printer: the device's id as the Bluetooth layer gives it, its name, and whether it is
// paired over classic Bluetooth (else Low Energy). Two records are the same printer when id and kind match.
struct BluetoothPrinterInfo
{
    QString id;
    QString name;
    bool classic = false;

    QJsonObject toJson() const;
    // None unless "id", "name" and "classic" are all there with their types.
    static std::optional<BluetoothPrinterInfo> fromJson(const QJsonObject &json);

    friend bool operator==(const BluetoothPrinterInfo &a, const BluetoothPrinterInfo &b)
    {
        return a.id == b.id && a.classic == b.classic;
    }
};

inline size_t qHash(const BluetoothPrinterInfo &info, size_t seed = 0)
{
    return qHashMulti(seed, info.id, info.classic);
}

} // namespace orvane
