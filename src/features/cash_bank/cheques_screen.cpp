/*
 * Shows the cheques in a list whose status column carries a button that acts on the row's cheque.
 * An open cheque goes through the deposit dialog, with the accounts taken from the cubit's state,
 * while a closed one is re-opened by the cubit directly. The constructor binds the cubit and draws
 * its current state before it starts the load, and each later state goes straight to the list
 * page.
 */
#include "features/cash_bank/cheques_screen.h"

#include "features/cash_bank/cheque_deposit_dialog.h"
#include "features/cash_bank/cheques_cubit.h"
#include "features/cash_bank/money_list_page.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/notices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

ChequesScreen::ChequesScreen(CashBankDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_cubit(std::make_shared<ChequesCubit>(m_deps.cashBank, m_deps.bus))
{
    auto *header = new QLabel(u"Cheque Details"_s);
    AppText::setRole(header, AppText::Role::pageTitle);
    MoneyListPage::Parts parts;
    parts.exportTitle = u"Cheques"_s;
    parts.header = header;
    parts.makeEmpty = [] {
        // The page's only content then: the keyboard stops on it.
        auto *empty = new EmptyState(AppIcons::named(u"receipt_long"_s), u"No Cheques to Show"_s,
                                     u"You haven't added any cheque transactions yet."_s);
        empty->makeTabStop();
        return empty;
    };
    parts.makeTable = [this](const MoneyListState &s) {
        // The empty argument stands where the cash page passes its delete action, so no such
        // action is given here.
        return new MoneyTxnTable(s.txns, m_deps.links, {},
                                 MoneyTxnTable::ExtraColumn {u"Status"_s,
                                                             [this](const MoneyTxn &txn) {
                                                                 return statusCell(txn);
                                                             }},
                                 this);
    };
    parts.dialogs = &m_deps.dialogs;
    parts.firmName = m_deps.firmName;
    m_page = new MoneyListPage(m_cubit.shared(), std::move(parts), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // The page has to exist by now, because the bound function passes each state to it.
    m_cubit.bind(this, [](ChequesScreen *screen, const MoneyListState &s) { screen->m_page->render(s); });
    m_page->render(m_cubit->state());
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

ChequesScreen::~ChequesScreen() = default;

// Builds one row's status label and button from the same open flag, so the two always agree. An
// open cheque of -500 reads "Open" with "Withdraw", one of 500 reads "Open" with "Deposit", and a
// closed one reads "Closed" with "Re-open" whatever its amount.
QWidget *ChequesScreen::statusCell(const MoneyTxn &txn)
{
    // Made without a parent, so whoever receives the cell has to take ownership.
    auto *cell = new QWidget;
    auto *line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    const bool open = txn.isOpenCheque();
    auto *status = new QLabel(open ? u"Open"_s : u"Closed"_s, cell);
    status->setObjectName(u"status"_s);
    AppText::setRoles(status,
                      {open ? AppText::Role::pending : AppText::Role::positive, AppText::Role::strong});
    line->addWidget(status);
    QString action = u"Re-open"_s;
    if (open)
        action = txn.amount >= 0 ? u"Deposit"_s : u"Withdraw"_s;
    auto *button = new QPushButton(action, cell);
    button->setObjectName(action);
    button->setAccessibleName(action);
    button->setAutoDefault(false);
    AppButtons::apply(button, AppButtons::Style::text);
    // Each handler captures its own copy of the cheque, since the reference passed in need not
    // last until the click.
    if (open)
        connect(button, &QPushButton::clicked, this, [this, txn] { depositOrWithdraw(txn); });
    else
        connect(button, &QPushButton::clicked, this, [this, txn] { reopen(txn); });
    line->addWidget(button);
    return cell;
}

void ChequesScreen::depositOrWithdraw(const MoneyTxn &txn)
{
    const QList<BankAccount> &accounts = m_cubit->state().accounts;
    // With no accounts the dialog's box would be empty and its required choice could not be made,
    // so the user is told what to add first.
    if (accounts.isEmpty()) {
        showError(this, u"Add a bank account first (Cash & Bank → Bank Accounts)."_s);
        return;
    }
    // The dialog reads the list only while it is being built, so a later change of state leaves
    // its choices as they were.
    showChequeDepositDialog(this, m_deps.cashBank, txn, accounts);
}

void ChequesScreen::reopen(const MoneyTxn &txn)
{
    // Starts at once without asking, unlike deleting a cash adjustment.
    auto task = m_cubit->reopen(txn);
    Q_UNUSED(task);
}

} // namespace orvane

#include "moc_cheques_screen.cpp"
