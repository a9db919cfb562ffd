#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QComboBox;

namespace orvane {

// The bank-account picker: the accounts as (id, name) pairs. With none it shows only the helper line "Add a
// bank account under Cash & Bank to track this money."; otherwise a drop-down "Bank Account *" whose
// selection is the given id when an account has it, else none.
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

    QComboBox *comboBox() const { return m_combo; }
    std::optional<QString> selectedId() const;

private:
    void rebuild();

    QList<Account> m_accounts;
    std::optional<QString> m_selected;
    Changed m_onChanged;
    QComboBox *m_combo = nullptr;
};

} // namespace orvane
