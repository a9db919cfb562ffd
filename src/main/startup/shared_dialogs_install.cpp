#include "main/startup/shared_dialogs_install.h"

#include "data/models/payment_kind.h"
#include "features/lock/pin_dialog.h"
#include "features/payments/link_payments_dialog.h"
#include "features/payments/payment_form_dialog.h"
#include "features/payments/payments_area.h"
#include "features/platform/change_password_dialog.h"
#include "features/tally/tally_pages.h"
#include "shared/notices.h"
#include "shell/app_context.h"

#include <QPointer>

#include <QCoroTask>

namespace orvane {

namespace {

void installPaymentForm(SharedDialogs &dialogs)
{
    dialogs.paymentForm = [](AppContext &app, QWidget *parent, QString type, std::optional<QString> partyId,
                             std::optional<Payment> payment, std::function<void(const Payment &)> onSaved) {
        const PaymentKind &kind = PaymentKind::of(payment ? payment->type : type);
        showPaymentForm(parent, app.area<PaymentsArea>().formDeps(), kind, std::move(partyId),
                        std::move(payment), std::move(onSaved));
    };
}

QCoro::Task<> openStored(AppContext &app, QPointer<QWidget> parent, QString paymentId)
{
    PaymentsArea &area = app.area<PaymentsArea>();
    std::optional<Payment> payment;
    try {
        payment = co_await area.payments.get(paymentId);
    } catch (...) {
        if (parent)
            showError(parent, std::current_exception());
        co_return;
    }
    if (parent)
        showPaymentForm(parent, area.formDeps(), PaymentKind::of(payment->type), std::nullopt, payment);
}

void installStoredPaymentForm(SharedDialogs &dialogs)
{
    dialogs.storedPaymentForm = [](AppContext &app, QWidget *parent, QString paymentId) {
        auto task = openStored(app, parent, std::move(paymentId));
        Q_UNUSED(task);
    };
}

void installLinkPayments(SharedDialogs &dialogs)
{
    dialogs.linkPayments = [](AppContext &app, QWidget *parent, QString invoiceId, QString title) {
        showLinkPaymentsDialog(parent, app.area<PaymentsArea>().payments, std::move(invoiceId),
                               std::move(title));
    };
}

void installAccountDialogs(SharedDialogs &dialogs)
{
    dialogs.pinDialog = [](AppContext &app, QWidget *parent, bool hasPin, bool remove) {
        if (app.lock())
            showPinDialog(parent, app.lock(), hasPin, remove);
    };
    dialogs.changePassword = [](AppContext &app, QWidget *parent) {
        showChangePasswordDialog(parent, app.auth());
    };
}

void installTallyCards(SharedDialogs &dialogs)
{
    dialogs.tallyCards = [](AppContext &app, Router &router) {
        return makeTallyCards(app, router);
    };
}

} // namespace

void installSharedDialogs(AppContext &app)
{
    installPaymentForm(app.sharedDialogs());
    installStoredPaymentForm(app.sharedDialogs());
    installLinkPayments(app.sharedDialogs());
    installAccountDialogs(app.sharedDialogs());
    installTallyCards(app.sharedDialogs());
}

} // namespace orvane
