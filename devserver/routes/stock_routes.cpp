/*
 * Adjusts a product's stock by hand and lists the stock history of an item. An adjustment passes
 * its checks before anything is written; then a movement with a signed quantity is stored and the
 * same amount is added to the item's stock quantity, so the two writes belong together. The
 * history is put together on reading, from the opening figures kept on the item and its stored
 * movements, less those a salesman may not see, and is then sorted by date.
 */
#include "routes/stock_routes.h"

#include "books/salesman_rule.h"
#include "routes/body_checks.h"
#include "books/books_lock.h"
#include "books/stock_figures.h"
#include "routes/access.h"
#include "routes/body_checks.h"
#include "routes/collections.h"
#include "store/collection_defs.h"
#include "store/store.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace orvane::devserver {

namespace {

const QString kItems = QStringLiteral("items");
const QString kMovements = QStringLiteral("stock-movements");

} // namespace

StockRoutes::StockRoutes(Store &store)
    : m_store(store)
{ }

QJsonObject StockRoutes::itemOf(const Request &request, const Caller &caller)
{
    // Segment 1 is the id in "/items/{id}/...", so the route must have matched at least two
    // segments. The lookup is within the caller's firm, so an id of another firm answers 404 as
    // well.
    const auto item = m_store.record(caller.firmId, kItems, request.segments[1]);
    if (!item)
        throwNotFound();
    // The caller gets a copy; a change to it lasts only once it is written back with updateRecord.
    return *item;
}

