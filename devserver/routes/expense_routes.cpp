/*
 * Answers the requests on expenses, expense categories and expense items by wrapping the generic
 * collection routes. An expense write is checked first and its figures are worked out anew from
 * its lines; only then does the request, with the checked body, go on to Collections::route.
 * Requests on categories and items take the other direction: Collections answers first, and a
 * successful answer then gets a total summed from the firm's stored expenses. Those totals are
 * worked out for each answer, so they follow the expenses without a write of their own.
 */
#include "routes/expense_routes.h"

#include "data/doc_math/expense_math.h"
#include "data/models/money.h"
#include "http/http_types.h"
#include "routes/access.h"
#include "routes/body_checks.h"
#include "routes/cash_bank_routes.h"
#include "routes/collections.h"
#include "store/collection_defs.h"
#include "store/firms.h"
#include "store/store.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace orvane::devserver {

namespace {

const QString kExpenses = QStringLiteral("expenses");
const QString kCategories = QStringLiteral("expense-categories");
const QString kExpenseItems = QStringLiteral("expense-items");

// A number of the body: absent or null gives `fallback`; anything else must be a finite number in range.
double figure(const QJsonObject &o, const char *key, const QString &message, double fallback = 0)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    // A number sent as text, such as "12", is refused and not converted. The limit is on the
    // magnitude, so negative numbers pass and the callers test the sign themselves.
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || std::abs(v.toDouble()) > kMaxFigure)
        throwInvalid(message);
    return v.toDouble();
}

// The key that joins an expense line to an expense item: lines hold no item id here, only a name,
// so " Tea " and "tea" both count as "tea".
QString nameKey(const QString &name)
{
    return name.trimmed().toLower();
}

} // namespace

// Breaks the tax already on each line into its parts and sums them for the whole expense. Every
// line must carry its `tax` before this runs; a line without one counts as zero. Parts already
// present are overwritten, so running it again does not add them twice.
void splitExpenseTax(QJsonObject &expense, const QString &firmState)
{
    const GstSplit split = gstSplitOf(expense.value(s("supplierState")).toString(), firmState);
    double cgst = 0, sgst = 0, igst = 0;
    QJsonArray lines;
    for (const QJsonValue &value : expense.value(s("lines")).toArray()) {
        QJsonObject line = value.toObject();
        const double tax = line.value(s("tax")).toDouble();
        const auto [lineCgst, lineSgst, lineIgst] = expenseTaxSplit(tax, split);
        line.insert(s("cgst"), lineCgst);
        line.insert(s("sgst"), lineSgst);
        line.insert(s("igst"), lineIgst);
        cgst += lineCgst;
        sgst += lineSgst;
        igst += lineIgst;
        lines.append(line);
    }
    // The loop changed copies of the lines, so the new array has to replace the old one.
    expense.insert(s("lines"), lines);
    // Rounding again after the sum removes the binary remainder that adding doubles leaves.
    expense.insert(s("cgst"), roundMoney(cgst));
    expense.insert(s("sgst"), roundMoney(sgst));
    expense.insert(s("igst"), roundMoney(igst));
    expense.insert(s("interState"), split == GstSplit::igst);
}

ExpenseRoutes::ExpenseRoutes(Store &store, Collections &collections)
    : m_store(store)
    , m_collections(collections)
{ }

Reply ExpenseRoutes::create(const Request &request, const Caller &caller)
{
    return saveExpense(request, caller, std::nullopt);
}

Reply ExpenseRoutes::replace(const Request &request, const Caller &caller)
{
    // Needs a path with the id as its second segment, "expenses/<id>".
    return saveExpense(request, caller, request.segments[1]);
}

// Lets Collections do the whole request, then adds the totals to its answer. None is passed on
// when the collection has no such route.
std::optional<Reply> ExpenseRoutes::withTotals(const Request &request, const Caller &caller)
{
    std::optional<Reply> reply = m_collections.route(request, caller);
    if (!reply)
        return std::nullopt;
    return addTotals(caller, request.segments[0], std::move(*reply));
}

std::optional<Reply> ExpenseRoutes::removeCategory(const Request &request, const Caller &caller)
{
    // Has to come before withTotals, which carries out the delete.
    refuseUsedCategory(caller.firmId, request.segments[1]);
    return withTotals(request, caller);
}

