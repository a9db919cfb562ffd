#pragma once

#include "http/http_types.h"

#include <optional>

namespace orvane::devserver {

class Collections;
class Store;

// Expenses, expense categories and expense items on top of the generic collections. A saved expense is
// checked (a category that exists, every line with a name and a quantity above 0, payment parts adding up
// to the total) and stored with the figures the expense form shows: each line's tax and amount, the
// subtotal, taxable amount, tax, the amount rounded off ("roundOff") and the total, worked out by the same
// arithmetic the client uses. Categories and expense items are answered with the "total" spent on them.
// Expenses move cash and bank through their payment parts (cash_bank_routes.h reads them). A category
// that expenses still use cannot be deleted.
// Splits the GST of an expense and of each of its lines as a document's: CGST and SGST from a supplier in
// the firm's own state (or no state given), IGST from another state.
void splitExpenseTax(QJsonObject &expense, const QString &firmState);

class ExpenseRoutes
{
public:
    ExpenseRoutes(Store &store, Collections &collections);

    // "POST /expenses": saves a new expense.
    Reply create(const Request &request, const Caller &caller);
    // "PUT /expenses/{id}": saves the expense again.
    Reply replace(const Request &request, const Caller &caller);
    // The collection's answer of the expense categories or the expense items, with what was spent on each.
    std::optional<Reply> withTotals(const Request &request, const Caller &caller);
    // "DELETE /expense-categories/{id}": refuses (422) deleting a category that expenses still use.
    std::optional<Reply> removeCategory(const Request &request, const Caller &caller);

    // The expense a body makes, worked out from its lines; refuses (422) one a save refuses. `firm` stands
    // for the firm's record when it is not stored yet (a restore).
    static QJsonObject checkedExpense(Store &store, const QJsonObject &body, const QString &firmId,
                                      const std::optional<QJsonObject> &firm = std::nullopt);

private:
    Reply saveExpense(const Request &request, const Caller &caller, const std::optional<QString> &id);
    // Refuses (422) deleting a category that expenses still use.
    void refuseUsedCategory(const QString &firmId, const QString &categoryId);
    Reply addTotals(const Caller &caller, const QString &collection, Reply reply);

    Store &m_store;
    Collections &m_collections;
};

} // namespace orvane::devserver
