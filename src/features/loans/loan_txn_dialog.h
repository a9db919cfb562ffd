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

// A payment, more loan taken or a charge on one loan; or an edit of one of its transactions.
class LoanTxnDialog : public FormDialog
{
    Q_OBJECT

public:
    LoanTxnDialog(LoansRepository &loans, CashBankRepository &cashBank, LoanAccount loan, QString kind,
                  std::optional<LoanTxn> txn, QWidget *parent = nullptr);
    ~LoanTxnDialog() override;

    LoanFormCubit &holder() const { return *m_cubit; }
    QLineEdit *principalBox() const { return m_principal; }
    QLineEdit *interestBox() const { return m_interest; }
    QLineEdit *descriptionBox() const { return m_description; }
    MoneyAccountField *accountField() const { return m_account; }

    void save();

    // The title of a new transaction of the kind, or "Edit " and the edited row's type.
    static QString titleFor(const QString &kind, const std::optional<LoanTxn> &txn);

private:
    void render(const LoanFormState &state);

    BoundHolder<LoanFormCubit> m_cubit;
    LoanAccount m_loan;
    QLineEdit *m_principal;
    QLineEdit *m_interest = nullptr;
    DateField *m_date;
    MoneyAccountField *m_account = nullptr;
    QLineEdit *m_description;
};

LoanTxnDialog *showLoanTxnForm(QWidget *context, LoansRepository &loans, CashBankRepository &cashBank,
                               const LoanAccount &loan, const QString &kind,
                               std::optional<LoanTxn> txn = std::nullopt);

} // namespace orvane
