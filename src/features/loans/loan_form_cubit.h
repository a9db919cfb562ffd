#pragma once

#include "core/state/cubit.h"
#include "data/models/loan.h"
#include "features/loans/loan_account_body.h"
#include "features/loans/loan_form_state.h"

#include <QJsonObject>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace orvane {

class CashBankRepository;
class LoansRepository;

// The holder of both loan dialogs: the account dialog (given the loan it edits) and the transaction dialog
// (given the kind and the transaction it edits).
class LoanFormCubit : public Cubit<LoanFormState>
{
    Q_OBJECT

public:
    struct Options
    {
        QString kind = QStringLiteral("payment");
        std::optional<LoanAccount> loan;
        std::optional<LoanTxn> txn;
        QString today; // empty: the real today
        QString loanId; // the loan a new transaction goes on
    };

    LoanFormCubit(LoansRepository &loans, CashBankRepository &cashBank, Options options);

    const std::optional<LoanAccount> &loan() const { return m_loan; }
    const std::optional<LoanTxn> &txn() const { return m_txn; }

    // The firm's bank accounts; a failure leaves cash as the only choice, silently.
    QCoro::Task<> load();
    void dateChanged(const QString &date);
    void bankAccountChanged(const std::optional<QString> &id);
    // Sends the account dialog's texts with the chosen "balanceDate" and "bankAccountId": posts a new loan,
    // patches an edited one.
    QCoro::Task<> saveAccount(LoanAccountTexts texts);
    // Sends the transaction dialog's texts with the state's kind, date and account: adds the transaction to
    // the loan, or updates the edited one.
    QCoro::Task<> saveTransaction(LoanTxnTexts texts);

private:
    QCoro::Task<> submit(std::function<QCoro::Task<>()> action);

    LoansRepository *m_loans;
    CashBankRepository *m_cashBank;
    std::optional<LoanAccount> m_loan;
    std::optional<LoanTxn> m_txn;
    QString m_loanId;
};

} // namespace orvane