// Turns a sent body into the expense to be stored, or refuses it with a message for the user; it
// writes nothing itself. A caller that already holds the firm's record passes it as `firm` and
// spares the lookup.
QJsonObject ExpenseRoutes::checkedExpense(Store &store, const QJsonObject &sent, const QString &firmId,
                                          const std::optional<QJsonObject> &firm)
{
    QJsonObject body = sent;
    keepKnownPaymentModes(body, "paymentMode", "payments");
    const QString categoryId = body.value(s("categoryId")).toString();
    const std::optional<QJsonObject> category =
        categoryId.isEmpty() ? std::nullopt : store.record(firmId, kCategories, categoryId);
    if (!category)
        throwInvalid(s("Select an expense category."));
    const bool withTax = body.value(s("pricesIncludeTax")).toBool();
    const QString firmState =
        (firm ? *firm : Firms(store).firm(firmId).value_or(QJsonObject())).value(s("stateCode")).toString();
    const GstSplit split = gstSplitOf(body.value(s("supplierState")).toString(), firmState);
    const QJsonValue linesValue = body.value(s("lines"));
    if (!linesValue.isArray() || linesValue.toArray().isEmpty())
        throwInvalid(s("Add at least one item."));
    QJsonArray lines;
    QList<ExpenseLineFigures> figures;
    int position = 0;
    for (const QJsonValue &value : linesValue.toArray()) {
        const QString row = s("Row ") + QString::number(++position);
        const QJsonObject line = value.toObject();
        const QString name = line.value(s("name")).toString().trimmed();
        if (name.isEmpty())
            throwInvalid(row + s(": enter the item name."));
        const double quantity = figure(line, "quantity", row + s(": enter a quantity greater than 0."));
        // An absent quantity arrives here as 0 and is refused with the same message as an
        // unreadable one.
        if (!(quantity > 0))
            throwInvalid(row + s(": enter a quantity greater than 0."));
        if (quantity < kLeastQuantity)
            throwInvalid(row + s(": enter a quantity of at least 0.001."));
        // An absent price counts as 0 and is accepted; only a negative one is refused.
        const double price = figure(line, "price", row + s(": enter a valid price."));
        if (price < 0)
            throwInvalid(row + s(": enter a valid price."));
        const double rate = figure(line, "gstRate", row + s(": enter a valid GST rate."));
        if (rate < 0 || rate > 100)
            throwInvalid(row + s(": enter a valid GST rate."));
        const ExpenseLineFigures f = expenseLineFigures(quantity, price, rate, withTax, split);
        figures << f;
        // The line is built afresh, so other fields the client sent on it are dropped, and its tax
        // and amount are the ones worked out here.
        QJsonObject kept {{s("name"), name},
                          {s("quantity"), quantity},
                          {s("price"), price},
                          {s("tax"), f.tax},
                          {s("amount"), f.amount}};
        // Keeps a line with no rate apart from a line with a rate of 0, though both are taxed
        // alike.
        if (line.contains(s("gstRate")) && !line.value(s("gstRate")).isNull())
            kept.insert(s("gstRate"), rate);
        lines.append(kept);
    }
    const ExpenseTotals totals = expenseTotals(figures, body.value(s("roundOff")).toBool());

    const QJsonArray parts = body.value(s("payments")).toArray();
    QJsonArray keptParts;
    qint64 partsPaise = 0;
    for (const QJsonValue &value : parts) {
        const QJsonObject part = value.toObject();
        // Rounded before the test, so an amount that rounds to nothing is refused too.
        const double amount = roundMoney(figure(part, "amount", s("Enter the amount of each payment type.")));
        if (amount <= 0)
            throwInvalid(s("Enter the amount of each payment type, or remove the empty one."));
        requireBankAccount(store, firmId, part.value(s("mode")).toString(),
                           part.value(s("bankAccountId")).toString());
        // Summed in whole paise so that the comparison with the total is exact: 33.33 + 33.33 +
        // 33.34 gives 3333 + 3333 + 3334 = 10000, which matches a total of 100.00.
        partsPaise += std::llround(amount * 100.0);
        QJsonObject kept = part;
        kept.insert(s("amount"), amount);
        keptParts.append(kept);
    }
    // The expense's own mode and account are checked only when it is not split into parts.
    if (parts.isEmpty())
        requireBankAccount(store, firmId, body.value(s("paymentMode")).toString(),
                           body.value(s("bankAccountId")).toString());
    if (!parts.isEmpty() && partsPaise != std::llround(totals.total * 100.0))
        throwInvalid(s("The payment types add up to ") + QString::number(double(partsPaise) / 100.0, 'f', 2)
                     + s(", not to the total of ") + QString::number(totals.total, 'f', 2) + s("."));

    // Starts from the whole body, so fields not handled here survive, while the figures inserted
    // below replace any the client sent.
    QJsonObject expense = body;
    expense.insert(s("categoryName"), category->value(s("name")).toString());
    // The business date under the key the books lock and the cash statements read; without one, today.
    const QJsonValue day = body.value(s("expenseDate"));
    // Removes a `date` the client sent directly, so that a day comes only from `expenseDate`.
    if (day.isUndefined() || day.isNull())
        expense.remove(s("date"));
    else
        expense.insert(s("date"), requireBusinessDay(s("expenseDate"), day).toString(Qt::ISODate));
    expense.insert(s("lines"), lines);
    if (!parts.isEmpty())
        expense.insert(s("payments"), keptParts);
    else
        expense.remove(s("payments"));
    expense.insert(s("subtotal"), totals.subtotal);
    expense.insert(s("taxableAmount"), totals.taxableTotal);
    expense.insert(s("taxAmount"), totals.taxTotal);
    // The same key arrives as a yes or no flag and leaves as the amount of the rounding.
    expense.insert(s("roundOff"), totals.roundOffValue);
    expense.insert(s("total"), totals.total);
    // Must follow the insert of the lines, since it reads their tax from the record.
    splitExpenseTax(expense, firmState);
    return expense;
}

