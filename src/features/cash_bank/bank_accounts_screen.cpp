/*
 * Draws the bank accounts page: a searchable list, the chosen account's card and its transactions.
 * User actions become bloc events or open dialogs, and new states come back through render, which
 * updates the three areas separately. Each area compares its inputs with those of its last draw,
 * kept in Parts, and rebuilds only when they differ. The drawing steps need the Parts that
 * buildContent creates. Callbacks given to the export menus and delete confirmations hold the bloc
 * weakly, so a late call finds nothing to act on once it is gone.
 */
#include "features/cash_bank/bank_accounts_screen.h"

#include "core/entry_search.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_scope.h"
#include "features/cash_bank/account_row_button.h"
#include "features/cash_bank/adjustment_dialog.h"
#include "features/cash_bank/adjustment_kinds.h"
#include "features/cash_bank/bank_account_dialog.h"
#include "features/cash_bank/bank_accounts_bloc.h"
#include "features/cash_bank/money_txn_export.h"
#include "features/cash_bank/money_txn_table.h"
#include "features/cash_bank/open_money_txn.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/info_field.h"
#include "shared/is_wide.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/paged_data_table.h"
#include "shared/paged_list_pane.h"
#include "shared/table_export.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// A balance of exactly 0 takes the positive tone.
AppText::Role balanceTone(double balance)
{
    return balance < 0 ? AppText::Role::negative : AppText::Role::positive;
}

// Missing optional values become empty cells, so each row keeps six columns under the six headers.
// The balance goes out as a number, not as formatted money.
TableExport banksExport(const QList<BankAccount> &accounts)
{
    TableExport out;
    out.title = u"Banks"_s;
    out.headers =
        QStringList {u"Account"_s, u"Bank"_s, u"Account number"_s, u"IFSC"_s, u"UPI"_s, u"Balance"_s};
    for (const BankAccount &a : accounts) {
        out.rows << QVariantList {a.name,
                                  a.bankName.value_or(QString()),
                                  a.accountNumber.value_or(QString()),
                                  a.ifsc.value_or(QString()),
                                  a.upiId.value_or(QString()),
                                  a.balance};
    }
    return out;
}

} // namespace

// What the screen keeps of its content, and what it drew last.
struct BankAccountsScreen::Parts : ContentParts
{
    // The inputs that decide how the list looks. The width is one of them because the chosen row
    // is marked only in a wide window.
    struct ListDrawn
    {
        QList<BankAccount> shown;
        std::optional<QString> chosen;
        bool wide = false;

        bool operator==(const ListDrawn &) const = default;
    };
    // Records which view the transactions card shows, not the rows themselves. New rows for the
    // same view go straight into the table.
    struct TxnsDrawn
    {
        QString accountId;
        LoadStatus status = LoadStatus::initial;
        bool empty = true;

        bool operator==(const TxnsDrawn &) const = default;
    };

    QWidget *emptyCard = nullptr;
    QWidget *master = nullptr;
    QLineEdit *search = nullptr;
    QWidget *txnExport = nullptr;
    Slot txns;
    // Null while the slot shows a loading view, an error or the empty text, so it has to be
    // checked before use.
    MoneyTxnTable *table = nullptr;
    // Starts empty while renderList compares it with a filled value, so the first draw is not
    // skipped.
    std::optional<ListDrawn> listDrawn;
    // Empty before the first draw and also while no account is chosen; the slot holds no card in
    // either case.
    std::optional<BankAccount> detailDrawn;
    std::optional<TxnsDrawn> txnsDrawn;
};

// The bloc is built from m_deps, because the parameter has already been moved from by then.
BankAccountsScreen::BankAccountsScreen(CashBankDeps deps, QWidget *parent)
    : MasterDetailScreen(parent)
    , m_deps(std::move(deps))
    , m_bloc(std::make_shared<BankAccountsBloc>(m_deps.cashBank, m_deps.bus))
{
    // The new-record key (Ctrl+N unless the user chose another) adds an account, as "Add Bank" does.
    setUp(
        u"Bank accounts"_s, [this] { addAccount(); }, m_bloc, &BankAccountsScreen::render,
        BankAccountsRequested {});
}

BankAccountsScreen::~BankAccountsScreen() = default;

