#pragma once

#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractItemModel;
class QLineEdit;
class QTableView;

namespace orvane {

class EmptyState;
class PreparedRows;
class RowNavigation;
class TablePager;
class TableRowsModel;
class TableViewCubit;
struct TableExport;

// The shared table of list screens over a record model (see RecordTableModel and TableRoles): an optional
// search box, the rows of one page (searched, sorted and paged in memory), the no-match view and the pager.
// Pinned rows (totals) follow the rows of the last page. With `keepOrder` every row stands on one page in
// its given order, without search, sort or pager.
//
// The table is built once. When the records change (a reload) the search, sort, page, focus and the
// selected record (by its key) stay. Search and sort work once per change of the query or sort; a page turn
// only takes another slice.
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

    // `records` stays the caller's and must outlive the table.
    PagedDataTable(QAbstractItemModel *records, Options options, QWidget *parent = nullptr);
    ~PagedDataTable() override;

    TableViewCubit &viewState() const { return *m_cubit; }
    QLineEdit *searchBox() const { return m_search; }
    QTableView *tableView() const { return m_view; }
    TablePager *pager() const { return m_pager; }
    EmptyState *noMatch() const { return m_noMatch; }
    TableRowsModel *model() const { return m_model; }
    int shownPage() const { return m_shownPage; }
    int pageCount() const { return m_pageCount; }
    // The record row of the current row, or -1.
    int currentRecord() const;
    // How much narrower than its column a widget placed in a cell is (the cell's padding, both sides): a
    // column of widget cells is made this much wider than the widgets.
    int cellWidgetInset() const;

    // The rows as searched and sorted now, every page, with the pinned rows after them: numbers as numbers,
    // every other cell as its display text.
    TableExport exportRows(const QString &title, const std::optional<QString> &subtitle = std::nullopt) const;

Q_SIGNALS:
    // A row was clicked or activated (Enter); `record` is its row in the record model.
    void rowActivated(int record);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void queueRowActions();
    void keepRowActionsOnCurrent();
    void render();
    // Whether the table may be sorted by `column` (a heading click or key).
    bool sortsBy(int column) const;
    void rememberCurrent();
    void restoreCurrent();
    void queueSearch(const QString &text);

    QAbstractItemModel *m_records;
    std::unique_ptr<PreparedRows> m_rows;
    Options m_options;
    std::shared_ptr<TableViewCubit> m_cubit;
    RowNavigation *m_navigation;
    QLineEdit *m_search = nullptr;
    QTableView *m_view;
    TableRowsModel *m_model;
    EmptyState *m_noMatch;
    QWidget *m_noMatchBox;
    TablePager *m_pager;
    int m_shownPage = 0;
    int m_pageCount = 1;
    int m_currentRecord = -1;
    QVariant m_currentKey;
    bool m_rendering = false;
    bool m_recordsChanged = false;
    bool m_searchQueued = false;
    bool m_rowActionsQueued = false;
    QString m_pendingQuery;
};

} // namespace orvane
