/*
 * Derives what an items tab shows from its state: the selected item and the items that match the
 * search. Matching runs on lower-cased keys that pair with the items by position, and no result is
 * stored, so each call works it out again.
 */
#include "features/items/items_state.h"

namespace orvane {

std::shared_ptr<const ItemSearchKeys> ItemSearchKeys::of(const QList<Item> &items)
{
    auto keys = std::make_shared<ItemSearchKeys>();
    keys->names.reserve(items.size());
    keys->codes.reserve(items.size());
    for (const Item &item : items) {
        keys->names.append(item.name.toLower());
        // An item without a code still gets an empty entry, so that names, codes and items keep
        // the same positions.
        keys->codes.append(item.itemCode ? item.itemCode->toLower() : QString());
    }
    return keys;
}

std::optional<Item> ItemsState::selected() const
{
    if (!selectedId)
        return std::nullopt;
    for (const Item &item : items) {
        if (item.id == *selectedId)
            return item;
    }
    return std::nullopt;
}

QList<int> ItemsState::visibleIndexes() const
{
    // A search of " PEN " becomes "pen" and finds "Pencil box".
    const QString needle = search.trimmed().toLower();
    QList<int> shown;
    const qsizetype count = items.size();
    if (needle.isEmpty()) {
        shown.reserve(count);
        for (int i = 0; i < count; ++i)
            shown.append(i);
        return shown;
    }
    // Keys made by another load than `items` (a state put together by hand) are made again here.
    std::shared_ptr<const ItemSearchKeys> k = keys;
    if (!k || k->names.size() != count)
        k = ItemSearchKeys::of(items);
    for (int i = 0; i < count; ++i) {
        if (k->names.at(i).contains(needle) || k->codes.at(i).contains(needle))
            shown.append(i);
    }
    return shown;
}

QList<Item> ItemsState::visible() const
{
    QList<Item> shown;
    for (int i : visibleIndexes())
        shown.append(items.at(i));
    return shown;
}

} // namespace orvane
