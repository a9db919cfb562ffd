#include "features/cash_bank/cash_bank_area.h"

#include "shell/app_context.h"

namespace orvane {

CashBankArea::CashBankArea(AppContext &app)
    : cashBank(app.client(), app.bus())
    , payments(app.client(), app.bus())
{
    // A payment's row opens the payment dialog when the payments area offers it.
    if (app.sharedDialogs().paymentForm) {
        openPayment = [&app](QWidget *context, const Payment &payment) {
            app.sharedDialogs().paymentForm(app, context, payment.type, std::nullopt, payment, {});
        };
    }
    if (app.sharedDialogs().journalForm) {
        openJournal = [&app](QWidget *context, const QString &entryId) {
            app.sharedDialogs().journalForm(app, context, entryId);
        };
    }
}

} // namespace orvane
