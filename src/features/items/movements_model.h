/*
 * Presents stock movements as a six-column table by giving RecordTableModel what it needs per
 * record: shown text, sort value, search text and key. Sorting has its own hook, so order need not
 * follow the shown text.
 */
#pragma once

#include "data/models/stock.h"
#include "shared/record_table_model.h"

namespace orvane {

// The TRANSACTIONS table of a product: TYPE, INVOICE, NAME, DATE, QUANTITY, PRICE/UNIT.
class MovementsModel : public RecordTableModel<StockMovement>
{
public:
    // Numbered from 0, so columnCount is 6; a new column goes before it.
    enum Column { type, invoice, name, date, quantity, price, columnCount };

    using RecordTableModel::RecordTableModel;

protected:
    int columns() const override { return columnCount; }
    QString heading(int column) const override;
    QString display(const StockMovement &m, int column) const override;
    QVariant sortValue(const StockMovement &m, int column) const override;
    QString searchText(const StockMovement &m) const override;
    QVariant key(const StockMovement &m) const override;
    bool numeric(int column) const override { return column == quantity || column == price; }
    QVariant extra(const StockMovement &m, int column, int role) const override;
};

} // namespace orvane
