#pragma once

#include "shared/bound_holder.h"
#include "shared/master_detail_screen.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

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
    QLabel *totalLabel() const { return m_total; }
    QList<QPushButton *> loanRows() const;
    LoanStatementTable *statement() const { return m_statement; }
    QWidget *detail() const { return m_detail; }

    // Chooses the loan; in a narrow window its detail then stands in place of the list.
    void openLoan(const LoanAccount &loan);
    void closeNarrowDetail() override;
    void addLoan();
    void editLoan(const LoanAccount &loan);
    void deleteLoan(const LoanAccount &loan);
    void openTxn(const LoanAccount &loan, const QString &kind);
    void editTxn(const LoanTxn &txn);
    void deleteTxn(const LoanTxn &txn);

protected:
    QWidget *buildContent() override;
    void forgetContent() override;
    void renderAgain() override;

private:
    void render(const LoansState &state);
    void renderList(const LoansState &state);
    void renderDetail(const LoansState &state);
    void orderTabs();

    LoansRepository *m_loans;
    CashBankRepository *m_cashBank;
    FileDialogs *m_dialogs;
    std::function<QString()> m_firmName;
    BoundHolder<LoansBloc> m_bloc;
    QLabel *m_total = nullptr;
    QWidget *m_export = nullptr;
    QWidget *m_addButton = nullptr;
    QWidget *m_emptyCard = nullptr;
    QWidget *m_master = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QWidget *m_listBody = nullptr;
    QString m_listSignature;
    QVBoxLayout *m_detailHolder = nullptr;
    QWidget *m_detail = nullptr;
    QString m_detailSignature;
    QVBoxLayout *m_statementHolder = nullptr;
    QWidget *m_statementView = nullptr;
    LoanStatementTable *m_statement = nullptr;
    QString m_statementSignature;
};

} // namespace orvane
