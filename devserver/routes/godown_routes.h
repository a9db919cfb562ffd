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

    // "GET /godowns": the main store, then each store, with the items it holds and their value.
    Reply list(const Request &request, const Caller &caller);
    // "GET /godowns/{id}/stock" ("main" for the main store): what the store holds of each product.
    Reply storeStock(const Request &request, const Caller &caller);
    // "GET /items/{id}/godowns": what each store holds of the item.
    Reply itemStores(const Request &request, const Caller &caller);
    // "POST /godowns/transfer": moves stock from one store to another.
    Reply transfer(const Request &request, const Caller &caller);

    // What goes before the collection deletes or changes the record; none of them answers, so the
    // collection answers after them.
    // "DELETE /godowns/{id}": refuses deleting a store that holds stock.
    std::optional<Reply> removeStore(const Request &request, const Caller &caller);
    // "DELETE /items/{id}": the item's store rows and its own stock entries go with it.
    std::optional<Reply> removeItemStock(const Request &request, const Caller &caller);
    // "PATCH" or "DELETE /categories/{id}": the items of the category follow it.
    std::optional<Reply> categoryChanged(const Request &request, const Caller &caller);

private:
    // What each store (by id; "" for the main store) holds of `item`.
    QHash<QString, double> holdings(const QString &firmId, const QJsonObject &item);
    void setHolding(const QString &firmId, const QString &itemId, const QString &godownId, double quantity);

    Store &m_store;
};

} // namespace orvane::devserver
