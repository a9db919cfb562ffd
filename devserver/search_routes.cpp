/*
 * Answers one search text with matches from five kinds of records of the caller's company. Each
 * kind is read from the store, narrowed to what the caller may see, tested by matches and cut down
 * by pick to the few keys a result needs. The groups are filled one after another and sent
 * together. What a caller may see is decided in three ways: by query filters for own data, by
 * restricted document types for salesmen, and by the read right for expenses.
 */
#include "search_routes.h"

#include "collection_defs.h"
#include "collections.h"
#include "store.h"

#include <QJsonArray>

#include <initializer_list>
#include <utility>

namespace orvane::devserver {

namespace {

constexpr int kLimitPerGroup = 20;

// True when at least one key's value contains the text, in either case. A missing or non-string
// value reads as an empty string and so cannot match, as the caller passes two characters or more.
bool matches(const QJsonObject &record, const QString &text, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (record.value(QLatin1String(key)).toString().contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Copies the keys that are present; `renames` maps a stored key to the key the answer uses.
QJsonObject pick(const QJsonObject &record, std::initializer_list<std::pair<const char *, const char *>> keys)
{
    QJsonObject result;
    for (const auto &[from, to] : keys) {
        const QJsonValue value = record.value(QLatin1String(from));
        // A key that is absent stays absent in the answer; one stored as null is copied as null.
        if (!value.isUndefined())
            result.insert(QLatin1String(to), value);
    }
    return result;
}

} // namespace

SearchRoutes::SearchRoutes(Store &store)
    : m_store(store)
{ }

// Returns nullopt for any other path or method, which leaves the request unanswered here. A search
// that finds nothing is still a 200.
std::optional<Reply> SearchRoutes::route(const Request &request, const Caller &caller)
{
    if (request.segments != QStringList {QStringLiteral("search")} || request.method != QLatin1String("GET"))
        return std::nullopt;
    const QString text = request.queryValue(QStringLiteral("q")).trimmed();
    QJsonArray parties, items, invoices, payments, expenses;
    // Counted after trimming, so " a " has length 1 and skips the search. An empty text would
    // otherwise match every string, as each one contains it.
    if (text.size() >= 2) {
        // The limit holds for each group by itself and keeps the first 20 hits in the order the
        // store gives them. The loops still run through the remaining records.
        const auto add = [](QJsonArray &group, const QJsonObject &hit) {
            if (group.size() < kLimitPerGroup)
                group.append(hit);
        };
        // A salesman kept to his own data finds only his parties and the documents he entered.
        RecordQuery ownParties;
        RecordQuery ownDocuments;
        // For other callers both queries stay as they were made, with no owner set.
        if (keepsToOwnData(m_store, caller)) {
            ownParties.assignedTo = caller.userId;
            ownDocuments.createdBy = caller.userId;
        }
        for (const QJsonObject &party :
             m_store.findRecords(caller.firmId, QStringLiteral("parties"), ownParties)) {
            if (matches(party, text, {"name", "phone", "gstin"}))
                add(parties, pick(party, {{"id", "id"}, {"name", "name"}, {"phone", "phone"}}));
        }
        for (const QJsonObject &item : m_store.records(caller.firmId, QStringLiteral("items"))) {
            if (!matches(item, text, {"name", "itemCode", "hsnCode"}))
                continue;
            QJsonObject hit = pick(item, {{"id", "id"}, {"name", "name"}, {"salePrice", "salePrice"}});
            // Only products show a stock figure; other item types leave the key out.
            if (item.value(QStringLiteral("type")).toString() == QLatin1String("product"))
                hit.insert(QStringLiteral("stockQty"), item.value(QStringLiteral("stockQty")));
            add(items, hit);
        }
        const CollectionDef &invoiceDef = collectionDef(QStringLiteral("invoices"));
        for (const QJsonObject &document :
             m_store.findRecords(caller.firmId, invoiceDef.name, ownDocuments)) {
            // Checked apart from the own-data filter: a salesman who is not kept to his own data
            // still does not find the restricted types.
            if (caller.isSalesman()
                && invoiceDef.restrictedTypes.contains(document.value(QStringLiteral("type")).toString()))
                continue;
            // The answer calls the day "date" in every group that has one, so invoiceDate is
            // renamed here and paymentDate below.
            if (matches(document, text, {"number", "partyName"}))
                add(invoices,
                    pick(document,
                         {{"id", "id"},
                          {"type", "type"},
                          {"number", "number"},
                          {"partyName", "partyName"},
                          {"invoiceDate", "date"},
                          {"total", "total"}}));
        }
        const CollectionDef &money = collectionDef(QStringLiteral("payments"));
        for (const QJsonObject &payment : m_store.findRecords(caller.firmId, money.name, ownDocuments)) {
            if (caller.isSalesman()
                && money.restrictedTypes.contains(payment.value(QStringLiteral("type")).toString()))
                continue;
            if (matches(payment, text, {"number", "partyName"}))
                add(payments,
                    pick(payment,
                         {{"id", "id"},
                          {"type", "type"},
                          {"number", "number"},
                          {"partyName", "partyName"},
                          {"paymentDate", "date"},
                          {"amount", "amount"}}));
        }
        // Without the right to read expenses the group stays empty, and the caller gets no error.
        if (allows(collectionDef(QStringLiteral("expenses")).read, caller)) {
            for (const QJsonObject &expense : m_store.records(caller.firmId, QStringLiteral("expenses"))) {
                if (matches(expense, text, {"number", "category", "description"}))
                    add(expenses,
                        pick(expense,
                             {{"id", "id"},
                              {"number", "number"},
                              {"category", "category"},
                              {"date", "date"},
                              {"total", "total"},
                              {"description", "description"}}));
            }
        }
    }
    // All five groups are present in every answer, empty or not, so a reader of it need not test
    // for a missing key.
    return Reply {200,
                  QJsonObject {{QStringLiteral("parties"), parties},
                               {QStringLiteral("items"), items},
                               {QStringLiteral("invoices"), invoices},
                               {QStringLiteral("payments"), payments},
                               {QStringLiteral("expenses"), expenses}}};
}

} // namespace orvane::devserver