QLineEdit *BankAccountsScreen::searchBox() const
{
    return part(&Parts::search);
}

MoneyTxnTable *BankAccountsScreen::txnTable() const
{
    return part(&Parts::table);
}

QList<QPushButton *> BankAccountsScreen::accountRows() const
{
    return listRows(u"account:"_s);
}

// The pointer aims into the bloc's current list, so use it before anything can change the state,
// and keep the id for later. It is null when a reload has dropped the account.
const BankAccount *BankAccountsScreen::held(const QString &id) const
{
    return entryWithId(m_bloc->state().accounts, std::optional<QString>(id));
}

void BankAccountsScreen::render(const BankAccountsState &s)
{
    // Taken before the early return, so an error is counted as seen even when the content is not
    // drawn for this state.
    const bool newError = takeNewError(s.errorRev);
    if (!showContent(s.status, !s.accounts.isEmpty(), s.error))
        return;
    Parts &p = *parts<Parts>();
    p.emptyCard->setVisible(s.accounts.isEmpty());
    p.master->setVisible(!s.accounts.isEmpty());
    renderList(p, s);
    renderDetail(p, s);
    renderTxns(p, s);
    placeDetail(!s.accounts.isEmpty(),
                s.selected() ? std::optional<QString>(s.selected()->name) : std::nullopt);
    // Comes after the drawing steps, because they may have just replaced the rows, buttons and
    // table that it links.
    orderTabs(p);
    // The notice needs a loaded list and a new error count, so later renders that still carry the
    // same error stay quiet.
    if (newError && s.status == LoadStatus::success && s.error)
        showError(this, *s.error);
}

QWidget *BankAccountsScreen::buildContent()
{
    Parts &p = makeParts<Parts>();
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"Banks"_s, page);
    AppText::setRole(title, AppText::Role::pageTitle);
    header->addWidget(title);
    header->addStretch();
    std::weak_ptr<BankAccountsBloc> weak = m_bloc.shared();
    // The rows are read when the export asks for them, so it contains the accounts that the search
    // leaves visible at that moment.
    auto *exportMenu = new ExportMenu(
        [weak] {
            auto bloc = weak.lock();
            return banksExport(bloc ? bloc->state().visible() : QList<BankAccount> {});
        },
        m_deps.dialogs, m_deps.firmName, page);
    header->addWidget(exportMenu);
    auto *add = new QPushButton(u"Add Bank"_s, page);
    AppButtons::apply(add, AppButtons::Style::filled);
    connect(add, &QPushButton::clicked, this, &BankAccountsScreen::addAccount);
    header->addWidget(add);
    layout->addLayout(header);

    // Stands beside the master pane in the same layout; render shows this card without accounts
    // and the pane with them.
    p.emptyCard = card(page);
    auto *emptyLayout = new QVBoxLayout(p.emptyCard);
    emptyLayout->addWidget(new EmptyState(AppIcons::named(u"account_balance"_s), u"No bank accounts yet"_s,
                                          u"Add your bank accounts to track UPI, card and bank payments."_s,
                                          EmptyState::Action {u"Add Bank"_s,
                                                              [this] {
                                                                  addAccount();
                                                              }},
                                          p.emptyCard));
    layout->addWidget(p.emptyCard, 1);

    // In a narrow window the chosen account's detail stands in place of the list, under a bar that leads
    // back to it.
    layout->addWidget(backBar(page));

    p.master = new QWidget(page);
    // List and detail start side by side in a wide window and stacked in a narrow one.
    auto *master = new QBoxLayout(isWide(this) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, p.master);
    master->setContentsMargins(0, 0, 0, 0);
    QFrame *listCard = this->listCard(p.master);
    auto *listColumn = new QVBoxLayout(listCard);
    p.search = new QLineEdit(listCard);
    p.search->setPlaceholderText(u"Search by account"_s);
    setTextInputAction(p.search, TextInputAction::search); // Ctrl+F comes here
    p.search->setAccessibleName(u"Search by account"_s);
    p.search->addAction(AppIcons::search(), QLineEdit::LeadingPosition);
    // The search text is kept in the bloc's state. The list is rebuilt only when typing changes
    // which accounts match, so a further letter that leaves the same matches redraws nothing.
    connect(p.search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_bloc->add(BankAccountsSearchChanged {text}); });
    listColumn->addWidget(p.search);
    auto *listLayout = new QVBoxLayout;
    listColumn->addLayout(listLayout, 1);
    p.list = Slot(listLayout, 1);
    master->addWidget(listCard);

    QVBoxLayout *detailColumn = detailPane(master, p);
    auto *txnCard = card(detailColumn->parentWidget());
    auto *txnLayout = new QVBoxLayout(txnCard);
    auto *txnHeader = new QHBoxLayout;
    auto *txnTitle = new QLabel(u"Transactions"_s, txnCard);
    AppText::setRole(txnTitle, AppText::Role::bold);
    txnHeader->addWidget(txnTitle);
    txnHeader->addStretch();
    p.txnExport = new ExportMenu(
        [weak] {
            auto bloc = weak.lock();
            // With no account chosen the export has a general title and no rows.
            if (!bloc || !bloc->state().selected())
                return moneyTxnExport(u"Transactions"_s, {});
            return moneyTxnExport(QString(bloc->state().selected()->name + u" transactions"_s),
                                  bloc->state().txns);
        },
        m_deps.dialogs, m_deps.firmName, txnCard);
    p.txnExport->setObjectName(u"txnExport"_s);
    txnHeader->addWidget(p.txnExport);
    txnLayout->addLayout(txnHeader);
    auto *txnHolder = new QVBoxLayout;
    txnLayout->addLayout(txnHolder, 1);
    p.txns = Slot(txnHolder);
    detailColumn->addWidget(txnCard, 1);
    layout->addWidget(p.master, 1);

    attachRefresh(page);
    return page;
}

