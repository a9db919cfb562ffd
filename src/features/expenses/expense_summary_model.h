#pragma once

#include "data/models/expense.h"
#include "shared/record_table_model.h"

namespace orvane {

// The chosen category's expenses: date, number, payment type and amount; a last unnamed column holds the
// row's menu. Numbers that read as whole numbers sort as numbers (2 before 10).
class ExpenseSummaryModel : public RecordTableModel<ExpenseSummary>
{
public:
    enum Column { date, number, paymentType, amount, menu, count };

    using RecordTableModel::RecordTableModel;

    // The label of a payment mode ("upi" "UPI"); any other mode as it stands.
    static QString paymentTypeOf(const ExpenseSummary &e);

protected:
    int columns() const override { return count; }
    QString heading(int column) const override;
    QString display(const ExpenseSummary &e, int column) const override;
    QVariant sortValue(const ExpenseSummary &e, int column) const override;
    QString searchText(const ExpenseSummary &e) const override;
    QVariant key(const ExpenseSummary &e) const override { return e.id; }
    bool numeric(int column) const override { return column == amount; }
    bool sortable(int column) const override { return column != menu; }
};

} // namespace orvane
