/*
 * Declares the dialog that collects a bank account's fields and saves them through the cubit it
 * holds. The cubit's state decides which boxes show, and the widget pointers are kept so that
 * their texts can be read when saving.
 */
#pragma once

#include "core/change_bus.h"
#include "data/models/bank_account.h"
#include "shared/bound_holder.h"
#include "shared/form_dialog.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class BankAccountFormCubit;
class CashBankRepository;
class DateField;
struct BankAccountFormState;

// Adds a bank account or edits one; a click outside does not close it.
class BankAccountDialog : public FormDialog
{
    Q_OBJECT

public:
    BankAccountDialog(CashBankRepository &repository, std::optional<BankAccount> account,
                      QWidget *parent = nullptr);
    ~BankAccountDialog() override;

    BankAccountFormCubit &holder() const { return *m_cubit; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *openingBox() const { return m_opening; }
    QLineEdit *ifscBox() const { return m_ifsc; }
    QPushButton *moreButton() const { return m_more; }
    QWidget *detailBoxes() const { return m_details; }

    // Does nothing while the save button is disabled or when a box fails its check.
    void save();

private:
    void render(const BankAccountFormState &state);

    BoundHolder<BankAccountFormCubit> m_cubit;
    QLineEdit *m_name;
    QLineEdit *m_opening;
    DateField *m_date;
    // Parent of the five boxes from the account number to the UPI ID, which therefore show and
    // hide together.
    QWidget *m_details;
    QLineEdit *m_accountNumber;
    QLineEdit *m_ifsc;
    QLineEdit *m_bankName;
    QLineEdit *m_holderName;
    QLineEdit *m_upi;
    QPushButton *m_more;
};

// Opens the dialog over `context`; none adds a new account.
BankAccountDialog *showBankAccountForm(QWidget *context, CashBankRepository &repository,
                                       std::optional<BankAccount> account = std::nullopt);

} // namespace orvane
