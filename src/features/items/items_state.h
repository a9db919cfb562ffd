#pragma once

#include "core/change_bus.h"
#include "data/models/item.h"
#include "data/models/stock.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

// The lower-cased name and item code of each item of one load, made once per load so that a search
// keystroke only compares.
struct ItemSearchKeys
{
    QStringList names;
    QStringList codes;

    static std::shared_ptr<const ItemSearchKeys> of(const QList<Item> &items);
};

// One items tab: the list, its search and selection, and the selected product's stock movements.
struct ItemsState
{
    LoadStatus status = LoadStatus::initial;
    QList<Item> items;
    std::shared_ptr<const ItemSearchKeys> keys; // made with `items`
    QString search;
    std::optional<QString> selectedId;
    LoadStatus movementStatus = LoadStatus::initial;
    QList<StockMovement> movements;
    std::optional<QString> error;

    // The item whose id is selectedId, if listed.
    std::optional<Item> selected() const;
    // Positions in `items` of the items whose lower-cased name or item code contains the search text
    // trimmed and lower-cased (all of them for an empty search), in list order.
    QList<int> visibleIndexes() const;
    QList<Item> visible() const;

    bool operator==(const ItemsState &) const = default;
};

// The events of an items tab.
struct ItemsRequested
{ };
struct ItemsChanged // a change notice from the bus; handled as ItemsRequested
{ };
struct ItemsSearchChanged
{
    QString text;
};
struct ItemSelected
{
    QString id;
};

} // namespace orvane
