#pragma once

#include "data/models/bank_account.h"
#include "shared/part_draft.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace orvane {

// The further parts of the expense's split payment: one row per part (mode, bank account for the modes
// that take one, amount, remove) and the add button. Keeps no state: it shows the owner's parts and reports
// every action. Rows are kept by part key, so removing one leaves what is typed in the others.
class ExpensePartsRows : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> onAdd;
        std::function<void(int key)> onRemove;
        std::function<void(int key, const QString &mode)> onModeChanged;
        std::function<void(int key, const std::optional<QString> &id)> onBankAccountChanged;
        std::function<void(int key, const QString &text)> onAmountChanged;
    };

    ExpensePartsRows(Actions actions, QWidget *parent = nullptr);

    // Shows `parts`; with `retype` every amount box takes the part's text again.
    void setParts(const QList<PartDraft> &parts, const QList<BankAccount> &accounts, bool retype = false);
    QPushButton *addButton() const { return m_add; }
    QWidget *rowOf(int key) const { return m_rows.value(key); }
    // The part rows top to bottom.
    QList<QWidget *> rows() const;

private:
    QWidget *makeRow(const PartDraft &part);

    Actions m_actions;
    QVBoxLayout *m_list;
    QPushButton *m_add;
    QHash<int, QWidget *> m_rows;
    QList<int> m_order;
    bool m_rendering = false;
};

} // namespace orvane
