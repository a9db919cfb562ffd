/*
 * The loan account form's own text boxes join the date, account and description fields it
 * inherits; the inherited save runs the checks and then calls submit here.
 */
#pragma once

#include "data/models/loan.h"
#include "features/loans/loan_form_dialog.h"

#include <optional>

class QLineEdit;

namespace orvane {

class CashBankRepository;
class LoansRepository;

// Adds a loan account or edits one.
class LoanDialog : public LoanFormDialog
{
    Q_OBJECT

public:
    LoanDialog(LoansRepository &loans, CashBankRepository &cashBank, std::optional<LoanAccount> loan,
               QWidget *parent = nullptr);
    ~LoanDialog() override;

    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *balanceBox() const { return m_balance; }
    QLineEdit *rateBox() const { return m_rate; }
    QLineEdit *termBox() const { return m_term; }

protected:
    void submit() override;

private:
    // Children within the form, deleted with it; these pointers do not own them.
    QLineEdit *m_name;
    QLineEdit *m_lender;
    QLineEdit *m_number;
    QLineEdit *m_balance;
    QLineEdit *m_rate;
    QLineEdit *m_term;
};

LoanDialog *showLoanForm(QWidget *context, LoansRepository &loans, CashBankRepository &cashBank,
                         std::optional<LoanAccount> loan = std::nullopt);

} // namespace orvane
