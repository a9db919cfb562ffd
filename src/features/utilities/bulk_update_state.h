#pragma once

#include "core/change_bus.h"
#include "data/models/item.h"
#include "features/utilities/item_edit.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// Every item of the firm with the edits typed since the last load. `rev` rises with each load and discard
// so that the grid starts again from the loaded values.
struct BulkUpdateState
{
    LoadStatus loadStatus = LoadStatus::loading;
    QList<Item> items;
    QHash<QString, ItemEdit> edits;
    QString search;
    int rev = 0;
    SubmitStatus status = SubmitStatus::idle;
    std::optional<int> updated;
    std::optional<QString> error;
    // The list is being loaded again after a save: the grid takes no edits until it lands, so nothing typed
    // meanwhile is wiped by it.
    bool reloading = false;

    ItemEdit editOf(const Item &item) const
    {
        const auto it = edits.constFind(item.id);
        return it == edits.constEnd() ? ItemEdit::of(item) : *it;
    }
    // The items whose edit differs from what was loaded, in list order.
    QList<Item> changed() const
    {
        QList<Item> list;
        for (const Item &item : items) {
            const auto it = edits.constFind(item.id);
            if (it != edits.constEnd() && *it != ItemEdit::of(item))
                list.append(item);
        }
        return list;
    }
    // The items whose name or code holds the search, in any case.
    QList<Item> visible() const
    {
        const QString needle = search.trimmed().toLower();
        if (needle.isEmpty())
            return items;
        QList<Item> list;
        for (const Item &item : items) {
            if (item.name.toLower().contains(needle)
                || item.itemCode.value_or(QString()).toLower().contains(needle))
                list.append(item);
        }
        return list;
    }

    bool operator==(const BulkUpdateState &) const = default;
};

} // namespace orvane
