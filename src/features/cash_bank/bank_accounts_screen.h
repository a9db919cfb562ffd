#pragma once

#include "features/cash_bank/cash_bank_deps.h"
#include "shared/bound_holder.h"
#include "shared/master_detail_screen.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class BankAccountsBloc;
class MoneyTxnTable;
struct BankAccount;
struct BankAccountsState;
struct MoneyTxn;

// "/bank-accounts": the firm's bank accounts with their balances, the chosen account's details and
// transactions, adding, editing and deleting accounts and the deposit, withdrawal and transfer menu.
class BankAccountsScreen : public MasterDetailScreen
{
    Q_OBJECT

public:
    explicit BankAccountsScreen(CashBankDeps deps, QWidget *parent = nullptr);
    ~BankAccountsScreen() override;

    BankAccountsBloc &holder() const { return *m_bloc; }
    QLineEdit *searchBox() const { return m_search; }
    // The account rows shown now, top to bottom (object name "account:<id>").
    QList<QPushButton *> accountRows() const;
    MoneyTxnTable *txnTable() const { return m_table; }
    QWidget *detail() const { return m_detail; }

    // Chooses the account; in a narrow window its detail then stands in place of the list.
    void openAccount(const BankAccount &account);
    void closeNarrowDetail() override;
    void addAccount();
    void editAccount(const BankAccount &account);
    void deleteAccount(const BankAccount &account);
    void adjust(const QString &kind, const QString &accountId);
    void deleteAdjustment(const MoneyTxn &txn);

protected:
    QWidget *buildContent() override;
    void forgetContent() override;
    void renderAgain() override;

private:
    void render(const BankAccountsState &state);
    void renderList(const BankAccountsState &state);
    void renderDetail(const BankAccountsState &state);
    void orderTabs();

    CashBankDeps m_deps;
    BoundHolder<BankAccountsBloc> m_bloc;
    QWidget *m_emptyCard = nullptr;
    QWidget *m_master = nullptr;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QWidget *m_listBody = nullptr;
    QString m_listSignature;
    QVBoxLayout *m_detailHolder = nullptr;
    QWidget *m_detail = nullptr;
    QString m_detailSignature;
    QVBoxLayout *m_txnHolder = nullptr;
    QWidget *m_txnView = nullptr;
    QString m_txnSignature;
    MoneyTxnTable *m_table = nullptr;
};

} // namespace orvane
