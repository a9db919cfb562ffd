#pragma once

#include "shared/part_draft.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class BankAccountField;
struct BankAccount;

// The further parts of a split payment: one row per part (payment type, its bank account where the type
// uses one, the amount, a remove button) and a button that adds a part while fewer than four exist. It keeps
// no data of its own: every action is a signal carrying the part's key, and the owner's holder changes its
// list and hands it back through setParts. Rows are tied to part keys, so removing one part leaves the other
// rows, with what is typed in them, in place.
class SplitPartsEditor : public QWidget
{
    Q_OBJECT

public:
    // The most parts the editor offers to add: one fewer than the payment modes, so the main mode and the
    // parts can use every mode once.
    static constexpr int maxParts = 4;

    explicit SplitPartsEditor(QWidget *parent = nullptr);
    ~SplitPartsEditor() override;

    // Shows `parts` in order, offering `accounts` for the modes that use a bank.
    void setParts(const QList<PartDraft> &parts, const QList<BankAccount> &accounts);
    // The currency symbol in front of every amount; "₹" unless set.
    void setSymbol(const QString &symbol);
    // The add button's text while there is no part yet; "Add another payment type (split payment)" unless
    // set.
    void setFirstAddText(const QString &text);
    // Offers "Add Bank Account" in a part's bank field while the firm has no account (BankAccountField).
    void setOnAddBankAccount(std::function<void()> onAdd);

    // The share of the main payment type (`mode`) while there are parts: what is left of the amount after
    // the parts, e.g. "Cash share: ₹ 1,000.00". None hides the line.
    void setFirstShare(const QString &mode, std::optional<double> amount);
    // The shown share line, or empty while it is hidden.
    QString firstShareText() const;

    QPushButton *addButton() const { return m_add; }
    QList<int> shownKeys() const;
    // The controls of the row for `key`, or null when no row has that key.
    QComboBox *modeBox(int key) const;
    BankAccountField *bankField(int key) const;
    QLineEdit *amountBox(int key) const;
    QToolButton *removeButton(int key) const;

Q_SIGNALS:
    void addRequested();
    void removeRequested(int key);
    void modeChanged(int key, const QString &mode);
    void bankAccountChanged(int key, const std::optional<QString> &id);
    void amountChanged(int key, const QString &text);

private:
    struct Row
    {
        QWidget *widget = nullptr;
        QComboBox *mode = nullptr;
        BankAccountField *bank = nullptr;
        QLabel *symbol = nullptr;
        QLineEdit *amount = nullptr;
        QToolButton *remove = nullptr;
    };

    Row makeRow(const PartDraft &part);
    void fillRow(const Row &row, const PartDraft &part, const QList<BankAccount> &accounts);
    void linkFocusChain();
    void updateAddButton();

    void updateFirstShare();

    QLabel *m_firstShare;
    QString m_firstShareMode;
    std::optional<double> m_firstShareAmount;
    QVBoxLayout *m_rows;
    QPushButton *m_add;
    QString m_symbol;
    std::function<void()> m_onAddBankAccount;
    QString m_firstAddText;
    QList<int> m_keys;
    QHash<int, Row> m_byKey;
    bool m_focusNewRow = false;
};

} // namespace orvane
