#include "samples/seed_accounting.h"

#include "store/store.h"

#include <QJsonObject>

namespace orvane::devserver {

void seedDemoAccounting(Store &store, const QString &firmId)
{
    std::optional<QJsonObject> firm = store.firm(firmId);
    if (!firm)
        return;
    QJsonObject settings = firm->value(QStringLiteral("settings")).toObject();
    settings.insert(QStringLiteral("accountingEnabled"), true);
    firm->insert(QStringLiteral("settings"), settings);
    store.saveFirm(*firm);
}

} // namespace orvane::devserver
