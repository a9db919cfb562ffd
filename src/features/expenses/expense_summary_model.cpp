/*
 * Supplies the texts, sort values and search text for a table of expense summaries. Display and
 * sorting are kept apart: dates and amounts are shown formatted but sorted by their raw values,
 * and the payment type reads the same in both.
 */
#include "features/expenses/expense_summary_model.h"

#include "data/models/payment_modes.h"
#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane {

QString ExpenseSummaryModel::paymentTypeOf(const ExpenseSummary &e)
{
    // Without split parts the single paymentMode is wrapped in a list, so both cases share one
    // label function.
    return paymentModesLabel(e.partModes.isEmpty() ? QStringList {e.paymentMode} : e.partModes);
}

QString ExpenseSummaryModel::heading(int column) const
{
    switch (column) {
    case date:
        return u"DATE"_s;
    case number:
        return u"EXP NO."_s;
    case paymentType:
        return u"PAYMENT TYPE"_s;
    case amount:
        return u"AMOUNT"_s;
    default:
        return {};
    }
}

QString ExpenseSummaryModel::display(const ExpenseSummary &e, int column) const
{
    switch (column) {
    case date:
        return displayDateOr(e.expenseDate);
    case number:
        return e.number.value_or(QString());
    case paymentType:
        return paymentTypeOf(e);
    case amount:
        return money(e.total);
    default:
        return u"⋮"_s;
    }
}

QVariant ExpenseSummaryModel::sortValue(const ExpenseSummary &e, int column) const
{
    switch (column) {
    case date:
        return e.expenseDate;
    case number: {
        bool whole = false;
        // " 10 " sorts as the number 10, while "EXP-7", a missing number or one too large for
        // qlonglong sorts as text.
        const qlonglong n = e.number.value_or(QString()).trimmed().toLongLong(&whole);
        return whole ? QVariant(n) : QVariant(e.number.value_or(QString()));
    }
    case paymentType:
        return paymentTypeOf(e);
    case amount:
        return e.total;
    default:
        return {};
    }
}

QString ExpenseSummaryModel::searchText(const ExpenseSummary &e) const
{
    return displayDateOr(e.expenseDate) + u" "_s + e.number.value_or(QString()) + u" "_s + paymentTypeOf(e);
}

} // namespace orvane
