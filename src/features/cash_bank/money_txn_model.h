#pragma once

#include "data/models/money_txn.h"
#include "shared/record_table_model.h"

namespace orvane {

// The wide money table's rows: "Type", "Name", "Date", "Amount", then the optional extra column and the
// actions column, whose cells the table fills with widgets.
class MoneyTxnModel : public RecordTableModel<MoneyTxn>
{
public:
    enum Column { type, name, date, amount };

    MoneyTxnModel(std::optional<QString> extraLabel, QObject *parent = nullptr);

    int extraColumn() const { return m_extra ? 4 : -1; }
    int actionsColumn() const { return m_extra ? 5 : 4; }

    static QString searchTextOf(const MoneyTxn &txn);

protected:
    int columns() const override;
    QString heading(int column) const override;
    QString display(const MoneyTxn &txn, int column) const override;
    QVariant sortValue(const MoneyTxn &txn, int column) const override;
    QString searchText(const MoneyTxn &txn) const override;
    QVariant key(const MoneyTxn &txn) const override;
    bool numeric(int column) const override;
    bool sortable(int column) const override;
    QVariant extra(const MoneyTxn &txn, int column, int role) const override;

private:
    std::optional<QString> m_extra;
};

} // namespace orvane
