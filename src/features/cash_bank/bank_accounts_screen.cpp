#include "features/cash_bank/bank_accounts_screen.h"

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
#include "shared/design/app_colors.h"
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
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

QString balanceColor(double balance)
{
    return (balance < 0 ? AppColors::error() : AppColors::success()).name();
}

AppText::Role balanceTone(double balance)
{
    return balance < 0 ? AppText::Role::negative : AppText::Role::positive;
}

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

QString accountSignature(const BankAccount &a)
{
    return QStringList {a.id,
                        a.name,
                        QString::number(a.balance, 'f', 2),
                        a.bankName.value_or(QString()),
                        a.accountNumber.value_or(QString()),
                        a.ifsc.value_or(QString()),
                        a.holderName.value_or(QString()),
                        a.upiId.value_or(QString())}
        .join(u'\x1f');
}

} // namespace

BankAccountsScreen::BankAccountsScreen(CashBankDeps deps, QWidget *parent)
    : MasterDetailScreen(parent)
    , m_deps(std::move(deps))
    , m_bloc(std::make_shared<BankAccountsBloc>(m_deps.cashBank, m_deps.bus))
{
    std::weak_ptr<BankAccountsBloc> weak = m_bloc.shared();
    Setup setup;
    // The new-record key (Ctrl+N unless the user chose another) adds an account, as "Add Bank" does.
    setup.scopeName = u"Bank accounts"_s;
    setup.addRecord = [this] {
        addAccount();
    };
    setup.reload = [weak] {
        if (auto bloc = weak.lock())
            bloc->add(BankAccountsRequested {});
    };
    setup.holder = weak;
    setUp(std::move(setup));
    m_bloc.bind(this, &BankAccountsScreen::render);
    m_bloc->add(BankAccountsRequested {});
    render(m_bloc->state());
}

BankAccountsScreen::~BankAccountsScreen() = default;

void BankAccountsScreen::forgetContent()
{
    m_emptyCard = nullptr;
    m_master = nullptr;
    m_search = nullptr;
    m_listLayout = nullptr;
    m_listBody = nullptr;
    m_listSignature.clear();
    m_detailHolder = nullptr;
    m_detail = nullptr;
    m_detailSignature.clear();
    m_txnHolder = nullptr;
    m_txnView = nullptr;
    m_txnSignature.clear();
    m_table = nullptr;
}

void BankAccountsScreen::renderAgain()
{
    render(m_bloc->state());
}

void BankAccountsScreen::render(const BankAccountsState &s)
{
    const bool newError = takeNewError(s.errorRev);
    if (!showContent(s.status, !s.accounts.isEmpty(), s.error))
        return;
    m_emptyCard->setVisible(s.accounts.isEmpty());
    m_master->setVisible(!s.accounts.isEmpty());
    renderList(s);
    renderDetail(s);
    placeDetail(!s.accounts.isEmpty(),
                s.selected() ? std::optional<QString>(s.selected()->name) : std::nullopt);
    orderTabs();
    if (newError && s.status == LoadStatus::success && s.error)
        showError(this, *s.error);
}

QWidget *BankAccountsScreen::buildContent()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(u"Banks"_s, page);
    AppText::setRole(title, AppText::Role::pageTitle);
    header->addWidget(title);
    header->addStretch();
    std::weak_ptr<BankAccountsBloc> weak = m_bloc.shared();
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

    m_emptyCard = card(page);
    auto *emptyLayout = new QVBoxLayout(m_emptyCard);
    emptyLayout->addWidget(new EmptyState(AppIcons::named(u"account_balance"_s), u"No bank accounts yet"_s,
                                          u"Add your bank accounts to track UPI, card and bank payments."_s,
                                          EmptyState::Action {u"Add Bank"_s,
                                                              [this] {
                                                                  addAccount();
                                                              }},
                                          m_emptyCard));
    layout->addWidget(m_emptyCard, 1);

    // In a narrow window the chosen account's detail stands in place of the list, under a bar that leads
    // back to it.
    layout->addWidget(backBar(page));

    m_master = new QWidget(page);
    auto *master = new QBoxLayout(isWide(this) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_master);
    master->setContentsMargins(0, 0, 0, 0);
    QFrame *listCard = this->listCard(m_master);
    auto *listColumn = new QVBoxLayout(listCard);
    m_search = new QLineEdit(listCard);
    m_search->setPlaceholderText(u"Search by account"_s);
    setTextInputAction(m_search, TextInputAction::search); // Ctrl+F comes here
    m_search->setAccessibleName(u"Search by account"_s);
    m_search->addAction(AppIcons::search(), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_bloc->add(BankAccountsSearchChanged {text}); });
    listColumn->addWidget(m_search);
    m_listLayout = new QVBoxLayout;
    listColumn->addLayout(m_listLayout, 1);
    master->addWidget(listCard);

    QScrollArea *scroll = detailColumn(m_master);
    auto *detailPage = new QWidget(scroll);
    auto *detailColumn = new QVBoxLayout(detailPage);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    m_detailHolder = new QVBoxLayout;
    detailColumn->addLayout(m_detailHolder);
    auto *txnCard = card(detailPage);
    auto *txnLayout = new QVBoxLayout(txnCard);
    auto *txnHeader = new QHBoxLayout;
    auto *txnTitle = new QLabel(u"Transactions"_s, txnCard);
    AppText::setRole(txnTitle, AppText::Role::bold);
    txnHeader->addWidget(txnTitle);
    txnHeader->addStretch();
    auto *txnExport = new ExportMenu(
        [weak] {
            auto bloc = weak.lock();
            if (!bloc || !bloc->state().selected())
                return moneyTxnExport(u"Transactions"_s, {});
            return moneyTxnExport(QString(bloc->state().selected()->name + u" transactions"_s),
                                  bloc->state().txns);
        },
        m_deps.dialogs, m_deps.firmName, txnCard);
    txnExport->setObjectName(u"txnExport"_s);
    txnHeader->addWidget(txnExport);
    txnLayout->addLayout(txnHeader);
    m_txnHolder = new QVBoxLayout;
    txnLayout->addLayout(m_txnHolder, 1);
    detailColumn->addWidget(txnCard, 1);
    scroll->setWidget(detailPage);
    master->addWidget(scroll, 1);
    layout->addWidget(m_master, 1);

    attachRefresh(page);
    return page;
}

