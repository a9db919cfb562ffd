#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QPushButton;

namespace orvane {

// The bank-account picker: the accounts as (id, name) pairs. With none it shows the helper line "Add a
// bank account under Cash & Bank to track this money." (and, where the screen can add one on the spot, an
// "Add Bank Account" button); otherwise a drop-down "Bank Account *" whose selection is the given id when an
// account has it, else none.
class BankAccountField : public QWidget
{
    Q_OBJECT

public:
    using Account = std::pair<QString, QString>;
    using Changed = std::function<void(const QString &id)>;

    BankAccountField(QList<Account> accounts, std::optional<QString> selected, Changed onChanged,
                     QWidget *parent = nullptr);

    // Rebuilds from scratch when the selected id or the number of accounts changed.
    void update(QList<Account> accounts, std::optional<QString> selected);

    // Offers "Add Bank Account" while there is no account; the screen opens its dialog over itself, so what
    // is being entered stays. None: only the helper line.
    void setOnAdd(std::function<void()> onAdd);

    QComboBox *comboBox() const { return m_combo; }
    QPushButton *addButton() const { return m_add; }
    std::optional<QString> selectedId() const;

private:
    void rebuild();

    QList<Account> m_accounts;
    std::optional<QString> m_selected;
    Changed m_onChanged;
    std::function<void()> m_onAdd;
    QComboBox *m_combo = nullptr;
    QPushButton *m_add = nullptr;
    bool m_constructed = false; // a rebuild after this puts its control back in the focus chain
};

} // namespace orvane
