#pragma once

#include "data/models/loan.h"
#include "shared/record_table_model.h"

namespace orvane {

// A loan's statement rows: "Type", "Date", "Principal", "Interest", "Total Amount", "Balance" and the
// actions column, whose cells the table fills with the Edit and Delete buttons.
class LoanStatementModel : public RecordTableModel<LoanTxn>
{
public:
    enum Column { type, date, principal, interest, total, balance, actions };

    using RecordTableModel<LoanTxn>::RecordTableModel;

protected:
    int columns() const override { return 7; }
    QString heading(int column) const override;
    QString display(const LoanTxn &txn, int column) const override;
    QVariant sortValue(const LoanTxn &txn, int column) const override;
    QString searchText(const LoanTxn &txn) const override;
    QVariant key(const LoanTxn &txn) const override;
    bool numeric(int column) const override;
    bool sortable(int column) const override { return column != actions; }
    QVariant extra(const LoanTxn &txn, int column, int role) const override;
};

} // namespace orvane
