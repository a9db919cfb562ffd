#pragma once

#include "data/models/party.h"
#include "shared/record_table_model.h"

namespace orvane {

// A party's transactions for the shared table: type, number, date, total and the running balance.
class PartyTxnModel : public RecordTableModel<PartyTxn>
{
public:
    enum Column { type, number, date, total, balance, columnCount };

    using RecordTableModel::RecordTableModel;

protected:
    int columns() const override { return columnCount; }
    QString heading(int column) const override;
    QString display(const PartyTxn &txn, int column) const override;
    QVariant sortValue(const PartyTxn &txn, int column) const override;
    QString searchText(const PartyTxn &txn) const override;
    QVariant key(const PartyTxn &txn) const override;
    bool numeric(int column) const override;
    QVariant extra(const PartyTxn &txn, int column, int role) const override;
};

} // namespace orvane
