/*
 * Holds the search, sort and page choices of one table and computes which rows a page covers. Each
 * cubit method copies the state, changes the copy and emits it; a change of query, order or page
 * size also returns to page 0, as the old page would show unrelated rows.
 */
#include "shared/table_view_cubit.h"

#include <algorithm>

namespace orvane {

// With total 120, page 9 and 25 per page there are (120 + 24) / 25 = 5 pages; page 4 is shown,
// rows 100 to 119. A size below 1 counts as 1, avoiding a division by zero.
PageSlice pageSlice(int total, int requestedPage, int rowsPerPage)
{
    PageSlice slice;
    const int per = std::max(1, rowsPerPage);
    slice.pageCount = std::max(1, (total + per - 1) / per);
    slice.shownPage = std::clamp(requestedPage, 0, slice.pageCount - 1);
    slice.begin = std::min(total, slice.shownPage * per);
    slice.end = std::min(total, slice.begin + per);
    return slice;
}

namespace {

TableViewState initialState(std::optional<int> sortColumn, bool ascending)
{
    TableViewState s;
    s.sortColumn = sortColumn;
    s.ascending = ascending;
    return s;
}

} // namespace

TableViewCubit::TableViewCubit(std::optional<int> sortColumn, bool ascending, QObject *parent)
    : Cubit(initialState(sortColumn, ascending), parent)
{ }

void TableViewCubit::search(const QString &text)
{
    auto s = state();
    s.query = text;
    s.page = 0;
    emit(std::move(s));
}

void TableViewCubit::sort(int column)
{
    auto s = state();
    if (s.sortColumn == column) {
        s.ascending = !s.ascending;
    } else {
        s.sortColumn = column;
        s.ascending = true;
    }
    s.page = 0;
    emit(std::move(s));
}

void TableViewCubit::sortBy(int column)
{
    auto s = state();
    s.sortColumn = column;
    s.ascending = true;
    s.page = 0;
    emit(std::move(s));
}

void TableViewCubit::flipDirection()
{
    auto s = state();
    s.ascending = !s.ascending;
    s.page = 0;
    emit(std::move(s));
}

void TableViewCubit::goTo(int page)
{
    auto s = state();
    // Only the lower bound is enforced, as the row count is unknown here.
    s.page = std::max(0, page);
    emit(std::move(s));
}

void TableViewCubit::pageSize(int size)
{
    auto s = state();
    s.pageSize = size;
    s.page = 0;
    emit(std::move(s));
}

} // namespace orvane