// Shared by create (no id) and replace. The right to write and the record's existence are settled
// before the body is looked at, so a caller without the right gets a refusal and no hints about
// his figures.
Reply ExpenseRoutes::saveExpense(const Request &request, const Caller &caller,
                                 const std::optional<QString> &id)
{
    const CollectionDef &def = collectionDef(kExpenses);
    if (!allows(def.write, caller))
        throwForbidden();
    if (id && !m_store.record(caller.firmId, kExpenses, *id))
        throwNotFound();
    // The copy keeps the method and path, by which Collections chooses between creating and
    // updating; only the body differs.
    Request checked = request;
    checked.body = checkedExpense(m_store, request.bodyObject(), caller.firmId);
    std::optional<Reply> reply = m_collections.route(checked, caller);
    if (!reply)
        throwNotFound();
    return *reply;
}

void ExpenseRoutes::refuseUsedCategory(const QString &firmId, const QString &categoryId)
{
    // Deleting a category would leave its expenses pointing at nothing; they must be moved or deleted
    // first.
    qsizetype used = 0;
    for (const QJsonObject &e : m_store.records(firmId, kExpenses)) {
        if (e.value(s("categoryId")).toString() == categoryId)
            ++used;
    }
    if (used == 1)
        throwInvalid(s("This category has an expense. Delete it or move it to another category first."));
    if (used > 1)
        throwInvalid(s("This category has ") + QString::number(used)
                     + s(" expenses. Delete them or move them to another category first."));
}

Reply ExpenseRoutes::addTotals(const Caller &caller, const QString &collection, Reply reply)
{
    // Refusals and other answers without a result pass through untouched.
    if (reply.status >= 300)
        return reply;
    const QJsonValue answer = reply.json();
    if (!answer.isArray() && !answer.isObject())
        return reply;
    // What the firm's expenses spent, by category id and by item name.
    QHash<QString, double> spent;
    for (const QJsonObject &e : m_store.records(caller.firmId, kExpenses)) {
        if (collection == kCategories) {
            // A category counts whole expenses, an item only its own lines. Two expenses of 100
            // and 50.25 in one category make 150.25.
            spent[e.value(s("categoryId")).toString()] += e.value(s("total")).toDouble();
            continue;
        }
        for (const QJsonValue &line : e.value(s("lines")).toArray())
            spent[nameKey(line.toObject().value(s("name")).toString())] +=
                line.toObject().value(s("amount")).toDouble();
    }
    const auto withTotal = [&](QJsonObject record) {
        // An object without an id is not taken for a record and gets no total.
        if (!record.contains(s("id")))
            return record;
        const QString key = collection == kCategories ? record.value(s("id")).toString()
                                                      : nameKey(record.value(s("name")).toString());
        // A category or item with no expenses is missing from the hash and shows 0.
        record.insert(s("total"), roundMoney(spent.value(key)));
        return record;
    };
    Reply out = reply;
    // Any raw text in the reply was written before the totals were added, so it must not stay
    // beside the new body.
    out.raw.clear();
    if (answer.isArray()) {
        QJsonArray list;
        for (const QJsonValue &v : answer.toArray())
            list.append(withTotal(v.toObject()));
        out.body = list;
    } else {
        out.body = withTotal(answer.toObject());
    }
    return out;
}

} // namespace orvane::devserver
