#pragma once

#include "core/list_cubit.h"
#include "data/models/accounting.h"
#include "shared/bound_holder.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace orvane {

class AccountingRepository;
class ChangeBus;
class FileDialogs;
class RowsCard;
template<typename T>
class SubmitDialog;
struct TableExport;

// "/ledger-accounts": the firm's own ledger accounts with their type and Dr/Cr balance; adding, editing,
// deleting and exporting them. The list follows the journals topic, so balances move with every entry.
class LedgerAccountsScreen : public QWidget
{
    Q_OBJECT

public:
    LedgerAccountsScreen(AccountingRepository &accounting, ChangeBus &bus, FileDialogs &dialogs,
                         std::function<QString()> firmName, QWidget *parent = nullptr);
    ~LedgerAccountsScreen() override;

    ListCubit<LedgerAccount> &holder() const { return *m_cubit; }
    TableExport exportRows() const;
    void addAccount();
    void editAccount(const QString &id);
    void deleteAccount(const QString &id);

private:
    void renderRows(RowsCard *card, const ListState<LedgerAccount> &state);
    QWidget *rowFor(const LedgerAccount &account, QWidget *existing);

    AccountingRepository *m_accounting;
    BoundHolder<ListCubit<LedgerAccount>> m_cubit;
};

// The add or edit dialog of one ledger account; `onSaved` gets the accounts the server answered.
SubmitDialog<QList<LedgerAccount>> *
showLedgerAccountDialog(QWidget *context, AccountingRepository &accounting,
                        std::optional<LedgerAccount> account,
                        std::function<void(const QList<LedgerAccount> &)> onSaved = {});

} // namespace orvane
