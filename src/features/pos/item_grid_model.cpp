/*
 * Serves the till's items to a list view by position: a row leads through m_visible to an item in
 * m_items. What is shown and what is on the bill arrive by separate calls, so a bill change sends
 * only dataChanged and leaves the rows alone. Both calls do nothing when nothing changed.
 */
#include "features/pos/item_grid_model.h"

#include "features/pos/cart_line.h"
#include "shared/format.h"

namespace orvane {

ItemGridModel::ItemGridModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void ItemGridModel::show(const QList<Item> &items, const QList<qsizetype> &visible)
{
    // QList compares shared data first, so an unchanged list costs nothing here.
    if (items == m_items && visible == m_visible)
        return;
    // A reset makes the view drop its current tile, one more reason to skip it above.
    beginResetModel();
    m_items = items;
    m_visible = visible;
    endResetModel();
}

void ItemGridModel::setBillQuantities(QHash<QString, int> quantities)
{
    if (quantities == m_quantities)
        return;
    m_quantities = std::move(quantities);
    // An empty grid has no last row: its index would be row -1.
    if (!m_visible.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_visible.size()) - 1), {BillQtyRole});
}

const Item &ItemGridModel::itemAt(int row) const
{
    return m_items.at(m_visible.at(row));
}

int ItemGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant ItemGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size())
        return {};
    const Item &item = itemAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.name;
    case Qt::AccessibleTextRole:
        return QString(item.name + QStringLiteral(", ") + money(CartLine {item, 1}.unitPrice()));
    case UnitPriceRole:
        return CartLine {item, 1}.unitPrice();
    case BillQtyRole:
        return m_quantities.value(item.id);
    default:
        return {};
    }
}

} // namespace orvane

#include "moc_item_grid_model.cpp"