void BankAccountsScreen::renderList(Parts &p, const BankAccountsState &s)
{
    const QList<BankAccount> visible = s.visible();
    const bool wide = isWide(this);
    // Most inputs of the page do not matter here: when only the transactions go from loading to
    // loaded, for example, the list stays as it is.
    if (!changed(p.listDrawn, std::optional<Parts::ListDrawn>({visible, s.selectedId, wide})))
        return;
    const std::optional<QString> chosen = s.selectedId;
    // Each key function belongs to the header in the same place. Names are compared in lower case,
    // so capitals do not affect the order. Balances are compared as numbers, so 900 comes before
    // 1000, whereas as text "1000" would come first.
    PagedListPane *body = PagedListPane::create<BankAccount>(
        visible, {u"Account Name"_s, u"Amount"_s},
        {[](const BankAccount &a) { return QVariant(a.name.toLower()); },
         [](const BankAccount &a) {
             return QVariant(a.balance);
         }},
        [this, chosen, wide](const BankAccount &a) -> QWidget * {
            auto *row = new AccountRowButton(a.name, money(a.balance), balanceTone(a.balance));
            // accountRows finds the rows by this prefix; an account with id 7 gets the name
            // "account:7".
            row->setObjectName(QString(u"account:"_s + a.id));
            // In a narrow window the detail replaces the list, so no row is marked there.
            row->setChosen(wide && chosen == a.id);
            // Captures a copy of the id, since `a` is only a reference to an entry and a reload
            // may replace the list.
            QObject::connect(row, &QPushButton::clicked, this, [this, id = a.id] { openAccount(id); });
            return row;
        },
        u"No matching accounts"_s);
    // Tab into the list lands on the chosen account.
    for (int i = 0; chosen && i < visible.size(); ++i) {
        // The index counts in `visible`, the order the pane was given. If the search hides the
        // chosen account, nothing matches and the pane's current record is left alone.
        if (visible.at(i).id == *chosen)
            body->setCurrentRecord(i);
    }
    replaceList(body, u"account:"_s, chosen);
}

