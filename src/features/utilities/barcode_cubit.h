#pragma once

#include "core/state/cubit.h"
#include "features/utilities/barcode_sheet.h"
#include "features/utilities/barcode_state.h"

#include <QCoroTask>

namespace orvane {

class ItemsRepository;

// The label counts of the barcode sheet: the products with an item code, a count per product and whether
// labels show the sale price. Nothing is saved.
class BarcodeCubit : public Cubit<BarcodeState>
{
    Q_OBJECT

public:
    static constexpr int kMaxLabels = 500;

    explicit BarcodeCubit(ItemsRepository &items);

    QCoro::Task<> load();
    // Above 0: stored clamped to 1..500; 0 or less: the product gets no labels.
    void setLabels(const QString &itemId, int count);
    void showPriceChanged(bool value);

    // The products in list order that have a count, each with it.
    QList<BarcodeEntry> entries() const;

private:
    ItemsRepository *m_items;
};

} // namespace orvane
