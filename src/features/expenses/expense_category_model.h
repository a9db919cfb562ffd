#pragma once

#include "data/models/expense.h"
#include "shared/record_table_model.h"

namespace orvane {

// The expense categories of the expenses screen: name and total, sortable by both; a last unnamed column
// holds the row's menu.
class ExpenseCategoryModel : public RecordTableModel<ExpenseCategory>
{
public:
    enum Column { name, amount, menu, count };

    using RecordTableModel::RecordTableModel;

protected:
    int columns() const override { return count; }
    QString heading(int column) const override;
    QString display(const ExpenseCategory &c, int column) const override;
    QVariant sortValue(const ExpenseCategory &c, int column) const override;
    QString searchText(const ExpenseCategory &c) const override { return c.name; }
    QVariant key(const ExpenseCategory &c) const override { return c.id; }
    bool numeric(int column) const override { return column == amount; }
    bool sortable(int column) const override { return column != menu; }
};

} // namespace orvane
