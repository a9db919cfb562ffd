/*
 * Builds the payment repositories on the app's client and wraps its recordSaved in a callback.
 */
#include "features/payments/payments_area.h"

#include "shell/app_context.h"

namespace orvane {

// The callback captures `app` by reference, so `app` must outlive it.
PaymentsArea::PaymentsArea(AppContext &app)
    : payments(app.client(), app.bus())
    , parties(app.client(), app.bus())
    , cashBank(app.client(), app.bus())
    , accounting(app.client(), app.bus())
    , invoices(app.client(), app.bus())
    , files(app.client())
    , dialogs(&app.dialogs())
    , recordSaved([&app](const QString &context, const QString &id) { app.recordSaved(context, id); })
{ }

} // namespace orvane
