/*
 * Shows the stack page that fits the cubit's state and turns changes of the submit status into
 * notices, focus moves and navigation. States come in through `render`, which picks the page and
 * then hands the state to `noticeAfterSave`. The status seen last is kept between calls, so a
 * state emitted for another reason repeats no notice. The stack and its pages must exist before
 * the cubit is bound, since rendering uses them.
 */
#include "features/pos/pos_screen.h"

#include "core/keyboard/keyboard_scope.h"
#include "core/keyboard/scan_field.h"
#include "core/routing/location.h"
#include "features/pos/bill_panel.h"
#include "features/pos/item_picker.h"

#include "features/pos/pos_view.h"
#include "shared/app_icons.h"
#include "shared/confirm_delete.h"
#include "shared/empty_state.h"
#include "shared/form_keys.h"
#include "shared/loading_view.h"
#include "shared/notices.h"
#include "shared/stack_page.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvane {

PosScreen::PosScreen(Services services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_cubit(std::make_shared<PosCubit>(m_services.invoices, m_services.items, m_services.cashBank,
                                         m_services.bus))
{
    setObjectName(u"PosScreen"_s);
    m_stack = new QStackedWidget(this);
    m_loading = new LoadingView(m_stack);
    m_empty = new EmptyState(AppIcons::named(u"storefront"_s), u"Add items to start billing"_s,
                             u"The POS screen bills from your item list."_s,
                             EmptyState::Action {u"Go to Items"_s,
                                                 [this] {
                                                     if (m_services.replace)
                                                         m_services.replace(u"/items"_s);
                                                 }},
                             m_stack);
    m_view = new PosView(
        *m_cubit, [this](const QString &message) { showError(this, message); }, m_stack);
    if (m_services.addBankAccount) {
        m_view->bill()->setOnAddBankAccount([this] { m_services.addBankAccount(this); });
    }
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The save keys (Ctrl+S, F10) save the bill from anywhere on the till, as "Save Bill" does.
    layout->addWidget(FormKeys::scope(
        m_stack,
        [this] {
            // Clicking the button, not calling the cubit, keeps to the button's enabled state:
            // `click()` does nothing while it is disabled. On the other pages of the stack the
            // keys do nothing.
            if (m_stack->currentWidget() == m_view)
                m_view->bill()->saveButton()->click();
        },
        {}, this));

    m_cubit.bind(this, &PosScreen::render);
    render(m_cubit->state());
    // Not awaited: the outcome of the load arrives as states through `render`.
    auto task = m_cubit->load();
    Q_UNUSED(task);
}

void PosScreen::leave(std::function<void()> then)
{
    // The next customer's lines count as well, since they are lost with the screen too. A typed
    // customer name alone asks nothing.
    if (m_cubit->state().cart.isEmpty() && m_cubit->state().nextCart.isEmpty()) {
        then();
        return;
    }
    confirmDiscard(this, std::move(then));
}

QString PosScreen::offlineNotice()
{
    return u"No connection: the bill is kept on this device and goes to the server at the next sync."_s;
}

void PosScreen::render(const PosState &state)
{
    const auto retry = [this] {
        auto task = m_cubit->load();
        Q_UNUSED(task);
    };
    if (showStackLoadPhase(*m_stack, m_loading, m_failure, state.loadStatus, state.error, retry)) {
        // Judged by the whole catalogue, not by what the search finds, so a search without a hit
        // stays on the till.
        if (state.items.isEmpty()) {
            m_stack->setCurrentWidget(m_empty);
        } else {
            m_view->render(state);
            m_stack->setCurrentWidget(m_view);
        }
    }
    // Comes after the page is chosen, because the focus moves depend on whether the till's view is
    // visible.
    noticeAfterSave(state);
}

void PosScreen::noticeAfterSave(const PosState &state)
{
    const SubmitStatus previous = m_lastSubmit;
    // Stored before anything is shown or opened, so that a state arriving meanwhile is compared
    // with this one. After submitting, then success, a further success state returns below without
    // a second notice.
    m_lastSubmit = state.submitStatus;
    if (state.submitStatus == previous)
        return;
    if (state.submitStatus == SubmitStatus::submitting) {
        // The bill's own controls cannot act while it is sent: the scan box takes the focus, so that the
        // next customer's items can be scanned at once, unless the next customer's name is being typed.
        QWidget *focus = QApplication::focusWidget();
        if (m_view->isVisible() && focus != m_view->bill()->customerField())
            m_view->picker()->scanField()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (state.submitStatus == SubmitStatus::failure) {
        showError(this, state.error.value_or(QString()));
    } else if (state.submitStatus == SubmitStatus::success) {
        // The next bill starts at the scan box: the save buttons, disabled while the bill was sent, let
        // the focus go out of the till.
        if (m_view->isVisible())
            m_view->picker()->scanField()->setFocus(Qt::OtherFocusReason);
        if (state.queued) {
            if (m_services.noteQueued)
                m_services.noteQueued();
            showSuccess(this, offlineNotice());
        } else {
            showSuccess(this, u"Bill saved"_s);
            // Only a bill the server stored is opened for printing: a queued one took the branch
            // above, even when printing was asked for.
            if (state.printAfterSave && state.savedId && m_services.push)
                m_services.push(Location::withSegments(u"/sale-invoices"_s, {*state.savedId, u"preview"_s})
                                + u"?layout=thermal"_s);
        }
    }
}

} // namespace orvane

#include "moc_pos_screen.cpp"
