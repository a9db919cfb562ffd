#include "features/cash_bank/cash_bank_area.h"

#include "shell/app_context.h"

namespace orvane {

CashBankArea::CashBankArea(AppContext &app)
    : cashBank(app.client(), app.bus())
    , payments(app.client(), app.bus())
{ }

} // namespace orvane
