#pragma once

#include "core/state/cubit.h"
#include "features/utilities/bulk_update_state.h"

#include <QJsonObject>

#include <QCoroTask>

#include <functional>

namespace orvane {

class ApiClient;
class ChangeBus;
class ItemsRepository;

// Prices, tax rates and minimum stock of many items, edited in one grid and saved in one request.
class BulkUpdateCubit : public Cubit<BulkUpdateState>
{
    Q_OBJECT

public:
    BulkUpdateCubit(ItemsRepository &items, ApiClient &api, ChangeBus &bus);

    QCoro::Task<> load();
    void searchChanged(const QString &text);
    void edit(const Item &item, const std::function<ItemEdit(ItemEdit)> &change);
    void discard();
    // Checks every changed item, then sends them all; ignored without changes or while a save runs.
    QCoro::Task<> save();

    // The request body for `changed`: numbers read from the typed texts, the empty minimum as null.
    static QJsonObject body(const BulkUpdateState &state, const QList<Item> &changed);

private:
    ItemsRepository *m_items;
    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
