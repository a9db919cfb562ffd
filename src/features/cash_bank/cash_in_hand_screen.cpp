/*
 * Shows the cash balance above a list of cash movements and lets the user adjust cash or delete an
 * adjustment. The constructor builds the header and the page's parts, binds the cubit, draws its
 * current state and only then starts the load, so there is something on screen before the answer
 * arrives. Later states come through render, which updates the balance and hands the state on to
 * the page.
 */
#include "features/cash_bank/cash_in_hand_screen.h"

#include "features/cash_bank/adjustment_dialog.h"
#include "features/cash_bank/adjustment_kinds.h"
#include "features/cash_bank/cash_cubit.h"
#include "features/cash_bank/money_list_page.h"
#include "features/cash_bank/open_money_txn.h"
#include "shared/app_icons.h"
#include "shared/design/app_buttons.h"
#include "shared/design/app_text.h"
#include "shared/empty_state.h"
#include "shared/format.h"
#include "shared/page_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvane {

CashInHandScreen::CashInHandScreen(CashBankDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_deps(std::move(deps))
    , m_cubit(std::make_shared<CashCubit>(m_deps.cashBank, m_deps.bus))
{
    auto *header = new QWidget;
    auto *line = new QHBoxLayout(header);
    auto *title = new QLabel(u"Cash In Hand"_s, header);
    AppText::setRole(title, AppText::Role::pageTitle);
    line->addWidget(title);
    m_balance = new QLabel(header);
    m_balance->setObjectName(u"balance"_s);
    line->addWidget(m_balance);
    line->addStretch();
    m_adjust = new QPushButton(u"Adjust Cash"_s, header);
    AppButtons::apply(m_adjust, AppButtons::Style::filled);
    connect(m_adjust, &QPushButton::clicked, this, &CashInHandScreen::adjustCash);
    line->addWidget(m_adjust);

    MoneyListPage::Parts parts;
    parts.exportTitle = u"Cash in hand"_s;
    parts.header = header;
    parts.makeEmpty = [] {
        return new EmptyState(AppIcons::named(u"receipt_long"_s), u"No cash transactions yet"_s,
                              u"Cash sales, payments and expenses will appear here."_s);
    };
    parts.makeTable = [this](const MoneyListState &s) {
        return new MoneyTxnTable(
            s.txns, m_deps.links, [this](const MoneyTxn &txn) { deleteAdjustment(txn); }, std::nullopt, this);
    };
    // The member is a reference, so this is the address of the shared dialogs object, not of a
    // copy held by the screen.
    parts.dialogs = &m_deps.dialogs;
    parts.firmName = m_deps.firmName;
    m_page = new MoneyListPage(m_cubit.shared(), std::move(parts), this);
    // The new-record key opens "Adjust Cash".
    fillWithPage(this, u"Cash in hand"_s, m_page, [this] { adjustCash(); });
    // Bound before the load starts, so that no state the load emits is missed.
    m_cubit.bind(this, &CashInHandScreen::render);
    render(m_cubit->state());
    // Nothing awaits the task: a QCoro coroutine runs on after its handle is dropped, and the
    // outcome arrives as a state.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

CashInHandScreen::~CashInHandScreen() = default;

void CashInHandScreen::render(const MoneyListState &s)
{
    m_balance->setText(money(s.balance));
    // Zero counts as positive: 0 and 250 get the positive role, -250 the negative one.
    AppText::setRoles(
        m_balance,
        {s.balance < 0 ? AppText::Role::negative : AppText::Role::positive, AppText::Role::display});
    m_page->render(s);
}

void CashInHandScreen::adjustCash()
{
    showAdjustmentDialog(this, m_deps.cashBank, cashAdjustmentKinds());
}

void CashInHandScreen::deleteAdjustment(const MoneyTxn &txn)
{
    // The answer to the confirmation may come after the cubit has gone, so the callback holds a
    // weak pointer and its own copy of the id.
    std::weak_ptr<CashCubit> weak = std::static_pointer_cast<CashCubit>(m_cubit.shared());
    confirmDeleteAdjustment(this, txn, [weak, id = txn.id] {
        if (auto cubit = weak.lock()) {
            auto task = cubit->deleteAdjustment(id);
            Q_UNUSED(task);
        }
    });
}

} // namespace orvane

#include "moc_cash_in_hand_screen.cpp"
