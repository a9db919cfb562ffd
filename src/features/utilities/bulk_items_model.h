#pragma once

#include "features/utilities/bulk_update_state.h"

#include <QAbstractTableModel>

#include <functional>

namespace orvane {

// The bulk update grid: one row per visible item, its name and the four edited figures. A cell shows
// the item's edit; a change goes to `onEdit`. Nothing can be edited while `editable` is off.
class BulkItemsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { name, salePrice, purchasePrice, gstRate, minStock, columnCount_ };
    // The GST slabs the tax rate column offers, after "None".
    static const QList<double> &slabs();
    // "GST@18%", "GST@0.25%"; "None" for none and for a rate that is not a slab.
    static QString rateText(std::optional<double> rate);

    using OnEdit = std::function<void(const Item &item, int column, const QVariant &value)>;
    explicit BulkItemsModel(OnEdit onEdit, QObject *parent = nullptr);

    // Shows the state: a new item list, search or rev resets every row; other changes repaint in place.
    void show(const BulkUpdateState &state);
    const Item &itemAt(int row) const { return m_rows.at(row); }
    bool isChanged(int row) const;
    // What is wrong with the figure a cell holds, in the words its box used while it was typed ("Sale Price
    // must be a number"); none when the save would take it. The cell keeps its mark once its box closes.
    std::optional<QString> slipAt(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    OnEdit m_onEdit;
    BulkUpdateState m_state;
    QList<Item> m_rows;
};

} // namespace orvane
