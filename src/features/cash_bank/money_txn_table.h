#pragma once

#include "data/models/money_txn.h"
#include "features/cash_bank/money_txn_links.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvane {

class MoneyTxnModel;
class PagedDataTable;

// The one table of money movements. Wide, the shared paged table (search, sort by date newest first, Enter
// or a click opens the row's record); narrow, a stacked list. The rows belong to the screen, which hands in
// new ones after every reload; the table keeps no business state.
class MoneyTxnTable : public QWidget
{
    Q_OBJECT

public:
    struct ExtraColumn
    {
        QString label;
        std::function<QWidget *(const MoneyTxn &)> cell;
    };
    using DeleteAdjustment = std::function<void(const MoneyTxn &)>;

    MoneyTxnTable(QList<MoneyTxn> txns, MoneyTxnLinks links, DeleteAdjustment onDeleteAdjustment = {},
                  std::optional<ExtraColumn> extraColumn = std::nullopt, QWidget *parent = nullptr);
    ~MoneyTxnTable() override;

    void setTxns(QList<MoneyTxn> txns);
    const QList<MoneyTxn> &txns() const { return m_txns; }

    // The wide table, or null when narrow.
    PagedDataTable *table() const { return m_table; }
    // The action buttons a row gets ("Open"; "Edit" and "Delete"; or none), by their tooltips.
    QStringList actionsOf(const MoneyTxn &txn) const;

    // What the row's Open, Enter or tap does (nothing for a row that cannot open).
    void open(const MoneyTxn &txn);
    void edit(const MoneyTxn &txn);

protected:
    // The menu key or Shift+F10 on the wide table's current row offers that row's buttons as a menu.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *actionsCell(const MoneyTxn &txn);
    void showRowMenu();
    void placeCellWidgets();
    void buildNarrow();

    QList<MoneyTxn> m_txns;
    MoneyTxnLinks m_links;
    DeleteAdjustment m_onDelete;
    std::optional<ExtraColumn> m_extra;
    MoneyTxnModel *m_model = nullptr;
    PagedDataTable *m_table = nullptr;
    QWidget *m_narrow = nullptr;
    QVBoxLayout *m_layout;
    bool m_placeQueued = false;
};

} // namespace orvane
