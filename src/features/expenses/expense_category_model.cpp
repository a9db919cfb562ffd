/*
 * Supplies the cell texts and sort values of the category table; the base class template asks for
 * them by column.
 */
#include "features/expenses/expense_category_model.h"

#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane {

QString ExpenseCategoryModel::heading(int column) const
{
    switch (column) {
    case name:
        return u"CATEGORY"_s;
    case amount:
        return u"AMOUNT"_s;
    default:
        return {};
    }
}

QString ExpenseCategoryModel::display(const ExpenseCategory &c, int column) const
{
    switch (column) {
    case name:
        return c.name;
    case amount:
        return money(c.total);
    default:
        // The menu column shows the same sign in every row.
        return u"⋮"_s;
    }
}

QVariant ExpenseCategoryModel::sortValue(const ExpenseCategory &c, int column) const
{
    // Sorted as a number, since the formatted text would put 1,000 before 200.
    if (column == amount)
        return c.total;
    // Lower case, so that capitals do not affect the order.
    return c.name.toLower();
}

} // namespace orvane
