/*
 * Works out the chosen category and the filtered list afresh from the state's fields on each call.
 */
#include "features/expenses/expenses_state.h"

#include "core/entry_search.h"

namespace orvane {

const ExpenseCategory *ExpensesState::selected() const
{
    return entryWithId(categories, selectedId);
}

QList<ExpenseCategory> ExpensesState::visible() const
{
    return entriesMatching(categories, search, &ExpenseCategory::name);
}

} // namespace orvane
