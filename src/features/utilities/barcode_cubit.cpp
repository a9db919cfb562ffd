/*
 * Holds the label counts and the price choice in one state, which each action copies, changes and
 * emits anew. load() fills in the products, the setters change the rest, and entries() joins
 * products and counts into the list to print.
 */
#include "features/utilities/barcode_cubit.h"

#include "core/api_result.h"
#include "data/repositories/items_repository.h"

#include <algorithm>

namespace orvane {

BarcodeCubit::BarcodeCubit(ItemsRepository &items)
    : Cubit(BarcodeState {})
    , m_items(&items)
{ }

QCoro::Task<> BarcodeCubit::load()
{
    auto self = selfAs<BarcodeCubit>();
    BarcodeState loading = state();
    loading.loadStatus = LoadStatus::loading;
    loading.error.reset();
    emit(loading);
    auto pending = request(&ItemsRepository::list, m_items, QStringLiteral("product"));
    ApiResult<QList<Item>> items = co_await attempt(std::move(pending));
    // Read again after the wait: counts or the price choice may have changed meanwhile, and
    // emitting the copy taken before it would undo them.
    BarcodeState next = state();
    next.error.reset();
    if (items) {
        next.loadStatus = LoadStatus::success;
        next.items.clear();
        for (Item &item : items.value()) {
            // A missing code and an empty one both leave the product out.
            if (!item.itemCode.value_or(QString()).isEmpty())
                next.items.append(std::move(item));
        }
    } else {
        next.loadStatus = LoadStatus::failure;
        next.error = items.message();
    }
    emit(std::move(next));
}

void BarcodeCubit::setLabels(const QString &itemId, int count)
{
    BarcodeState next = state();
    next.error.reset();
    if (count > 0)
        next.labels.insert(itemId, std::clamp(count, 1, kMaxLabels));
    else
        next.labels.remove(itemId);
    emit(std::move(next));
}

void BarcodeCubit::showPriceChanged(bool value)
{
    BarcodeState next = state();
    next.error.reset();
    next.showPrice = value;
    emit(std::move(next));
}

QList<BarcodeEntry> BarcodeCubit::entries() const
{
    QList<BarcodeEntry> out;
    for (const Item &item : state().items) {
        // Going by the products skips counts kept for one no longer in the list.
        const int count = state().labels.value(item.id);
        if (count > 0)
            out.append({item, count});
    }
    return out;
}

} // namespace orvane

#include "moc_barcode_cubit.cpp"