void BankAccountsScreen::renderList(const BankAccountsState &s)
{
    const QList<BankAccount> visible = s.visible();
    const bool wide = isWide(this);
    QStringList parts {s.selectedId.value_or(QString()), wide ? u"w"_s : u"n"_s};
    for (const BankAccount &a : visible)
        parts << accountSignature(a);
    const QString signature = parts.join(u'\x1e');
    if (signature == m_listSignature)
        return;
    m_listSignature = signature;
    const bool hadFocus = m_listBody && m_listBody->isAncestorOf(focusWidget());
    if (m_listBody) {
        m_listBody->hide();
        m_listBody->deleteLater();
    }
    const std::optional<QString> chosen = s.selectedId;
    m_listBody = PagedListPane::create<BankAccount>(
        visible, {u"Account Name"_s, u"Amount"_s},
        {[](const BankAccount &a) { return QVariant(a.name.toLower()); },
         [](const BankAccount &a) {
             return QVariant(a.balance);
         }},
        [this, chosen, wide](const BankAccount &a) -> QWidget * {
            auto *row = new AccountRowButton(a.name, money(std::abs(a.balance)), balanceTone(a.balance));
            row->setObjectName(QString(u"account:"_s + a.id));
            row->setChosen(wide && chosen == a.id);
            QObject::connect(row, &QPushButton::clicked, this, [this, a] { openAccount(a); });
            return row;
        },
        u"No matching accounts"_s);
    m_listLayout->addWidget(m_listBody, 1);
    m_listBody->show(); // shown with its card, also when the card is hidden now (a narrow detail)
    if (hadFocus && chosen) {
        if (auto *row = m_listBody->findChild<QPushButton *>(QString(u"account:"_s + *chosen)))
            row->setFocus();
    }
}

QList<QPushButton *> BankAccountsScreen::accountRows() const
{
    QList<QPushButton *> rows;
    if (!m_listBody)
        return rows;
    for (QPushButton *button : m_listBody->findChildren<QPushButton *>()) {
        if (button->objectName().startsWith(u"account:"_s) && !button->isHidden())
            rows << button;
    }
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    return rows;
}

