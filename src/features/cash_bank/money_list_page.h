#pragma once

#include "features/cash_bank/money_txn_table.h"

#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace orvane {

class FileDialogs;
class MoneyListCubit;
class StateSwitcher;
struct MoneyListState;

// The page the cash-in-hand and cheques screens share: the screen's header, then a "Transactions" card
// with the export menu while there are rows, showing by the holder's status a loading view, the failed-load
// view with Retry, the screen's empty view or its table. Failures of the screen's actions show as notices.
class MoneyListPage : public QWidget
{
    Q_OBJECT

public:
    struct Parts
    {
        QString exportTitle;
        QWidget *header = nullptr;
        std::function<QWidget *()> makeEmpty;
        std::function<MoneyTxnTable *(const MoneyListState &)> makeTable;
        FileDialogs *dialogs = nullptr;
        std::function<QString()> firmName;
    };

    MoneyListPage(std::shared_ptr<MoneyListCubit> cubit, Parts parts, QWidget *parent = nullptr);

    MoneyTxnTable *table() const { return m_table; }
    QWidget *exportMenu() const { return m_export; }
    QWidget *body() const { return m_body; }

    void render(const MoneyListState &state);

private:
    std::shared_ptr<MoneyListCubit> m_cubit;
    Parts m_parts;
    QVBoxLayout *m_bodyHolder;
    QWidget *m_body = nullptr;
    QWidget *m_export;
    MoneyTxnTable *m_table = nullptr;
    QString m_signature;
    int m_lastErrorRev = 0;
};

} // namespace orvane
