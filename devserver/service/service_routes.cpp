/*
 * Builds the handler object of each API area around one Store, passing on from ServiceLimits just
 * the settings an area takes. Six of the areas (journals, expenses, parties, payments, imports,
 * integrations) are also handed the same Collections object, which is itself one of the members.
 * Once all members exist, the constructor body links accounts to backups through a callback.
 */
#include "service/service_routes.h"

#include "routes/account_routes.h"
#include "routes/backup_routes.h"
#include "routes/cash_bank_routes.h"
#include "routes/collections.h"
#include "routes/dashboard_routes.h"
#include "routes/expense_routes.h"
#include "routes/godown_routes.h"
#include "routes/import_routes.h"
#include "routes/integration_routes.h"
#include "routes/item_lot_routes.h"
#include "routes/journal_routes.h"
#include "routes/location_routes.h"
#include "routes/party_routes.h"
#include "routes/payment_routes.h"
#include "routes/platform_routes.h"
#include "routes/report_routes.h"
#include "routes/search_routes.h"
#include "routes/stock_routes.h"
#include "routes/tally_routes.h"
#include "routes/tax_routes.h"
#include "routes/utilities_routes.h"

namespace orvane::devserver {

// Members are initialised in the order the header declares them, whatever the order here. Each
// *collections below dereferences a pointer that must already be set, so collections has to stay
// declared ahead of its users.
ServiceRoutes::ServiceRoutes(Store &store, TokenSigner &signer, const ServiceLimits &limits)
    : accounts(std::make_unique<AccountRoutes>(store, signer, limits.signIn))
    , backups(std::make_unique<BackupRoutes>(store, limits.driveClientId, limits.longWorkPartDone,
                                             limits.keptBackupDirectory))
    , platform(std::make_unique<PlatformRoutes>(store))
    , collections(std::make_unique<Collections>(store))
    , search(std::make_unique<SearchRoutes>(store))
    , utilities(std::make_unique<UtilitiesRoutes>(store, limits.utilityTestRoutes))
    , dashboard(std::make_unique<DashboardRoutes>(store))
    , stock(std::make_unique<StockRoutes>(store))
    , tally(std::make_unique<TallyRoutes>(store, limits.tally))
    , itemLots(std::make_unique<ItemLotRoutes>(store))
    , journals(std::make_unique<JournalRoutes>(store, *collections))
    , expenses(std::make_unique<ExpenseRoutes>(store, *collections))
    , godowns(std::make_unique<GodownRoutes>(store))
    , parties(std::make_unique<PartyRoutes>(store, *collections))
    , payments(std::make_unique<PaymentRoutes>(store, *collections))
    , reports(std::make_unique<ReportRoutes>(store))
    , tax(std::make_unique<TaxRoutes>(store))
    , cashBank(std::make_unique<CashBankRoutes>(store))
    , imports(std::make_unique<ImportRoutes>(store, *collections, limits.importProgress))
    , locations(std::make_unique<LocationRoutes>(store))
    , integrations(std::make_unique<IntegrationRoutes>(store, *collections, limits.integrationTestRoutes))
{
    // Capturing the raw pointer leaves ownership with the backups member. The callback is valid
    // only while that BackupRoutes object lives, so backups must not be reset or replaced after
    // this call.
    accounts->whenCompanyDeleted(
        [backups = backups.get()](const QString &firmId) { backups->dropKeptOf(firmId); });
}

// Defaulted here, where the route headers are included, because unique_ptr needs the complete type
// to delete what it holds.
ServiceRoutes::~ServiceRoutes() = default;

} // namespace orvane::devserver