void BankAccountsScreen::renderDetail(Parts &p, const BankAccountsState &s)
{
    const BankAccount *account = s.selected();
    // Compares a copy of the account rather than its address, so a reload that changes the balance
    // rebuilds the card and one that changes nothing leaves it.
    if (!changed(p.detailDrawn, account ? std::optional<BankAccount>(*account) : std::nullopt))
        return;
    if (!account) {
        // The old card has to go, because its buttons still carry the previous account's id.
        p.detail.replace(nullptr);
        return;
    }
    const BankAccount &a = *account;
    auto *detail = card(content());
    detail->setObjectName(u"accountDetail"_s);
    auto *layout = new QVBoxLayout(detail);
    QBoxLayout *top = cardTitle(detail, a.name);
    connect(toolButton(top, detail, QStyle::SP_FileDialogDetailedView, u"Edit account"_s),
            &QToolButton::clicked, this, [this, id = a.id] { editAccount(id); });
    connect(toolButton(top, detail, QStyle::SP_TrashIcon, u"Delete account"_s), &QToolButton::clicked, this,
            [this, id = a.id] { deleteAccount(id); });
    auto *menuButton = new QPushButton(u"Deposit / Withdraw"_s, detail);
    // orderTabs looks the button up by this name, so the two texts have to stay the same.
    menuButton->setObjectName(u"Deposit / Withdraw"_s);
    AppButtons::apply(menuButton, AppButtons::Style::outlined);
    auto *menu = new QMenu(menuButton);
    for (const QString &kind : bankAdjustmentKinds()) {
        // Not checked for null because each of the five bank kinds has a row in the table. A kind
        // added to bankAdjustmentKinds needs its row there too.
        const AdjustmentKind *k = adjustmentKind(kind);
        // The lambda keeps its own copies of the kind and the id, as it runs long after the loop's
        // list is gone.
        menu->addAction(k->label, this, [this, kind, id = a.id] { adjust(kind, id); });
    }
    menuButton->setMenu(menu);
    top->addWidget(menuButton);
    layout->addLayout(top);
    auto *fields = new QHBoxLayout;
    fields->addWidget(new InfoField(u"Balance"_s, money(a.balance), balanceTone(a.balance), detail));
    // Skips missing and empty values alike, so no label stands without a value. It captures by
    // reference, which holds only because it is called within this method.
    const auto addInfo = [&](const QString &label, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            fields->addWidget(new InfoField(label, *value, std::nullopt, detail));
    };
    addInfo(u"Bank"_s, a.bankName);
    addInfo(u"Account Number"_s, a.accountNumber);
    addInfo(u"IFSC"_s, a.ifsc);
    addInfo(u"Account Holder"_s, a.holderName);
    addInfo(u"UPI ID"_s, a.upiId);
    fields->addStretch();
    layout->addLayout(fields);
    p.detail.replace(detail);
}

void BankAccountsScreen::renderTxns(Parts &p, const BankAccountsState &s)
{
    // The transactions card: a table kept across reloads of the same account, so its search and sort stay.
    const BankAccount *account = s.selected();
    p.txnExport->setVisible(!s.txns.isEmpty());
    const std::optional<Parts::TxnsDrawn> now = account
        ? std::optional<Parts::TxnsDrawn>({account->id, s.txnStatus, s.txns.isEmpty()})
        : std::nullopt;
    // The right view is already up when account, status and emptiness are unchanged. The rows may
    // still differ, say 12 transactions instead of 11, so an existing table is given the new ones.
    if (!changed(p.txnsDrawn, now)) {
        if (p.table)
            p.table->setTxns(s.txns);
        return;
    }
    const bool keepTable = p.table && s.txnStatus == LoadStatus::success && !s.txns.isEmpty() && account
        && p.table->property("account").toString() == account->id;
    if (keepTable) {
        p.table->setTxns(s.txns);
        return;
    }
    // Cleared before the slot changes its widget, so the pointer does not stay behind on a table
    // that has been replaced.
    p.table = nullptr;
    if (!account) {
        p.txns.replace(nullptr);
        return;
    }
    // Copied for the retry callback, because `account` points into a state that may be replaced
    // before the user clicks.
    const QString accountId = account->id;
    std::weak_ptr<BankAccountsBloc> weak = m_bloc.shared();
    QWidget *view = nullptr;
    // The order of the cases matters. Failure comes first, then any other status short of success
    // counts as loading, so "No transactions to show" appears only after a successful load and not
    // while the rows are still on their way.
    if (s.txnStatus == LoadStatus::failure) {
        // Retry sends the selection of the same account again.
        view = new ErrorRetry(s.error.value_or(u"Could not load"_s), [weak, accountId] {
            if (auto bloc = weak.lock())
                bloc->add(BankAccountSelected {accountId});
        });
    } else if (s.txnStatus != LoadStatus::success) {
        view = new LoadingView;
    } else if (s.txns.isEmpty()) {
        view = new EmptyState(AppIcons::named(u"receipt_long"_s), u"No transactions to show"_s);
    } else {
        p.table = new MoneyTxnTable(
            s.txns, m_deps.links, [this](const MoneyTxn &txn) { deleteAdjustment(txn); }, std::nullopt,
            content());
        p.table->setProperty("account", accountId);
        view = p.table;
    }
    p.txns.replace(view);
}

