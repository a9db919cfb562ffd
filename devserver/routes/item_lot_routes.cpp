#include "routes/item_lot_routes.h"

#include "store/store.h"

#include <QJsonArray>

namespace orvane::devserver {

ItemLotRoutes::ItemLotRoutes(Store &store)
    : m_store(store)
{ }

std::optional<Reply> ItemLotRoutes::route(const Request &request, const Caller &caller)
{
    const QStringList &seg = request.segments;
    if (seg.size() != 3 || seg[0] != QLatin1String("items") || request.method != QLatin1String("GET"))
        return std::nullopt;
    const bool batches = seg[2] == QLatin1String("batches");
    if (!batches && seg[2] != QLatin1String("serials"))
        return std::nullopt;
    if (!m_store.record(caller.firmId, QStringLiteral("items"), seg[1]))
        throwNotFound();
    const QString godown = request.queryValue(QStringLiteral("godownId"));
    QJsonArray answer;
    const QString table = batches ? QStringLiteral("item-batches") : QStringLiteral("item-serials");
    for (const QJsonObject &row : m_store.records(caller.firmId, table)) {
        if (row.value(QStringLiteral("itemId")).toString() != seg[1])
            continue;
        if (batches) {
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
