#pragma once

#include "data/models/expense.h"

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace orvane {

class ExpensesRepository;

// Adds an expense category ("Add Expense Category") or renames `category` ("Edit Expense Category").
// `onDone` gets the saved category, or none when the dialog was cancelled; only while `context` exists.
QDialog *showExpenseCategoryDialog(QWidget *context, ExpensesRepository &repository,
                                   const std::optional<ExpenseCategory> &category = std::nullopt,
                                   std::function<void(const std::optional<ExpenseCategory> &)> onDone = {});

} // namespace orvane
