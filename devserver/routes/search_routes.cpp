/*
 * Answers the quick search by running one store search per collection and cutting each hit down to
 * the few keys a result list shows. The caller narrows the outcome in two ways: a query scope when
 * he is kept to his own data, and a test on each record for the document types closed to a
 * salesman. Expenses are searched only for a caller who may read that collection. The answer has
 * the same five groups whatever happens, empty where nothing was searched or found.
 */
#include "routes/search_routes.h"

#include "books/salesman_rule.h"
#include "routes/access.h"
#include "store/collection_defs.h"
#include "routes/collections.h"
#include "store/collection_defs.h"
#include "store/store.h"

#include <QJsonArray>

#include <functional>
#include <initializer_list>
#include <utility>

namespace orvane::devserver {

namespace {

// Given to each collection's search separately, so a text that hits many parties does not use up
// the room for invoices.
constexpr int kLimitPerGroup = 20;

// Stops at the first key whose string holds the text, in either case: "pen" matches "Open Shelf".
// A missing key or a number reads as empty text and cannot match, so a figure stored as a number
// is not searchable.
bool matches(const QJsonObject &record, const QString &text, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (record.value(key).toString().contains(text, Qt::CaseInsensitive))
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
        // A stored null is not undefined, so it is copied as null; a missing key stays out of the
        // answer.
        if (!value.isUndefined())
            result.insert(QLatin1String(to), value);
    }
    return result;
}

} // namespace

SearchRoutes::SearchRoutes(Store &store)
    : m_store(store)
{ }

Reply SearchRoutes::search(const Request &request, const Caller &caller)
{
    const QString text = request.queryValue(QStringLiteral("q")).trimmed();
    QJsonArray parties, items, invoices, payments, expenses;
    // Counted after trimming: " a " is one character, so the store is not asked and the answer is
    // still a 200 with five empty groups.
    if (text.size() >= 2) {
        // A salesman kept to his own data finds only his parties and the documents he sees.
        RecordQuery ownParties;
        RecordQuery ownDocuments;
        // Parties are narrowed by whom they are assigned to and documents by who sees them, hence
        // two scopes; for other callers both stay as constructed.
        if (keepsToOwnData(m_store, caller)) {
            ownParties.assignedTo = caller.userId;
            ownDocuments.seenBy = caller.userId;
        }
        // The first hits of a collection, in the order written, that `accept` keeps besides matching.
        const auto find = [&](const QString &collection, const RecordQuery &scope,
                              const std::function<bool(const QJsonObject &)> &accept = {}) {
            const QStringList &keys = searchedKeys(collection);
            return m_store.searchRecords(
                caller.firmId, collection, text, scope,
                [&](const QJsonObject &record) {
                    // An empty `accept` means no further test and must be checked before the call,
                    // since calling an empty std::function throws.
                    return matches(record, text, keys) && (!accept || accept(record));
                },
                kLimitPerGroup);
        };
        for (const QJsonObject &party : find(QStringLiteral("parties"), ownParties))
            parties.append(pick(party, {{"id", "id"}, {"name", "name"}, {"phone", "phone"}}));
        for (const QJsonObject &item : find(QStringLiteral("items"), {})) {
            QJsonObject hit = pick(item, {{"id", "id"}, {"name", "name"}, {"salePrice", "salePrice"}});
            // Services get no stock figure. A product without a stored one gets none either, as
            // inserting an undefined value leaves the key out.
            if (item.value(QStringLiteral("type")).toString() == QLatin1String("product"))
                hit.insert(QStringLiteral("stockQty"), item.value(QStringLiteral("stockQty")));
            items.append(hit);
        }
        // A salesman does not find the kinds his role may not open.
        const auto openable = [&](const CollectionDef &def) {
            // The test holds `def` by reference, so the definition must live until the search is
            // done, as the two locals below do.
            return [&caller, &def](const QJsonObject &record) {
                return !caller.isSalesman()
                    || !def.restrictedTypes.contains(record.value(QStringLiteral("type")).toString());
            };
        };
        const CollectionDef &invoiceDef = collectionDef(QStringLiteral("invoices"));
        for (const QJsonObject &document : find(invoiceDef.name, ownDocuments, openable(invoiceDef)))
            invoices.append(pick(document,
                                 {{"id", "id"},
                                  {"type", "type"},
                                  {"number", "number"},
                                  {"partyName", "partyName"},
                                  {"invoiceDate", "date"},
                                  {"total", "total"}}));
        const CollectionDef &money = collectionDef(QStringLiteral("payments"));
        for (const QJsonObject &payment : find(money.name, ownDocuments, openable(money)))
            payments.append(pick(payment,
                                 {{"id", "id"},
                                  {"type", "type"},
                                  {"number", "number"},
                                  {"partyName", "partyName"},
                                  {"paymentDate", "date"},
                                  {"amount", "amount"}}));
        // The collection's read rule decides for the whole group; there is no test on single
        // expenses.
        if (allows(collectionDef(QStringLiteral("expenses")).read, caller)) {
            for (const QJsonObject &expense : find(QStringLiteral("expenses"), {}))
                expenses.append(pick(expense,
                                     {{"id", "id"},
                                      {"number", "number"},
                                      {"category", "category"},
                                      {"date", "date"},
                                      {"total", "total"},
                                      {"description", "description"}}));
        }
    }
    return Reply {200,
                  QJsonObject {{QStringLiteral("parties"), parties},
                               {QStringLiteral("items"), items},
                               {QStringLiteral("invoices"), invoices},
                               {QStringLiteral("payments"), payments},
                               {QStringLiteral("expenses"), expenses}}};
}

} // namespace orvane::devserver