void BankAccountsScreen::renderDetail(const BankAccountsState &s)
{
    const BankAccount *account = s.selected();
    const QString signature = account ? accountSignature(*account) : QString();
    if (signature != m_detailSignature) {
        m_detailSignature = signature;
        if (m_detail) {
            m_detail->hide();
            m_detail->deleteLater();
            m_detail = nullptr;
        }
        if (account) {
            const BankAccount a = *account;
            auto *detail = card(content());
            detail->setObjectName(u"accountDetail"_s);
            auto *layout = new QVBoxLayout(detail);
            auto *top = new QHBoxLayout;
            auto *name = new QLabel(a.name, detail);
            AppText::setRole(name, AppText::Role::heading);
            top->addWidget(name, 1);
            auto *edit = new QToolButton(detail);
            edit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
            edit->setToolTip(u"Edit account"_s);
            edit->setAccessibleName(u"Edit account"_s);
            edit->setObjectName(u"Edit account"_s);
            connect(edit, &QToolButton::clicked, this, [this, a] { editAccount(a); });
            top->addWidget(edit);
            auto *remove = new QToolButton(detail);
            remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
            remove->setToolTip(u"Delete account"_s);
            remove->setAccessibleName(u"Delete account"_s);
            remove->setObjectName(u"Delete account"_s);
            connect(remove, &QToolButton::clicked, this, [this, a] { deleteAccount(a); });
            top->addWidget(remove);
            auto *menuButton = new QPushButton(u"Deposit / Withdraw"_s, detail);
            menuButton->setObjectName(u"Deposit / Withdraw"_s);
            AppButtons::apply(menuButton, AppButtons::Style::outlined);
            auto *menu = new QMenu(menuButton);
            for (const QString &kind : bankAdjustmentKinds()) {
                const AdjustmentKind *k = adjustmentKind(kind);
                menu->addAction(k->label, this, [this, kind, id = a.id] { adjust(kind, id); });
            }
            menuButton->setMenu(menu);
            top->addWidget(menuButton);
            layout->addLayout(top);
            auto *fields = new QHBoxLayout;
            fields->addWidget(new InfoField(u"Balance"_s, money(std::abs(a.balance)),
                                            QColor(balanceColor(a.balance)), detail));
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
            m_detailHolder->addWidget(detail);
            m_detail = detail;
        }
    }

    // The transactions card: a table kept across reloads of the same account, so its search and sort stay.
    const QString txnSignature = account ? QString(account->id + u"|"_s + QString::number(int(s.txnStatus))
                                                   + (s.txns.isEmpty() ? u"|empty"_s : u"|rows"_s))
                                         : QString();
    if (content()) {
        if (auto *txnExport = content()->findChild<QWidget *>(u"txnExport"_s))
            txnExport->setVisible(!s.txns.isEmpty());
    }
    if (txnSignature == m_txnSignature) {
        if (m_table)
            m_table->setTxns(s.txns);
        return;
    }
    m_txnSignature = txnSignature;
    const bool keepTable = m_table && s.txnStatus == LoadStatus::success && !s.txns.isEmpty() && account
        && m_table->property("account").toString() == account->id;
    if (keepTable) {
        m_table->setTxns(s.txns);
        return;
    }
    if (m_txnView) {
        m_txnView->hide();
        m_txnView->deleteLater();
        m_txnView = nullptr;
        m_table = nullptr;
    }
    if (!account)
        return;
    const QString accountId = account->id;
    std::weak_ptr<BankAccountsBloc> weak = m_bloc.shared();
    if (s.txnStatus == LoadStatus::failure) {
        m_txnView = new ErrorRetry(s.error.value_or(u"Could not load"_s), [weak, accountId] {
            if (auto bloc = weak.lock())
                bloc->add(BankAccountSelected {accountId});
        });
    } else if (s.txnStatus != LoadStatus::success) {
        m_txnView = new LoadingView;
    } else if (s.txns.isEmpty()) {
        m_txnView = new EmptyState(AppIcons::named(u"receipt_long"_s), u"No transactions to show"_s);
    } else {
        m_table = new MoneyTxnTable(
            s.txns, m_deps.links, [this](const MoneyTxn &txn) { deleteAdjustment(txn); }, std::nullopt,
            content());
        m_table->setProperty("account", accountId);
        m_txnView = m_table;
    }
    m_txnHolder->addWidget(m_txnView);
}

void BankAccountsScreen::orderTabs()
{
    // Rebuilt parts join the focus chain at its end; put them back in reading order: the search, the
    // accounts, the chosen account's buttons, then its transactions.
    QList<QWidget *> chain {m_search};
    for (QPushButton *row : accountRows())
        chain << row;
    if (m_detail) {
        for (const QString &name : {u"Edit account"_s, u"Delete account"_s, u"Deposit / Withdraw"_s}) {
            if (auto *button = m_detail->findChild<QWidget *>(name))
                chain << button;
        }
    }
    if (m_table && m_table->table())
        chain << m_table->table()->searchBox() << m_table->table()->tableView();
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void BankAccountsScreen::openAccount(const BankAccount &account)
{
    noteOpened(account.name);
    m_bloc->add(BankAccountSelected {account.id});
    render(m_bloc->state());
}

void BankAccountsScreen::closeNarrowDetail()
{
    MasterDetailScreen::closeNarrowDetail();
    if (!accountRows().isEmpty())
        accountRows().first()->setFocus();
}

void BankAccountsScreen::addAccount()
{
    showBankAccountForm(this, m_deps.cashBank);
}

void BankAccountsScreen::editAccount(const BankAccount &account)
{
    showBankAccountForm(this, m_deps.cashBank, account);
}

void BankAccountsScreen::deleteAccount(const BankAccount &account)
{
    std::weak_ptr<BankAccountsBloc> weak = m_bloc.shared();
    confirmDelete(this, QString(u"Delete \""_s + account.name + u"\"?"_s), u"Delete bank account"_s,
                  [weak, id = account.id] {
                      if (auto bloc = weak.lock())
                          bloc->add(BankAccountDeleted {id});
                  });
}

void BankAccountsScreen::adjust(const QString &kind, const QString &accountId)
{
    AdjustmentDialogOptions options;
    options.initialKind = kind;
    options.bankAccountId = accountId;
    showAdjustmentDialog(this, m_deps.cashBank, bankAdjustmentKinds(), options);
}

void BankAccountsScreen::deleteAdjustment(const MoneyTxn &txn)
{
    std::weak_ptr<BankAccountsBloc> weak = m_bloc.shared();
    confirmDeleteAdjustment(this, txn, [weak, id = txn.id] {
        if (auto bloc = weak.lock())
            bloc->add(BankAdjustmentDeleted {id});
    });
}

} // namespace orvane

#include "moc_bank_accounts_screen.cpp"
