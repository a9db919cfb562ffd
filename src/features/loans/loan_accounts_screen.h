#pragma once

#include "shared/bound_holder.h"
#include "shared/master_detail_screen.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvane {

class CashBankRepository;
class ChangeBus;
class FileDialogs;
class LoanStatementTable;
class LoansBloc;
class LoansRepository;
struct LoanAccount;
struct LoanTxn;
struct LoansState;

// "/loan-accounts": the loans the firm has taken with their outstanding balances, the chosen loan's details
// and statement, and the payment, more-loan and charge dialogs. Opens on the loan `openId` when it is given
// and the firm has it, else on the first.
class LoanAccountsScreen : public MasterDetailScreen
{
    Q_OBJECT

public:
    LoanAccountsScreen(LoansRepository &loans, CashBankRepository &cashBank, ChangeBus &bus,
                       FileDialogs &dialogs, std::function<QString()> firmName, QWidget *parent = nullptr,
                       std::optional<QString> openId = std::nullopt);
    ~LoanAccountsScreen() override;

    LoansBloc &holder() const { return *m_bloc; }
    QLabel *totalLabel() const;
    QList<QPushButton *> loanRows() const;
    LoanStatementTable *statement() const;

    // Chooses the loan; in a narrow window its detail then stands in place of the list.
    void openLoan(const QString &id);
    void closeNarrowDetail() override;
    void addLoan();
    // These act on the loan with the id as it is held now; one no longer held is left alone.
    void editLoan(const QString &id);
    void deleteLoan(const QString &id);
    void openTxn(const QString &loanId, const QString &kind);
    void editTxn(const LoanTxn &txn);
    void deleteTxn(const LoanTxn &txn);

protected:
    QWidget *buildContent() override;

private:
    struct Parts;

    void render(const LoansState &state);
    void renderList(Parts &parts, const LoansState &state);
    void renderDetail(Parts &parts, const LoansState &state);
    void renderStatement(Parts &parts, const LoansState &state);
    void orderTabs(const Parts &parts);
    const LoanAccount *held(const QString &id) const;

    LoansRepository *m_loans;
    CashBankRepository *m_cashBank;
    FileDialogs *m_dialogs;
    std::function<QString()> m_firmName;
    BoundHolder<LoansBloc> m_bloc;
    // A loan deleted from its detail: once it has left the list, the focus goes to the loan chosen then.
    std::optional<QString> m_focusListWhenGone;
};

} // namespace orvane