Reply StockRoutes::adjust(const Request &request, const Caller &caller)
{
    QJsonObject item = itemOf(request, caller);
    // Asked after the item is read, so an unknown id answers 404 to a salesman too, not 403.
    if (!allows(Access::NotSalesman, caller))
        throwForbidden();
    if (item.value(QStringLiteral("type")).toString() != QLatin1String("product"))
        throwBadRequest(QStringLiteral("Only a product has stock to adjust."));
    const QJsonObject body = request.bodyObject();
    const QString type = body.value(QStringLiteral("type")).toString();
    if (type != QLatin1String("add") && type != QLatin1String("reduce"))
        throwBadRequest(QStringLiteral("type must be add or reduce."));
    const double quantity = requireQuantity(body.value(QStringLiteral("quantity")));
    const QJsonValue price = body.value(QStringLiteral("pricePerUnit"));
    // The price is optional: missing and null pass, and so does 0, while -1 or the text "12" is
    // refused.
    if (!price.isUndefined() && !price.isNull() && (!price.isDouble() || price.toDouble() < 0))
        throwBadRequest(QStringLiteral("Price must not be negative."));
    checkFields({FieldRule {QStringLiteral("quantity"), FieldRule::Kind::Number, 0, 0},
                 FieldRule {QStringLiteral("pricePerUnit"), FieldRule::Kind::Number, 0, 0},
                 FieldRule {QStringLiteral("notes"), FieldRule::Kind::Text, 5000}},
                body);
    // Without a date the movement falls on today by the server's local clock. Either way the
    // result is ISO text, which the sorting in `movements` relies on.
    const QJsonValue dateValue = body.value(QStringLiteral("date"));
    const QString date = dateValue.isUndefined() || dateValue.isNull() || dateValue == QJsonValue(QString())
        ? QDate::currentDate().toString(Qt::ISODate)
        : requireBusinessDay(QStringLiteral("date"), dateValue).toString(Qt::ISODate);
    // The lock is asked about the movement's own date, not today, because a backdated adjustment
    // changes the day it names.
    requireBooksOpen(m_store, caller.firmId, date);

    // The sign is stored with the movement, so one addition serves both types: a stock of 12 with
    // "reduce" 5 adds -5 and leaves 7.
    const double signedQuantity = type == QLatin1String("add") ? quantity : -quantity;
    QJsonObject movement {
        {QStringLiteral("id"), Store::newId()},
        {QStringLiteral("itemId"), item.value(QStringLiteral("id"))},
        {QStringLiteral("type"), type},
        {QStringLiteral("quantity"), signedQuantity},
        {QStringLiteral("date"), date},
        {QStringLiteral("notes"), body.value(QStringLiteral("notes")).toString().trimmed()},
        {QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    // A null price is left out here, so a movement either has a numeric price or no such key.
    if (price.isDouble())
        movement.insert(QStringLiteral("pricePerUnit"), price.toDouble());
    m_store.insertRecord(caller.firmId, kMovements, movement);

    item.insert(QStringLiteral("stockQty"),
                item.value(QStringLiteral("stockQty")).toDouble() + signedQuantity);
    // Has to run between the new quantity and the write, so that the figures it refreshes from the
    // item are stored with it.
    refreshStockFigures(item);
    m_store.updateRecord(caller.firmId, kItems, item);
    return Reply {201, movement};
}

Reply StockRoutes::movements(const Request &request, const Caller &caller)
{
    const QJsonObject item = itemOf(request, caller);
    QList<QJsonObject> rows;
    // This row is made up for the answer and has no id; an item without opening stock still gets
    // it, with quantity 0.
    QJsonObject opening {{QStringLiteral("type"), QStringLiteral("opening")},
                         {QStringLiteral("quantity"), item.value(QStringLiteral("openingQty")).toDouble()},
                         {QStringLiteral("date"), item.value(QStringLiteral("openingDate"))}};
    if (item.value(QStringLiteral("openingPrice")).isDouble())
        opening.insert(QStringLiteral("pricePerUnit"), item.value(QStringLiteral("openingPrice")));
    rows.append(opening);
    // The item's own movements, found by the index of their item.
    RecordQuery ofItem;
    ofItem.parentId = item.value(QStringLiteral("id")).toString();
    // An item record without an id of its own cannot name its movements, so it is refused before
    // the query runs.
    if (ofItem.parentId.isEmpty())
        throwNotFound();
    // A salesman sees the movements of the documents he sees, never the purchase side; kept to his own data,
    // nothing but those (no adjustment or transfer is a document of his).
    const bool salesman = caller.isSalesman();
    const bool ownOnly = keepsToOwnData(m_store, caller);
    // Keeps the verdict for each document, so one with ten movements is read once. A document that
    // no longer exists is remembered as hidden.
    QHash<QString, bool> seen; // by document id
    for (const QJsonObject &movement : m_store.findRecords(caller.firmId, kMovements, ofItem)) {
        if (salesman) {
            const QString documentId = movement.value(QStringLiteral("documentId")).toString();
            // No document means the movement was not made by one, such as an adjustment; a
            // salesman not kept to his own data still sees it.
            if (documentId.isEmpty()) {
                if (ownOnly)
                    continue;
            } else {
                auto known = seen.find(documentId);
                if (known == seen.end()) {
                    const auto document =
                        m_store.record(caller.firmId, QStringLiteral("invoices"), documentId);
                    known =
                        seen.insert(documentId,
                                    document
                                        && salesmanReads(QStringLiteral("invoices"),
                                                         document->value(QStringLiteral("type")).toString())
                                        && visibleTo(m_store, caller, QStringLiteral("invoices"), *document));
                }
                if (!*known)
                    continue;
            }
        }
        rows.append(movement);
    }
    // Newest first; on one day the latest written first, the opening stock last.
    std::reverse(rows.begin(), rows.end());
    // ISO dates order correctly as text: "2024-04-10" is greater than "2024-04-09". The sort must
    // be stable to keep the reversed order within a day; the opening row, appended first, thereby
    // ends up last among the rows of its date. A row without a date compares as empty text and
    // goes after the dated ones.
    std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("date")).toString() > b.value(QStringLiteral("date")).toString();
    });
    QJsonArray answer;
    for (const QJsonObject &row : rows)
        answer.append(row);
    return Reply {200, answer};
}

} // namespace orvane::devserver
