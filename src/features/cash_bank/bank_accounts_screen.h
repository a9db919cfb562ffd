#pragma once

#include "features/cash_bank/cash_bank_deps.h"
#include "shared/bound_holder.h"
#include "shared/master_detail_screen.h"

class QLineEdit;
class QPushButton;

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
    QLineEdit *searchBox() const;
    // The account rows shown now, top to bottom (object name "account:<id>").
    QList<QPushButton *> accountRows() const;
    MoneyTxnTable *txnTable() const;

    // Chooses the account; in a narrow window its detail then stands in place of the list.
    void openAccount(const QString &id);
    void closeNarrowDetail() override;
    void addAccount();
    // These act on the account with the id as it is held now; one no longer held is left alone.
    void editAccount(const QString &id);
    void deleteAccount(const QString &id);
    void adjust(const QString &kind, const QString &accountId);
    void deleteAdjustment(const MoneyTxn &txn);

protected:
    QWidget *buildContent() override;

private:
    struct Parts;

    void render(const BankAccountsState &state);
    void renderList(Parts &parts, const BankAccountsState &state);
    void renderDetail(Parts &parts, const BankAccountsState &state);
    void renderTxns(Parts &parts, const BankAccountsState &state);
    void orderTabs(const Parts &parts);
    const BankAccount *held(const QString &id) const;

    CashBankDeps m_deps;
    BoundHolder<BankAccountsBloc> m_bloc;
};

} // namespace orvane
