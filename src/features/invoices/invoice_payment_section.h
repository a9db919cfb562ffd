#pragma once

#include <QHash>
#include <QWidget>

#include <functional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class BankAccountField;
class InvoiceFormCubit;
struct InvoiceFormState;

// How the document is paid (where the kind takes payments): the mode, its bank account and the further
// parts of a split payment; then the description and the attachments of every kind.
class InvoicePaymentSection : public QWidget
{
    Q_OBJECT

public:
    // `addBankAccount` opens the add-bank-account dialog, offered while the firm has no account.
    InvoicePaymentSection(InvoiceFormCubit &cubit, QWidget *attachments,
                          std::function<void()> addBankAccount = {}, QWidget *parent = nullptr);

    void render(const InvoiceFormState &state);

    QWidget *modeBox() const { return m_modeBox; }
    QComboBox *mode() const { return m_mode; }
    BankAccountField *bank() const { return m_bank; }
    QWidget *partRow(int key) const { return m_parts.value(key); }
    QPushButton *addPartButton() const { return m_addPart; }
    QPlainTextEdit *description() const { return m_description; }
    QWidget *attachments() const { return m_attachments; }

private:
    void renderParts(const InvoiceFormState &state);

    InvoiceFormCubit &m_cubit;
    std::function<void()> m_addBankAccount;
    QWidget *m_modeBox;
    QComboBox *m_mode;
    BankAccountField *m_bank;
    QVBoxLayout *m_partsLayout;
    QHash<int, QWidget *> m_parts;
    QList<int> m_partOrder;
    QPushButton *m_addPart;
    QPlainTextEdit *m_description;
    QWidget *m_attachments;
};

} // namespace orvane
