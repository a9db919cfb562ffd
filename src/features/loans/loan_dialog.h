#pragma once

#include "core/change_bus.h"
#include "data/models/loan.h"
#include "shared/bound_holder.h"
#include "shared/form_dialog.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

class CashBankRepository;
class DateField;
class LoanFormCubit;
class LoansRepository;
class MoneyAccountField;
struct LoanFormState;

// Adds a loan account or edits one; a click outside does not close it.
class LoanDialog : public FormDialog
{
    Q_OBJECT

public:
    LoanDialog(LoansRepository &loans, CashBankRepository &cashBank, std::optional<LoanAccount> loan,
               QWidget *parent = nullptr);
    ~LoanDialog() override;

    LoanFormCubit &holder() const { return *m_cubit; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *balanceBox() const { return m_balance; }
    QLineEdit *rateBox() const { return m_rate; }
    QLineEdit *termBox() const { return m_term; }
    QLineEdit *descriptionBox() const { return m_description; }
    MoneyAccountField *accountField() const { return m_account; }

    void save();

private:
    void render(const LoanFormState &state);

    BoundHolder<LoanFormCubit> m_cubit;
    QLineEdit *m_name;
    QLineEdit *m_lender;
    QLineEdit *m_number;
    QLineEdit *m_balance;
    DateField *m_date;
    MoneyAccountField *m_account;
    QLineEdit *m_rate;
    QLineEdit *m_term;
    QLineEdit *m_description;
};

LoanDialog *showLoanForm(QWidget *context, LoansRepository &loans, CashBankRepository &cashBank,
                         std::optional<LoanAccount> loan = std::nullopt);

} // namespace orvane
