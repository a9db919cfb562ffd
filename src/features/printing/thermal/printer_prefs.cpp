/*
 * Converts the receipt options to and from JSON and makes changed copies of them. Reading starts
 * from the defaults and takes over only values it recognises, so missing or damaged text still
 * gives usable options.
 */
#include "features/printing/thermal/printer_prefs.h"

#include <QJsonDocument>

namespace orvane {

// An empty optional keeps the current value, while one holding false does overwrite it; that is
// how an option is switched off.
PrinterPrefs PrinterPrefs::copyWith(std::optional<QString> codePage, std::optional<bool> openDrawer,
                                    std::optional<bool> logo, std::optional<bool> qr) const
{
    PrinterPrefs next = *this;
    if (codePage)
        next.codePage = *codePage;
    if (openDrawer)
        next.openDrawer = *openDrawer;
    if (logo)
        next.logo = *logo;
    if (qr)
        next.qr = *qr;
    return next;
}

QJsonObject PrinterPrefs::toJson() const
{
    return QJsonObject {{QStringLiteral("codePage"), codePage},
                        {QStringLiteral("openDrawer"), openDrawer},
                        {QStringLiteral("logo"), logo},
                        {QStringLiteral("qr"), qr}};
}

PrinterPrefs PrinterPrefs::fromJson(const QJsonObject &json)
{
    PrinterPrefs prefs;
    const QString page = json.value(QStringLiteral("codePage")).toString();
    if (page == QLatin1String("ascii") || page == QLatin1String("cp437") || page == QLatin1String("cp858")
        || page == QLatin1String("cp1252"))
        prefs.codePage = page;
    prefs.openDrawer = json.value(QStringLiteral("openDrawer")) == QJsonValue(true);
    prefs.logo = json.value(QStringLiteral("logo")) == QJsonValue(true);
    // A missing key is neither true nor false, so the QR code stays on while the drawer and logo
    // stay off.
    prefs.qr = json.value(QStringLiteral("qr")) != QJsonValue(false);
    return prefs;
}

PrinterPrefs PrinterPrefs::fromText(const std::optional<QString> &text)
{
    if (!text)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    return doc.isObject() ? fromJson(doc.object()) : PrinterPrefs {};
}

} // namespace orvane
