#include "features/expenses/expenses_state.h"

namespace orvane {

const ExpenseCategory *ExpensesState::selected() const
{
    if (!selectedId)
        return nullptr;
    for (const ExpenseCategory &c : categories) {
        if (c.id == *selectedId)
            return &c;
    }
    return nullptr;
}

QList<ExpenseCategory> ExpensesState::visible() const
{
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return categories;
    QList<ExpenseCategory> out;
    for (const ExpenseCategory &c : categories) {
        if (c.name.toLower().contains(needle))
            out << c;
    }
    return out;
}

} // namespace orvane
