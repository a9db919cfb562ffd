#pragma once

#include "http/http_types.h"

#include <QJsonObject>

#include <optional>

namespace orvane::devserver {

class Store;

// Stock per store. Stock without a store lies in the main store, which has no id: an item's main-store
// quantity is its stock quantity less what the other stores hold ("godown-stock" rows per item and store).
// Serves the store list with the main store first and each store's item count and stock value, a store's
// stock, an item's stock per store and transfers between stores (a named batch moves with its stock);
// refuses to delete a store that holds stock. Documents move a named store's rows through stock_figures.h. Also keeps the items right when a category goes or is renamed.
class GodownRoutes
{
public:
    explicit GodownRoutes(Store &store);

    std::optional<Reply> route(const Request &request, const Caller &caller);

private:
    Reply list(const Caller &caller);
    Reply storeStock(const Caller &caller, const QString &godownId);
    Reply itemStores(const Caller &caller, const QString &itemId);
    Reply transfer(const Request &request, const Caller &caller);
    std::optional<Reply> removeStore(const Caller &caller, const QString &godownId);
    std::optional<Reply> categoryChanged(const Request &request, const Caller &caller, const QString &id);

    // What each store (by id; "" for the main store) holds of `item`.
    QHash<QString, double> holdings(const QString &firmId, const QJsonObject &item);
    void setHolding(const QString &firmId, const QString &itemId, const QString &godownId, double quantity);

    Store &m_store;
};

} // namespace orvane::devserver
