#pragma once

#include "data/models/item.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

namespace orvane {

// The till's item grid as a model: the items the search shows, by position in the loaded list, with the
// bill quantity of each. No widget per tile, so a catalogue of many thousand items stays fluid.
class ItemGridModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        UnitPriceRole = Qt::UserRole + 1, // double: one unit with tax
        BillQtyRole, // int: how many are on the bill, 0 when none
    };

    explicit ItemGridModel(QObject *parent = nullptr);

    // Shows `visible` (positions in `items`); resets only when what is shown changed.
    void show(const QList<Item> &items, const QList<qsizetype> &visible);
    // The bill quantities by item id; repaints the tiles.
    void setBillQuantities(QHash<QString, int> quantities);

    const Item &itemAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Item> m_items;
    QList<qsizetype> m_visible;
    QHash<QString, int> m_quantities;
};

} // namespace orvane
