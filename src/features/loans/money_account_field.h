#pragma once

#include "data/models/bank_account.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;

namespace orvane {

// The cash-or-bank choice of the loan dialogs: "Cash" (none) and then each bank account by name. A chosen
// id that is not among the accounts (deleted, or the list did not load) stands as its own entry, "Account
// not available", so what is shown is what is saved.
class MoneyAccountField : public QWidget
{
    Q_OBJECT

public:
    using Changed = std::function<void(const std::optional<QString> &id)>;

    MoneyAccountField(const QString &label, Changed onChanged, QWidget *parent = nullptr);

    // Starts afresh when the chosen id or the accounts changed.
    void update(const QList<BankAccount> &accounts, const std::optional<QString> &chosen);

    QComboBox *comboBox() const { return m_combo; }
    // The text of the entry shown, as drawn: cut with "…" when the name is longer than the choice's room.
    QString shownText() const;

    static QString unavailableText();

private:
    struct Shown
    {
        QList<BankAccount> accounts;
        std::optional<QString> chosen;

        bool operator==(const Shown &) const = default;
    };

    Changed m_onChanged;
    QComboBox *m_combo;
    std::optional<Shown> m_shown;
    bool m_filling = false;
};

} // namespace orvane
