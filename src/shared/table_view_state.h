#pragma once

#include <QString>

#include <optional>

namespace orvane {

// Search, sort and page of one table. `page` may stand beyond the last page; views clamp it when showing.
struct TableViewState
{
    QString query;
    std::optional<int> sortColumn;
    bool ascending = true;
    int page = 0;
    int pageSize = 25;

    bool operator==(const TableViewState &) const = default;
};

// Which rows of a list one page shows: the page count (at least 1), the page actually shown (the requested
// page clamped to the pages there are) and the half-open index range of its rows.
struct PageSlice
{
    int pageCount = 1;
    int shownPage = 0;
    int begin = 0;
    int end = 0;
};

PageSlice pageSlice(int total, int requestedPage, int rowsPerPage);

} // namespace orvane
