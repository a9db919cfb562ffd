/*
 * Shows the payments of one direction as a table or a narrow list, with a total, search, period
 * choice and export. User input becomes events on the bloc, and each new state comes back through
 * render(), which refreshes the range, total, error and body. Row taps, row menus, the receipt
 * button and keyboard commands all meet in choose(), which opens the form, goes to the receipt,
 * sends it or asks before a delete. Work outside the list goes through the Services callbacks,
 * several of which may be unset.
 */
#include "features/payments/payments_screen.h"

#include "core/keyboard/app_command.h"
#include "core/keyboard/focus_markers.h"
#include "core/keyboard/keyboard_scope.h"
#include "features/payments/payment_list_rules.h"
#include "features/payments/payments_model.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/design/app_text.h"
#include "shared/export_menu.h"
#include "shared/format.h"
#include "shared/paged_data_table.h"
#include "shared/tap_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

// The bloc is built from m_services and m_kind, not from the moved-from parameters. This relies on
// both members being declared before m_bloc in the class, since members are initialised in
// declaration order.
PaymentsScreen::PaymentsScreen(PaymentKind kind, Services services, QWidget *parent)
    : RecordListScreen(parent)
    , m_kind(std::move(kind))
    , m_services(std::move(services))
    , m_bloc(std::make_shared<PaymentsBloc>(*m_services.payments, *m_services.bus, m_kind.type))
{
    setObjectName(u"paymentsScreen"_s);
    PaymentsBloc *bloc = m_bloc.get();
    QPointer<PaymentsScreen> self(this);
    // Builds a handler that looks up the current row when the command fires, not when it is
    // registered. Without a current row the command does nothing.
    const auto onCurrent = [this](PaymentAction action) {
        return [this, action] {
            if (auto payment = currentPayment())
                choose(*payment, action);
        };
    };
    Setup setup;
    setup.title = m_kind.label;
    setup.addText = u"Add "_s + m_kind.label;
    setup.addObjectName = u"addPayment"_s;
    setup.searchBesideHeading = true;
    setup.emptyIcon = u"account_balance_wallet"_s;
    setup.emptyText = u"No payments were recorded in this period."_s;
    setup.sortColumn = PaymentsModel::date;
    setup.stretchColumn = PaymentsModel::party;
    setup.actionsFitHeading = true;
    setup.range = bloc->state().range;
    setup.periodChanged = [bloc](const PeriodRange &range) {
        bloc->add(PaymentsPeriodChanged {range});
    };
    setup.searchChanged = [bloc](const QString &text) {
        bloc->add(PaymentsSearchChanged {text});
    };
    // Guarded by a QPointer, so an export asked for after the screen is gone yields an empty
    // table.
    setup.exportRows = [self] {
        return self ? self->exportData() : TableExport {};
    };
    setup.dialogs = m_services.dialogs;
    setup.firmName = m_services.firmName;
    reloadWith(setup, m_bloc.shared(), PaymentsRequested {});
    setup.handlers = {
        {AppCommand::newRecord,
         [this] {
             openForm(std::nullopt);
         }},
        {AppCommand::refresh,
         [bloc] {
             bloc->add(PaymentsRequested {});
         }},
        {AppCommand::edit, onCurrent(PaymentAction::edit)},
        {AppCommand::editSelected, onCurrent(PaymentAction::edit)},
        {AppCommand::print, onCurrent(PaymentAction::receipt)},
        {AppCommand::delete_, onCurrent(PaymentAction::remove)},
    };
    // The struct is moved away here, so every field has to be filled in before this call.
    setUp(std::move(setup));

    m_bloc.bind(this, &PaymentsScreen::render);
    // Draws the state the bloc already has, before the first load is requested on the next line.
    render(bloc->state());
    bloc->add(PaymentsRequested {});
}

PaymentsScreen::~PaymentsScreen() = default;

void PaymentsScreen::openForm(std::optional<Payment> payment)
{
    if (m_services.openForm)
        m_services.openForm(this, std::move(payment));
}

// Two separate flags go to showBody(): whether the period has payments, and whether any pass the
// search. That keeps an empty period distinct from a search without matches.
void PaymentsScreen::render(const PaymentsState &s)
{
    showRange(s.range);
    noteError(s.errorRev, s.error, !s.payments.isEmpty());
    exportMenu()->setVisible(!s.payments.isEmpty());
    // Covers the whole period even while a search is active. With base amounts 100, 200 and 300
    // and a search that matches only the first, the card still reads 600.
    const double total = s.total();
    showSummary(u"Total Amount"_s, money(total), {{m_kind.paidLabel, money(total)}});
    showBody(s.status, s.error, !s.payments.isEmpty(), !s.visible().isEmpty());
}

void PaymentsScreen::addRecord()
{
    openForm(std::nullopt);
}

RecordTableModel<Payment> *PaymentsScreen::makeModel(QWidget *parent)
{
    return new PaymentsModel(m_kind, parent);
}

QList<Payment> PaymentsScreen::visibleRecords() const
{
    return m_bloc->state().visible();
}

