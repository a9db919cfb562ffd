/*
 * Switches accounting on for one company by reading its record, changing the settings inside it
 * and saving it whole.
 */
#include "samples/seed_accounting.h"

#include "store/firms.h"
#include "store/store.h"

#include <QJsonObject>

namespace orvane::devserver {

void seedDemoAccounting(Store &store, const QString &firmId)
{
    std::optional<QJsonObject> firm = Firms(store).firm(firmId);
    if (!firm)
        return;
    // This is a copy, so it must go back into the record before the save.
    QJsonObject settings = firm->value(QStringLiteral("settings")).toObject();
    settings.insert(QStringLiteral("accountingEnabled"), true);
    firm->insert(QStringLiteral("settings"), settings);
    Firms(store).saveFirm(*firm);
}

} // namespace orvane::devserver
