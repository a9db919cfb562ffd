#pragma once

#include "core/change_bus.h"
#include "data/models/expense.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace orvane {

// The expenses screen: the categories with their totals, the chosen one and its expenses. `error` is never
// carried over by a change; `errorRev` counts failures so that a repeated message shows again.
struct ExpensesState
{
    LoadStatus status = LoadStatus::initial;
    QList<ExpenseCategory> categories;
    QString search;
    std::optional<QString> selectedId;
    LoadStatus expensesStatus = LoadStatus::initial;
    QList<ExpenseSummary> expenses;
    std::optional<QString> error;
    int errorRev = 0;

    const ExpenseCategory *selected() const;
    // The categories whose name holds the trimmed search text, case aside; all of them when it is empty.
    QList<ExpenseCategory> visible() const;

    bool operator==(const ExpensesState &) const = default;
};

struct ExpensesRequested
{ };
struct ExpenseCategorySearchChanged
{
    QString text;
};
struct ExpenseCategorySelected
{
    QString id;
};
struct ExpenseDeleted
{
    QString id;
};
struct ExpenseCategoryDeleted
{
    QString id;
};

using ExpensesEvent = std::variant<ExpensesRequested, ExpenseCategorySearchChanged, ExpenseCategorySelected,
                                   ExpenseDeleted, ExpenseCategoryDeleted>;

} // namespace orvane