void PaymentsScreen::activate(const Payment &payment)
{
    choose(payment, PaymentAction::edit);
}

// Builds a fresh widget tree from the payments visible now. Each row's callback holds its own copy
// of the payment, so it does not depend on the bloc's list staying unchanged.
QWidget *PaymentsScreen::narrowList()
{
    const QList<Payment> payments = m_bloc->state().visible();
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const Payment &payment : payments) {
        auto *divider = new QFrame(list);
        divider->setFrameShape(QFrame::HLine);
        rows->addWidget(divider);
        auto *row = new TapRow([this, payment] { choose(payment, PaymentAction::edit); }, list);
        row->setObjectName(u"paymentRow"_s);
        row->setAccessibleName(payment.partyName + u" "_s + payment.number);
        markListRow(row);
        auto *line = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(row);
        // The name is cut to 260 pixels in the label's current font. The row's accessible name,
        // set above, keeps it in full.
        name->setText(name->fontMetrics().elidedText(payment.partyName, Qt::ElideRight, 260));
        texts->addWidget(name);
        auto *subtitle = new QLabel(u"#"_s + payment.number + u" · "_s + displayDateOr(payment.paymentDate)
                                        + u" · "_s + payment_list::modeText(payment),
                                    row);
        AppText::setRole(subtitle, AppText::Role::muted);
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto *amount = new QLabel(payment_list::amountText(payment, payment.amount), row);
        AppText::setRole(amount, AppText::Role::strong);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(amount);
        // The menu is a child of the row, so it is destroyed together with it.
        line->addWidget(moreButton(menuFor(payment, row), row));
        rows->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay at the top and are not spread out.
    rows->addStretch();
    return list;
}

// The payment is copied out of the model, because the record index may point to another payment
// after a reload or a sort.
QWidget *PaymentsScreen::actionsCell(int record, QWidget *parent)
{
    const Payment payment = recordAt(record);
    auto *cell = new QWidget(parent);
    // The id in the object name lets the cell of one given payment be found.
    cell->setObjectName(u"actions-"_s + payment.id);
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto *receipt = new QToolButton(cell);
    receipt->setObjectName(u"receipt"_s);
    receipt->setIcon(AppIcons::printer());
    receipt->setToolTip(u"Receipt / Print"_s);
    receipt->setAccessibleName(u"Receipt / Print"_s);
    receipt->setAutoRaise(true);
    connect(receipt, &QToolButton::clicked, this,
            [this, payment] { choose(payment, PaymentAction::receipt); });
    row->addWidget(receipt);
    row->addWidget(moreButton(menuFor(payment, cell), cell));
    row->addStretch();
    return cell;
}

// The entries depend on the kind and on whether a receipt sender is set. Each triggered entry
// passes through choose() with its own copies of payment and action, which outlast the loop
// variables.
QMenu *PaymentsScreen::menuFor(const Payment &payment, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (const PaymentMenuEntry &entry : payment_list::menuOf(m_kind, bool(m_services.sendReceipt))) {
        const PaymentAction action = entry.action;
        connect(menu->addAction(entry.text), &QAction::triggered, this,
                [this, payment, action] { choose(payment, action); });
    }
    return menu;
}

// Exports what the search leaves visible, so unlike the total card it shrinks with the search.
TableExport PaymentsScreen::exportData() const
{
    const PaymentsState &s = m_bloc->state();
    return payment_list::exportOf(m_kind, s.range, s.visible());
}

std::optional<Payment> PaymentsScreen::currentPayment() const
{
    return currentEntry();
}

void PaymentsScreen::choose(const Payment &payment, PaymentAction action)
{
    switch (action) {
    case PaymentAction::edit:
        openForm(payment);
        return;
    // The receipt is a page of its own, reached by route; without `go` the command is ignored.
    case PaymentAction::receipt:
        if (m_services.go)
            m_services.go(payment_list::receiptRoute(m_kind, payment));
        return;
    case PaymentAction::send:
        // The kind is tested here as well as the callback, so an outgoing payment never sends a
        // receipt, even when a sender is set.
        if (m_services.sendReceipt && m_kind == PaymentKind::paymentIn())
            m_services.sendReceipt(this, payment, payment_list::sendMessage(payment));
        return;
    case PaymentAction::remove:
        askDelete(payment);
        return;
    }
}

// The answer may come after the screen has closed, so the callback holds a weak pointer to the
// bloc and a copy of the id, and not the screen. If the bloc is gone by then, no delete is
// requested.
void PaymentsScreen::askDelete(const Payment &payment)
{
    QPointer<PaymentsBloc> weakBloc(m_bloc.get());
    const QString id = payment.id;
    confirmDelete(this, payment_list::deleteQuestion(payment), payment_list::deleteTitle(m_kind),
                  [weakBloc, id] {
                      if (weakBloc)
                          weakBloc->add(PaymentDeleted {id});
                  });
}

} // namespace orvane

#include "moc_payments_screen.cpp"
