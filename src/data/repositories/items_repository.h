#pragma once

#include "data/models/item.h"
#include "data/models/stock.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;
class ChangeBus;

// Items, the catalog lists (categories, units), stock adjustments and history, serial numbers, batches,
// godowns and godown stock. Item, stock and godown writes announce items; category writes catalog and
// items; unit writes catalog.
class ItemsRepository
{
public:
    ItemsRepository(ApiClient &api, ChangeBus &bus);

    // `type` is "all" or "product".
    QCoro::Task<QList<Item>> list(QString type);
    // The same list's answer as its JSON text, not decoded yet, for a caller that reads its records in parts
    // (the till).
    QCoro::Task<QByteArray> listText(QString type);
    QCoro::Task<Item> save(std::optional<QString> id, QJsonObject body);
    QCoro::Task<> del(QString id);
    QCoro::Task<> adjust(QString itemId, QJsonObject body);
    // A write whose answer never came (a time-out, a dropped line) may still have been stored: announces
    // items so that what shows them reads them again.
    void announceUnsureWrite();
    QCoro::Task<QList<StockMovement>> movements(QString itemId);
    QCoro::Task<QStringList> serials(QString itemId);
    QCoro::Task<QList<ItemBatch>> batches(QString itemId, std::optional<QString> godownId = std::nullopt);
    // The item's quantity in each godown.
    QCoro::Task<QList<GodownStock>> stockByGodown(QString itemId);

    QCoro::Task<QList<Category>> categories();
    QCoro::Task<Category> saveCategory(std::optional<QString> id, QString name);
    QCoro::Task<> deleteCategory(QString id);

    QCoro::Task<QList<Unit>> units();
    QCoro::Task<Unit> createUnit(QString name, QString shortName);
    QCoro::Task<> deleteUnit(QString id);

    QCoro::Task<QList<Godown>> godowns();
    // Answers the firm's whole list of godowns after the change.
    QCoro::Task<QList<Godown>> saveGodown(std::optional<QString> id, std::optional<QString> address,
                                          QString name);
    QCoro::Task<> deleteGodown(QString id);
    // The stock held in one godown; none means the main godown.
    QCoro::Task<QList<GodownStock>> godownStock(std::optional<QString> godownId);
    QCoro::Task<> transferStock(QJsonObject body);

private:
    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
