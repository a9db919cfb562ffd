#pragma once

#include "core/change_bus.h"
#include "core/keyboard/keyboard_scope.h"
#include "shared/amount_summary_card.h"
#include "shared/period_range.h"
#include "shared/table_export.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class ExportMenu;
class FileDialogs;
class HolderBase;
class PagedDataTable;
class PeriodFilterBar;

// The frame of a screen listing one period's records: a title row (title, export menu, add button), the
// period bar, the totals card and a card with the search box over the body. The body is the loading view,
// the failure with its retry, the empty or no-match view, the table (an actions cell on every row, the row
// menu on the menu key or Shift+F10, Down from the search box into the rows) or, in a narrow window, the
// screen's own list of rows.
//
// A screen derives from it, calls `setUp` in its constructor and answers the hooks below with rows of the
// model it made in `createModel`; `record` is always a row of that model, whose last column holds the
// actions cells.
class PeriodListScreen : public QWidget
{
    Q_OBJECT

public:
    struct Setup
    {
        QString title; // the page's title, the keyboard scope's name and the table's accessible name
        QString addText;
        QString addObjectName;
        bool searchBesideHeading = false; // a narrow search box right of "Transactions", else under it
        QString emptyIcon;
        QString emptyText; // under "No transactions to show"
        int sortColumn = 0; // sorted newest first
        int stretchColumn = 0;
        bool actionsFitHeading = false; // the actions column is also as wide as its heading
        PeriodRange range;
        std::function<void(const PeriodRange &)> periodChanged;
        std::function<void(const QString &)> searchChanged;
        std::function<TableExport()> exportRows;
        FileDialogs *dialogs = nullptr;
        std::function<QString()> firmName;
        // Loads the list again (retry; pull-to-refresh then waits for `holder` to publish).
        std::function<void()> reload;
        std::weak_ptr<HolderBase> holder;
        KeyboardScope::Handlers handlers;
    };

    explicit PeriodListScreen(QWidget *parent = nullptr);
    ~PeriodListScreen() override;

    QLineEdit *searchField() const { return m_search; }
    PeriodFilterBar *periodBar() const { return m_period; }
    PagedDataTable *table() const { return m_table; }
    QWidget *body() const { return m_body; }
    QWidget *summaryCard() const { return m_summary; }
    ExportMenu *exportMenu() const { return m_export; }

    // A "More" button that opens `menu` (which it takes over).
    static QToolButton *moreButton(QMenu *menu, QWidget *parent);

protected:
    void setUp(Setup setup);

    // The record of the table's current row, or -1.
    int currentRecord() const;
    // Acts on the list's state: the period shown, a new failure by its revision (a notice while rows are
    // held), the totals card (rebuilt only when its texts change) and the body.
    void showRange(const PeriodRange &range);
    void noteError(int errorRev, const std::optional<QString> &error, bool held);
    void showSummary(const QString &title, const QString &total, const AmountSummaryCard::Lines &lines);
    void showBody(LoadStatus status, const std::optional<QString> &error, bool held, bool anyVisible);

    // Add button and the empty view's action.
    virtual void addRecord() = 0;
    // A model for a new table (owned by `parent`); `fillModel` then gives it the visible records.
    virtual QAbstractItemModel *createModel(QWidget *parent) = 0;
    virtual void fillModel() = 0;
    // The visible records as rows of a narrow window.
    virtual QWidget *narrowList() = 0;
    virtual QWidget *actionsCell(int record, QWidget *parent) = 0;
    // Enter or a click on a row.
    virtual void activateRecord(int record) = 0;
    virtual QMenu *recordMenu(int record, QWidget *parent) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct BodyState
    {
        LoadStatus status = LoadStatus::initial;
        std::optional<QString> error;
        bool held = false;
        bool anyVisible = false;
    };

    void renderBody();
    QWidget *buildTable();
    void queuePlaceActions();
    void placeActions();
    // Space, Enter or Alt+Down on the current cell's button; true when the key was used.
    bool pressCellButton(const QKeyEvent *key);

    Setup m_setup;
    BodyState m_bodyState;
    PeriodFilterBar *m_period = nullptr;
    QVBoxLayout *m_summaryHolder = nullptr;
    QWidget *m_summary = nullptr;
    QString m_summaryText;
    QLineEdit *m_search = nullptr;
    ExportMenu *m_export = nullptr;
    QVBoxLayout *m_bodyHolder = nullptr;
    QWidget *m_body = nullptr;
    QAbstractItemModel *m_model = nullptr;
    PagedDataTable *m_table = nullptr;
    KeyboardScope *m_scope = nullptr;
    QString m_bodyShape;
    int m_lastErrorRev = 0;
    bool m_wide = true;
    bool m_placeQueued = false;
};

} // namespace orvane
