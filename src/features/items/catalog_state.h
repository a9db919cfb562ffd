#pragma once

#include "core/change_bus.h"
#include "data/models/item.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The firm's item categories and units, each in the server's order.
struct CatalogState
{
    LoadStatus status = LoadStatus::initial;
    QList<Category> categories;
    QList<Unit> units;
    std::optional<QString> error; // the last failed load's message

    bool operator==(const CatalogState &) const = default;
};

} // namespace orvane
