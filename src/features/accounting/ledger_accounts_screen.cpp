/*
 * Shows the firm's ledger accounts as a searchable, sortable list and provides the dialog that
 * adds or edits one. The cubit loads the accounts, and the list view passes its state to
 * renderRows, which has rowFor build or refresh a row. Editing and deleting start from an id and
 * look the account up in the cubit's current state, so an account that has left the list is
 * ignored. The dialog saves through the repository directly, while deletion runs through the
 * cubit. The repository is held as a plain pointer and must outlive the screen.
 */
#include "features/accounting/ledger_accounts_screen.h"

#include "data/repositories/accounting_repository.h"
#include "features/accounting/accounting_row.h"
#include "features/accounting/ledger_account_types.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/empty_state.h"
#include "shared/export_menu.h"
#include "shared/field_validator.h"
#include "shared/labelled_field.h"
#include "shared/list_cubit_view.h"
#include "shared/page_scope.h"
#include "shared/rows_card.h"
#include "shared/submit_dialog.h"
#include "shared/table_export.h"
#include "shared/titled_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace orvane {

LedgerAccountsScreen::LedgerAccountsScreen(AccountingRepository &accounting, ChangeBus &bus,
                                           FileDialogs &dialogs, std::function<QString()> firmName,
                                           QWidget *parent)
    : QWidget(parent)
    , m_accounting(&accounting)
    , m_cubit(std::make_shared<ListCubit<LedgerAccount>>(
          [repository = &accounting] { return repository->ledgerAccounts(); }, &bus,
          QSet<DataTopic> {DataTopic::journals}))
{
    auto *exportMenu = new ExportMenu([this] { return exportRows(); }, dialogs, std::move(firmName));
    auto *add = new QPushButton(u"Add Account"_s);
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, &LedgerAccountsScreen::addAccount);

    // The first function makes the card, the second fills it whenever the view renders a state.
    // The cast to RowsCard holds only as long as the first function returns one.
    auto *list = new ListCubitView<LedgerAccount>(
        m_cubit.shared(),
        [this](const ListState<LedgerAccount> &) {
            return new RowsCard({}, [this] {
                return new EmptyState(style()->standardIcon(QStyle::SP_FileDialogListView),
                                      u"No accounts yet"_s,
                                      u"Add an account, then post journal entries to it."_s);
            });
        },
        [this](QWidget *card, const ListState<LedgerAccount> &s) {
            renderRows(static_cast<RowsCard *>(card), s);
        });
    auto *page = new TitledPage(u"Accounts"_s,
                                u"Accounts of your own for journal entries. Cash, banks, parties, sales, "
                                "purchases and expenses are kept for you already."_s,
                                {exportMenu, add}, {list}, this);
    // The new-record key adds an account, as the button does.
    fillWithPage(this, u"Accounts"_s, page, [this] { addAccount(); });

    // Comes after the page is set up, so the view is in place when loading starts; the result is
    // not awaited.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

LedgerAccountsScreen::~LedgerAccountsScreen() = default;

// Collects parallel lists in the order of the accounts, so that one index addresses the same
// account in all of them. A new column needs exactly one value per account.
void LedgerAccountsScreen::renderRows(RowsCard *card, const ListState<LedgerAccount> &state)
{
    QStringList keys;
    QStringList searchTexts;
    QVariantList names;
    QVariantList types;
    QVariantList balances;
    for (const LedgerAccount &account : state.items) {
        keys << account.id;
        searchTexts << account.name + u" "_s + account.type;
        names << account.name;
        types << account.type;
        balances << account.balance;
    }
    // Sorting uses the stored type and the signed balance, not the texts on the row: a balance of
    // -50 is shown as a Cr amount without a sign, but its sort value is -50. The row function
    // refers to the state by reference and must not be called after that state is gone.
    card->setRows(
        keys, [this, &state](int i, QWidget *existing) { return rowFor(state.items.at(i), existing); },
        searchTexts,
        RowsCard::SortColumns {{u"Name"_s, names}, {u"Type"_s, types}, {u"Balance"_s, balances}});
}

// Builds the texts once for both paths. A new row opens the dialog only through its edit action,
// as it gets no click handler.
QWidget *LedgerAccountsScreen::rowFor(const LedgerAccount &account, QWidget *existing)
{
    const QString type = ledgerTypeLabel(account.type);
    const QString balance = ledgerBalanceText(account.balance);
    // Only the texts are refreshed here. The object name and the ids in the actions stay as they
    // were, so this branch is right only for a row made for the same account.
    if (auto *row = qobject_cast<AccountingRow *>(existing)) {
        row->setTexts(account.name, type, balance);
        return row;
    }
    auto *row = new AccountingRow(account.name, type, balance);
    row->setObjectName(u"account:"_s + account.id);
    const QString id = account.id;
    row->addAction(u"edit"_s, style()->standardIcon(QStyle::SP_FileDialogDetailedView), u"Edit"_s,
                   [this, id] { editAccount(id); });
    row->addAction(u"delete"_s, style()->standardIcon(QStyle::SP_TrashIcon), u"Delete"_s,
                   [this, id] { deleteAccount(id); });
    return row;
}

