#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane {

// The receipt options remembered on this device.
struct PrinterPrefs
{
    QString codePage = QStringLiteral("ascii"); // "ascii", "cp437", "cp858" or "cp1252"
    bool openDrawer = false;
    bool logo = false;
    bool qr = true;

    PrinterPrefs copyWith(std::optional<QString> codePage, std::optional<bool> openDrawer = std::nullopt,
                          std::optional<bool> logo = std::nullopt,
                          std::optional<bool> qr = std::nullopt) const;

    QJsonObject toJson() const;
    // Lenient: a code page other than the four reads as "ascii"; the drawer and logo are on only for JSON
    // true, the QR code off only for JSON false.
    static PrinterPrefs fromJson(const QJsonObject &json);
    // The stored text; defaults when there is none or it is not a JSON object.
    static PrinterPrefs fromText(const std::optional<QString> &text);

    friend bool operator==(const PrinterPrefs &, const PrinterPrefs &) = default;
};

} // namespace orvane
