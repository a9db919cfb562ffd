/*
 * Turns server JSON into expenses, both as short list rows and as whole expenses with lines and
 * payment parts, and into the item and category records beside them. A row and a whole expense
 * share readSummary, so the common fields are read by the same rules in both. Equality of whole
 * expenses is built in the same two layers: the row's part, then the expense's own fields.
 */
#include "data/models/expense.h"

#include "data/models/json_reader.h"

#include <QJsonArray>
#include <QJsonValue>

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvane {

void ExpenseSummary::readSummary(const QJsonObject &json)
{
    const JsonReader j(json);
    id = j.text(u"id"_s);
    categoryId = j.text(u"categoryId"_s);
    categoryName = j.text(u"categoryName"_s);
    number = j.optText(u"number"_s);
    expenseDate = j.text(u"expenseDate"_s);
    total = j.number(u"total"_s);
    taxAmount = j.numberOr(u"taxAmount"_s, 0);
    paymentMode = j.text(u"paymentMode"_s);
    bankAccountId = j.optText(u"bankAccountId"_s);
    // Only the modes of the parts are the row's: a part that is not an object with a text mode is passed
    // over rather than failing the list it stands in (a whole expense reads its parts strictly).
    partModes.clear();
    // With payments [{"mode": "cash"}, 5, {"mode": null}] the row gets just "cash": toObject()
    // turns the 5 into an empty object, whose mode is undefined and so not a string.
    const QJsonValue parts = j.value(u"payments"_s);
    if (parts.isArray()) {
        for (const QJsonValue &part : parts.toArray()) {
            const QJsonValue mode = part.toObject().value(u"mode"_s);
            if (mode.isString())
                partModes << mode.toString();
        }
    }
}

ExpenseSummary ExpenseSummary::fromJson(const QJsonObject &json)
{
    ExpenseSummary r;
    r.readSummary(json);
    return r;
}

ExpenseLine ExpenseLine::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"name"_s),           j.number(u"quantity"_s), j.number(u"price"_s),
            j.numberOr(u"gstRate"_s, 0), j.numberOr(u"tax"_s, 0), j.number(u"amount"_s)};
}

Expense Expense::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    Expense r;
    r.subtotal = j.number(u"subtotal"_s);
    // Needs the subtotal read before it: with a subtotal of 500 and no taxable amount sent, this
    // becomes 500, not 0.
    r.taxableAmount = j.numberOr(u"taxableAmount"_s, r.subtotal);
    r.pricesIncludeTax = j.flagOr(u"pricesIncludeTax"_s, false);
    r.payments = j.optList<PaymentPart>(u"payments"_s);
    r.roundOff = j.number(u"roundOff"_s);
    r.description = j.optText(u"description"_s);
    r.supplierState = j.optText(u"supplierState"_s);
    r.supplierGstin = j.optText(u"supplierGstin"_s);
    r.lines = j.list<ExpenseLine>(u"lines"_s);
    r.readSummary(json);
    return r;
}

bool Expense::operator==(const Expense &o) const
{
    const auto own = [](const Expense &e) {
        return std::tie(e.subtotal, e.taxableAmount, e.pricesIncludeTax, e.roundOff, e.description, e.lines);
    };
    // The modes of the payment parts come with the payments, which a whole expense leaves out.
    const auto summary = [](const Expense &e) {
        // Copying into the base type drops the expense's own fields, so the rows are compared by
        // the row's equality and not by this operator again. It is a copy because partModes is
        // cleared and the operands are const.
        ExpenseSummary row = e;
        row.partModes.clear();
        return row;
    };
    return summary(*this) == summary(o) && own(*this) == own(o);
}

ExpenseItemDef ExpenseItemDef::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // The values go in by position and must follow the order of the struct's fields; price and
    // total are both doubles, so swapping them would still compile. The GST rate stays optional to
    // tell no rate from a rate of 0.
    return {j.text(u"id"_s),         j.text(u"name"_s),         j.numberOr(u"price"_s, 0),
            j.optText(u"hsnCode"_s), j.optNumber(u"gstRate"_s), j.numberOr(u"total"_s, 0)};
}

ExpenseCategory ExpenseCategory::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"name"_s), j.numberOr(u"total"_s, 0)};
}

} // namespace orvane
