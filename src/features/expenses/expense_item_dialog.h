#pragma once

#include "data/models/expense.h"

#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace orvane {

class ExpensesRepository;

// What the expense-item dialog sends: the name trimmed, the price read as its check reads it (0 when
// empty), the HSN/SAC code and the GST rate it holds (null for none; the key is always there).
QJsonObject expenseItemBody(const QString &name, const QString &price, const QString &hsnCode,
                            std::optional<double> gstRate);

// Adds ("Add Expense Item") or edits `item` ("Edit Expense Item"). The HSN/SAC and GST fields show when the
// firm uses GST or the item has a rate. `onSaved` gets the whole list the service answers with.
QDialog *showExpenseItemDialog(QWidget *context, ExpensesRepository &repository, bool firmGst,
                               const std::optional<ExpenseItemDef> &item = std::nullopt,
                               std::function<void(const QList<ExpenseItemDef> &)> onSaved = {});

} // namespace orvane
