#pragma once

class QVBoxLayout;
class QWidget;

namespace orvane {

class RowNavigation;
class TableViewCubit;
class TablePager;

// The common ending of a paged view.
struct PagedFrame
{
    TablePager *pager;
    RowNavigation *navigation;
};

// Adds to `layout` (the layout of `content`) a pager that turns the pages and page sizes of `cubit`, and
// fills `owner` edge to edge with a row navigation over `content`.
PagedFrame finishPagedFrame(QWidget *owner, QWidget *content, QVBoxLayout *layout, TableViewCubit *cubit);

} // namespace orvane
