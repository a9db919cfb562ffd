#pragma once

#include <QStyledItemDelegate>

namespace orvane {

class ItemGridModel;

// Paints one item tile of the till's grid: the name in bold (two lines at most), the unit price with tax,
// and either the bill quantity on a round badge (the tile tinted in the accent) or, for a product, its
// stock, red at 0 or below.
class ItemTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int tileWidth = 190;
    static constexpr int tileHeight = 96;

    explicit ItemTileDelegate(const ItemGridModel &model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The stock line of a tile ("Stock 5"), or empty for a service or an item on the bill.
    static QString stockText(const QString &type, double stockQty, int billQty);

private:
    const ItemGridModel *m_model;
};

} // namespace orvane
