#pragma once

#include "data/models/loan.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace orvane {

class LoanStatementModel;
class PagedDataTable;

// A loan's statement in the shared paged table (search "Search entries", newest first); a row with an id
// has "Edit" and "Delete" buttons.
class LoanStatementTable : public QWidget
{
    Q_OBJECT

public:
    using RowAction = std::function<void(const LoanTxn &)>;

    LoanStatementTable(QList<LoanTxn> txns, RowAction onEdit, RowAction onDelete, QWidget *parent = nullptr);

    void setTxns(QList<LoanTxn> txns);
    PagedDataTable *table() const { return m_table; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeButtons();
    void fitColumns();

    RowAction m_onEdit;
    RowAction m_onDelete;
    LoanStatementModel *m_model;
    PagedDataTable *m_table;
    bool m_queued = false;
    int m_actionsWidth = 0;
};

} // namespace orvane
