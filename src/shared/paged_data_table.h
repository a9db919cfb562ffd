#pragma once

#include "shared/table_column_spec.h"
#include "shared/table_row_data.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;
class QTableView;

namespace orvane {

class EmptyState;
class PreparedRows;
class RowNavigation;
class TablePager;
class TableRowsModel;
class TableViewCubit;

// The shared table of list screens: an optional search box, the rows of one page (searched, sorted and paged
// on the rows in memory), the no-match view, and the pager. Pinned rows (totals) follow the rows of the last
// page. With `keepOrder` every row stands on one page in its given order, without search, sort or pager.
class PagedDataTable : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        bool searchable = false;
        QString searchHint;
        std::optional<int> sortColumn;
        bool ascending = true;
        bool keepOrder = false;
    };

    PagedDataTable(QList<TableColumnSpec> columns, QList<TableRowData> rows, Options options,
                   QWidget *parent = nullptr);
    ~PagedDataTable() override;

    // New rows (after a reload) keep the search, sort and page; the page is clamped when shown.
    void setRows(QList<TableRowData> rows);

    TableViewCubit &viewState() const { return *m_cubit; }
    QLineEdit *searchBox() const { return m_search; }
    QTableView *tableView() const { return m_view; }
    TablePager *pager() const { return m_pager; }
    EmptyState *noMatch() const { return m_noMatch; }
    TableRowsModel *model() const { return m_model; }
    int shownPage() const { return m_shownPage; }
    int pageCount() const { return m_pageCount; }

private:
    void render();
    void tap(const QModelIndex &index);

    QList<TableColumnSpec> m_columns;
    std::shared_ptr<PreparedRows> m_rows;
    Options m_options;
    std::shared_ptr<TableViewCubit> m_cubit;
    RowNavigation *m_navigation;
    QLineEdit *m_search = nullptr;
    QTableView *m_view;
    TableRowsModel *m_model;
    EmptyState *m_noMatch = nullptr;
    QWidget *m_noMatchBox;
    TablePager *m_pager;
    int m_shownPage = 0;
    int m_pageCount = 1;
};

} // namespace orvane
