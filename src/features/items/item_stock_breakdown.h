#pragma once

#include "data/models/item.h"
#include "features/items/stock_breakdown_cubit.h"
#include "shared/bound_holder.h"

#include <QWidget>

class QVBoxLayout;

namespace orvane {

class FirmCubit;

// Where a product's stock lies, under its facts: "In stores", "Batches" and "Serial numbers in stock",
// each only when the firm keeps that record and the list is not empty. One holder per item and stock
// quantity; nothing for a service or when the firm keeps none of the three.
class ItemStockBreakdown : public QWidget
{
    Q_OBJECT

public:
    ItemStockBreakdown(ItemsRepository &repository, const Item &item, bool godowns, bool batches,
                       bool serials, QWidget *parent = nullptr);
    ~ItemStockBreakdown() override;

    // The holder, or null when nothing is shown for the item.
    StockBreakdownCubit *holder() const { return m_cubit.get(); }
    // "breakdown-" + item id + "-" + stock quantity: a new key needs a new breakdown.
    static QString keyFor(const Item &item);

    // The chip texts shown now, per section, for tests and assistive technology.
    QStringList chipTexts() const;

private:
    void render();

    Item m_item;
    BoundHolder<StockBreakdownCubit> m_cubit;
    QVBoxLayout *m_layout;
};

} // namespace orvane
