/*
 * Serves two read-only lists about one item, its batches and its unsold serial numbers. Both
 * endpoints call lots with a flag that picks the table and the shape of the answer: batches come
 * back as objects, serials as bare values.
 */
#include "routes/item_lot_routes.h"

#include "store/store.h"

#include <QJsonArray>

namespace orvane::devserver {

ItemLotRoutes::ItemLotRoutes(Store &store)
    : m_store(store)
{ }

Reply ItemLotRoutes::batches(const Request &request, const Caller &caller)
{
    return lots(request, caller, true);
}

Reply ItemLotRoutes::serials(const Request &request, const Caller &caller)
{
    return lots(request, caller, false);
}

Reply ItemLotRoutes::lots(const Request &request, const Caller &caller, bool batches)
{
    const QStringList &seg = request.segments;
    // The item is looked up under the caller's own firm, so another firm's item id ends in not
    // found rather than an empty list.
    if (!m_store.record(caller.firmId, QStringLiteral("items"), seg[1]))
        throwNotFound();
    const QString godown = request.queryValue(QStringLiteral("godownId"));
    QJsonArray answer;
    const QString table = batches ? QStringLiteral("item-batches") : QStringLiteral("item-serials");
    for (const QJsonObject &row : m_store.records(caller.firmId, table)) {
        if (row.value(QStringLiteral("itemId")).toString() != seg[1])
            continue;
        if (batches) {
            // A batch row with no godown counts as "main", so a query for "main" finds it too; an
            // empty query value skips the filter.
            const QString rowGodown = row.value(QStringLiteral("godownId")).toString(QStringLiteral("main"));
            if (!godown.isEmpty() && rowGodown != godown)
                continue;
            QJsonObject batch = row;
            batch.remove(QStringLiteral("id"));
            batch.remove(QStringLiteral("createdAt"));
            answer.append(batch);
        } else if (!row.value(QStringLiteral("sold")).toBool()) {
            // Only the serial numbers in stock: a sold one is not offered again.
            answer.append(row.value(QStringLiteral("serialNo")));
        }
    }
    return Reply {200, answer};
}

} // namespace orvane::devserver
