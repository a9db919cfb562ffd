#pragma once

#include "data/models/loan.h"
#include "features/loans/loan_form_dialog.h"

#include <optional>

class QLineEdit;

namespace orvane {

class CashBankRepository;
class LoansRepository;

// A payment, more loan taken or a charge on one loan; or an edit of one of its transactions.
class LoanTxnDialog : public LoanFormDialog
{
    Q_OBJECT

public:
    LoanTxnDialog(LoansRepository &loans, CashBankRepository &cashBank, LoanAccount loan, QString kind,
                  std::optional<LoanTxn> txn, QWidget *parent = nullptr);
    ~LoanTxnDialog() override;

    QLineEdit *principalBox() const { return m_principal; }
    QLineEdit *interestBox() const { return m_interest; }

    // The title of a new transaction of the kind, or "Edit " and the edited row's type.
    static QString titleFor(const QString &kind, const std::optional<LoanTxn> &txn);

protected:
    void submit() override;

private:
    LoanAccount m_loan;
    QLineEdit *m_principal;
    QLineEdit *m_interest = nullptr;
};

LoanTxnDialog *showLoanTxnForm(QWidget *context, LoansRepository &loans, CashBankRepository &cashBank,
                               const LoanAccount &loan, const QString &kind,
                               std::optional<LoanTxn> txn = std::nullopt);

} // namespace orvane