void BankAccountsScreen::orderTabs(const Parts &p)
{
    // Rebuilt parts join the focus chain at its end; put them back in reading order: the search, the
    // accounts, the chosen account's buttons, then its transactions.
    QList<QWidget *> chain {p.search};
    for (QPushButton *row : accountRows())
        chain << row;
    // With no account chosen there is neither a card nor a table, and the chain ends with the
    // account rows.
    if (QWidget *detail = p.detail.widget()) {
        for (const QString &name : {u"Edit account"_s, u"Delete account"_s, u"Deposit / Withdraw"_s})
            chain << detail->findChild<QWidget *>(name);
    }
    // The table is missing while the card shows another view, so its search box and rows join the
    // chain only when they exist.
    if (p.table && p.table->table())
        chain << p.table->table()->searchBox() << p.table->table()->tableView();
    chainTabs(chain);
}

void BankAccountsScreen::openAccount(const QString &id)
{
    const BankAccount *account = held(id);
    if (!account)
        return;
    // The name is used before the event is added, because `account` points into the state that the
    // event may replace.
    noteOpened(account->name);
    m_bloc->add(BankAccountSelected {id});
    // Choosing the account that is already selected may bring no new state, yet in a narrow window
    // its detail still has to come forward, so the screen is drawn here directly.
    render(m_bloc->state());
}

void BankAccountsScreen::closeNarrowDetail()
{
    // The base brings the list back first; then its first row takes the focus, so the keyboard
    // user can go on from there.
    MasterDetailScreen::closeNarrowDetail();
    if (!accountRows().isEmpty())
        accountRows().first()->setFocus();
}

void BankAccountsScreen::addAccount()
{
    showBankAccountForm(this, m_deps.cashBank);
}

void BankAccountsScreen::editAccount(const QString &id)
{
    // The dialog receives its own copy, so a reload while it is open does not change what is being
    // edited.
    if (const BankAccount *account = held(id))
        showBankAccountForm(this, m_deps.cashBank, *account);
}

void BankAccountsScreen::deleteAccount(const QString &id)
{
    // The account is needed only for the name in the question; if a reload has removed it, nothing
    // is asked.
    const BankAccount *account = held(id);
    if (!account)
        return;
    std::weak_ptr<BankAccountsBloc> weak = m_bloc.shared();
    // The answer comes later, so the callback carries the id and not the account pointer, which
    // may be stale by then.
    confirmDelete(this, QString(u"Delete \""_s + account->name + u"\"?"_s), u"Delete bank account"_s,
                  [weak, id] {
                      if (auto bloc = weak.lock())
                          bloc->add(BankAccountDeleted {id});
                  });
}

void BankAccountsScreen::adjust(const QString &kind, const QString &accountId)
{
    AdjustmentDialogOptions options;
    options.initialKind = kind;
    options.bankAccountId = accountId;
    // All five bank kinds are passed along, not only the one picked from the menu, which is given
    // as the initial kind together with the account.
    showAdjustmentDialog(this, m_deps.cashBank, bankAdjustmentKinds(), options);
}

void BankAccountsScreen::deleteAdjustment(const MoneyTxn &txn)
{
    std::weak_ptr<BankAccountsBloc> weak = m_bloc.shared();
    // Only the transaction's id is kept for the answer, since `txn` is a reference that need not
    // last until the user confirms.
    confirmDeleteAdjustment(this, txn, [weak, id = txn.id] {
        if (auto bloc = weak.lock())
            bloc->add(BankAdjustmentDeleted {id});
    });
}

} // namespace orvane

#include "moc_bank_accounts_screen.cpp"
