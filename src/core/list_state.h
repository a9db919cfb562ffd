#pragma once

#include "core/change_bus.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The state of a list loaded from the server.
template<typename T>
struct ListState
{
    LoadStatus status = LoadStatus::loading;
    QList<T> items;
    bool busy = false; // a change started with run() is under way
    std::optional<QString> error; // the last error to show
    int errorRev = 0; // counts errors reported while a list is shown

    bool operator==(const ListState &) const = default;
};

} // namespace orvane