void LedgerAccountsScreen::addAccount()
{
    showLedgerAccountDialog(this, *m_accounting, std::nullopt);
}

// Hands the dialog the account as the list holds it now, so the fields are filled without another
// request to the repository. An unknown id opens nothing.
void LedgerAccountsScreen::editAccount(const QString &id)
{
    if (const std::optional<LedgerAccount> account = itemWithId(m_cubit->state(), id))
        showLedgerAccountDialog(this, *m_accounting, account);
}

void LedgerAccountsScreen::deleteAccount(const QString &id)
{
    // This copy of the account provides the name in the question, and a missing account stops the
    // deletion before the user is asked.
    const std::optional<LedgerAccount> account = itemWithId(m_cubit->state(), id);
    if (!account)
        return;
    // The pointer is copied to a local so that the callback need not capture this. With the weak
    // reference to the cubit, a confirmation given after the cubit is gone has no effect.
    AccountingRepository *accounting = m_accounting;
    std::weak_ptr<ListCubit<LedgerAccount>> weak = m_cubit.shared();
    confirmDelete(this, u"Delete the account \""_s + account->name + u"\"?"_s, u"Delete account"_s,
                  [accounting, weak, id] {
                      if (auto cubit = weak.lock()) {
                          auto task =
                              cubit->run([accounting, id] { return accounting->deleteLedgerAccount(id); });
                          Q_UNUSED(task);
                      }
                  });
}

// The type is exported as its label, but the balance as the signed number: -1500 stays -1500
// instead of becoming an amount with " Cr".
TableExport LedgerAccountsScreen::exportRows() const
{
    TableExport data;
    data.title = u"Accounts"_s;
    data.headers = {u"Account"_s, u"Type"_s, u"Balance"_s};
    for (const LedgerAccount &account : m_cubit->state().items)
        data.rows << QVariantList {account.name, ledgerTypeLabel(account.type), account.balance};
    return data;
}

// Without an account the dialog adds one, starting from an empty name and the type "expense"; with
// an account it starts from that account's values and saves under its id. The account is needed
// only during this call, as the save function keeps just a copy of the id.
SubmitDialog<QList<LedgerAccount>> *
showLedgerAccountDialog(QWidget *context, AccountingRepository &accounting,
                        std::optional<LedgerAccount> account,
                        std::function<void(const QList<LedgerAccount> &)> onSaved)
{
    auto *name = new QLineEdit;
    name->setPlaceholderText(u"e.g. Furniture, Capital, Commission received"_s);
    QWidget *nameBox = dialogField(u"Account Name *"_s, name);
    FieldValidator::attach(name, Validators::required(u"Name"_s));
    auto *type = new QComboBox;
    // The label is what the user sees, and the wire value travels as the item's data, which is
    // what gets saved.
    for (const auto &[value, label] : ledgerAccountTypes())
        type->addItem(label, value);
    QString current = u"expense"_s;
    if (account) {
        name->setText(account->name);
        current = account->type;
        if (type->findData(current) < 0)
            type->addItem(current, current); // a kind this program does not know stays as it is
    }
    // The index is found in either case: "expense" is in the fixed list, and an unknown type was
    // appended above. Without that step findData would give -1 and the box would have no
    // selection.
    type->setCurrentIndex(type->findData(current));
    QWidget *typeBox =
        dialogField(u"Type"_s, type,
                    u"Decides where it appears: Balance Sheet (asset, liability, equity) or Profit & "
                    "Loss (income, expense)"_s);

    // An empty id tells the repository call that there is no existing account behind this save.
    const std::optional<QString> id = account ? std::optional<QString>(account->id) : std::nullopt;
    AccountingRepository *repository = &accounting;
    auto build = [nameBox, typeBox, name](const std::function<void()> &) {
        // Enter in the name goes on to the type, so a new account is never saved with a type passed over;
        // Enter on the type, the last field, saves as the Save button does.
        name->setFocus();
        return QList<QWidget *> {nameBox, typeBox};
    };
    // Reads the fields when the action runs, not when the dialog is built, so it sends what the
    // user last entered. The name loses its outer spaces, so " Furniture " is saved as
    // "Furniture". Both widgets must still exist at that point.
    auto action = [repository, id, name, type] {
        return repository->saveLedgerAccount(id, name->text().trimmed(), type->currentData().toString());
    };
    return showSubmitDialog<QList<LedgerAccount>>(context, account ? u"Edit Account"_s : u"Add Account"_s,
                                                  build, action, std::move(onSaved));
}

} // namespace orvane

#include "moc_ledger_accounts_screen.cpp"
