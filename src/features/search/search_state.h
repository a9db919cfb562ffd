#pragma once

#include "data/models/utilities.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// What quick search shows: the trimmed text of the box, whether a search for it waits or runs, its hits
// and the message of a failed search.
struct SearchState
{
    QString query;
    bool loading = false;
    QList<SearchHit> hits;
    std::optional<QString> error;

    bool operator==(const SearchState &) const = default;
};

} // namespace orvane
