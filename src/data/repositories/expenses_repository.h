#pragma once

#include "data/models/expense.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;
class ChangeBus;

// Expenses, expense categories and reusable expense items. Expense writes announce expenses, then accounts;
// category and expense-item writes announce expenses.
class ExpensesRepository
{
public:
    ExpensesRepository(ApiClient &api, ChangeBus &bus);

    QCoro::Task<QList<ExpenseSummary>> list(QString categoryId);
    QCoro::Task<Expense> get(QString id);
    // Posts a new expense (no id) or puts a changed one.
    QCoro::Task<Expense> save(std::optional<QString> id, QJsonObject body);
    QCoro::Task<> del(QString id);

    QCoro::Task<QList<ExpenseCategory>> categories();
    // Posts a new category (no id) or patches its name.
    QCoro::Task<ExpenseCategory> saveCategory(std::optional<QString> id, QString name);
    QCoro::Task<> deleteCategory(QString id);

    QCoro::Task<QList<ExpenseItemDef>> itemDefs();
    // Answers the whole list of expense items after the change.
    QCoro::Task<QList<ExpenseItemDef>> saveItemDef(std::optional<QString> id, QJsonObject body);
    QCoro::Task<> deleteItemDef(QString id);

private:
    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
