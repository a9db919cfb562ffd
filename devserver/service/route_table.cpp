#include "service/route_table.h"

#include "store/passwords.h"
#include "routes/account_routes.h"
#include "routes/backup_routes.h"
#include "routes/cash_bank_routes.h"
#include "store/collection_defs.h"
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
#include "service/service_routes.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace orvane::devserver {

namespace {

using W = RouteWork;
using B = RouteBody;
using G = RouteGate;

// The answer of one endpoint: `Handler`, a member of the area's routes `Area` that takes the request and the
// caller and returns its reply (or none, when what the request carries is another's to answer).
template<auto Area, auto Handler>
std::optional<Reply> on(ServiceRoutes &routes, const Request &request, const Caller &caller)
{
    return std::invoke(Handler, *(routes.*Area), request, caller);
}

// The password work of the routes that may check or hash one. What is wrong with the body is the route's to
// say; nobody but a caller allowed to do it makes the service hash anything.
namespace plan {

// Hashes the password under `key` when the body has one.
std::optional<PasswordWork> hashOf(const Request &request, const char *key)
{
    const QJsonValue value = request.body.toObject().value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    PasswordWork work;
    work.hash = true;
    work.newPassword = value.toString();
    return work;
}

std::optional<PasswordWork> signIn(ServiceRoutes &routes, const Request &request,
                                   const std::function<Caller()> &)
{
    if (!request.body.isObject())
        return std::nullopt;
    return routes.accounts->plannedSignIn(request);
}

// A taken e-mail costs the same hashing as a new one, so the time of the answer tells nothing.
std::optional<PasswordWork> registration(ServiceRoutes &routes, const Request &request,
                                         const std::function<Caller()> &)
{
    if (!request.body.isObject())
        return std::nullopt;
    routes.accounts->requireRegistrationAllowed(request);
    return hashOf(request, "password");
}

std::optional<PasswordWork> passwordChange(ServiceRoutes &routes, const Request &request,
                                           const std::function<Caller()> &signedIn)
{
    if (!request.body.isObject())
        return std::nullopt;
    return routes.accounts->plannedPasswordChange(request, signedIn());
}

std::optional<PasswordWork> newMember(ServiceRoutes &, const Request &request,
                                      const std::function<Caller()> &signedIn)
{
    if (!request.body.isObject())
        return std::nullopt;
    return signedIn().isAdmin() ? hashOf(request, "password") : std::nullopt;
}

std::optional<PasswordWork> newTenant(ServiceRoutes &, const Request &request,
                                      const std::function<Caller()> &signedIn)
{
    if (!request.body.isObject())
        return std::nullopt;
    return signedIn().master ? hashOf(request, "ownerPassword") : std::nullopt;
}

std::optional<PasswordWork> passwordReset(ServiceRoutes &, const Request &,
                                          const std::function<Caller()> &signedIn)
{
    if (!signedIn().master)
        return std::nullopt;
    PasswordWork work;
    work.hash = true;
    work.newPassword = generatePassword();
    return work;
}

} // namespace plan

// The steps of the long work.
namespace steps {

Steps restore(ServiceRoutes &routes, const Request &request, const Caller &caller)
{
    return routes.backups->restoreSteps(request, caller);
}

Steps import(ServiceRoutes &routes, const Request &request, const Caller &caller)
{
    // Imports belong to a firm; the master administrator has none.
    if (caller.master || caller.firmId.isEmpty())
        throwForbidden();
    return routes.imports->importSteps(request, caller, request.segments.first());
}

Steps bulkChange(ServiceRoutes &routes, const Request &request, const Caller &caller)
{
    return routes.utilities->bulkItemSteps(request, caller);
}

Steps deletion(ServiceRoutes &routes, const Request &request, const Caller &caller)
{
    return routes.accounts->deleteCompanySteps(request, caller, request.segments.value(1));
}

} // namespace steps

// A row: the route, its traits, its gate and its answers (asked in turn until one takes the request).
RouteRow row(const char *method, const char *path, RouteTraits traits, RouteGate gate,
             std::initializer_list<RouteAnswer> answers)
{
    return {method, path, traits, RouteAnswers {gate, answers}};
}

using S = ServiceRoutes;

const std::vector<RouteRow> &table()
{
    static const std::vector<RouteRow> rows = {
        // ---- The logins, the companies, the console, backups, imports, utilities, search, dashboard, Tally.
        // Signing in and registering, which anyone may ask: a sign-in that writes nothing is answered from a
        // read.
        row("POST", "auth/login", {.body = B::Open, .password = plan::signIn, .signIn = true}, G::Open,
            {on<&S::accounts, &AccountRoutes::signIn>}),
        row("POST", "auth/master-login", {.body = B::Open, .password = plan::signIn, .signIn = true}, G::Open,
            {on<&S::accounts, &AccountRoutes::masterSignIn>}),
        row("POST", "auth/register", {.body = B::Open, .password = plan::registration}, G::Open,
            {on<&S::accounts, &AccountRoutes::registerBusiness>}),
        // The signed-in caller's session and companies, which the master administrator reaches too.
        row("GET", "auth/me", {W::Reads}, G::SignedIn, {on<&S::accounts, &AccountRoutes::me>}),
        row("POST", "auth/switch-firm", {W::Writes}, G::SignedIn,
            {on<&S::accounts, &AccountRoutes::switchFirm>}),
        row("POST", "auth/change-password", {.password = plan::passwordChange}, G::SignedIn,
            {on<&S::accounts, &AccountRoutes::changePassword>}),
        row("GET", "firms", {W::Reads}, G::SignedIn, {on<&S::accounts, &AccountRoutes::companies>}),
        row("POST", "firms", {W::Writes}, G::SignedIn, {on<&S::accounts, &AccountRoutes::createCompany>}),
        // A restore makes a new company of a backup; once begun, the company it makes is there whether or
        // not its caller waits.
        row("POST", "firms/restore",
            {.work = W::Long, .body = B::Restore, .steps = steps::restore, .outlivesCaller = true},
            G::SignedIn, {}),
        // A company's deletion with all its records: once begun, the company is gone for everyone.
        row("DELETE", "firms/*",
            {.work = W::Long, .steps = steps::deletion, .outlivesCaller = true, .firmInPath = true},
            G::SignedIn, {}),
        // The caller's company and its logins.
        row("GET", "firm", {W::Reads}, G::Firm, {on<&S::accounts, &AccountRoutes::firmProfile>}),
        row("PATCH", "firm", {W::Writes}, G::Firm, {on<&S::accounts, &AccountRoutes::updateFirm>}),
        row("GET", "users", {W::Reads}, G::Firm, {on<&S::accounts, &AccountRoutes::members>}),
        row("POST", "users", {.password = plan::newMember}, G::Firm,
            {on<&S::accounts, &AccountRoutes::addMember>}),
        row("PATCH", "users/*", {W::Writes}, G::Firm, {on<&S::accounts, &AccountRoutes::setMemberRole>}),
        row("DELETE", "users/*", {W::Writes}, G::Firm, {on<&S::accounts, &AccountRoutes::removeMember>}),
        // The master administrator's console; the rest of it is his alone too.
        row("GET", "platform/tenants", {W::Reads}, G::Master, {on<&S::platform, &PlatformRoutes::tenants>}),
        row("POST", "platform/tenants", {.password = plan::newTenant}, G::Master,
            {on<&S::platform, &PlatformRoutes::createTenant>}),
        row("GET", "platform/audit", {W::Reads}, G::Master, {on<&S::platform, &PlatformRoutes::audit>}),
        row("GET", "platform/tenants/*/users", {W::Reads}, G::Master,
            {on<&S::platform, &PlatformRoutes::tenantUsers>}),
        row("POST", "platform/tenants/*/owner", {W::Writes}, G::Master,
            {on<&S::platform, &PlatformRoutes::setOwner>}),
        row("PATCH", "platform/tenants/*/users/*", {W::Writes}, G::Master,
            {on<&S::platform, &PlatformRoutes::setDisabled>}),
        row("POST", "platform/tenants/*/users/*/reset-password", {.password = plan::passwordReset}, G::Master,
            {on<&S::platform, &PlatformRoutes::resetPassword>}),
        row("GET", "platform/**", {W::Reads}, G::Master, {}),
        row("!GET", "platform/**", {W::Writes}, G::Master, {}),
        // The firm's whole backup, read from one snapshot.
        row("GET", "backup", {W::ReadsWhole}, G::SignedIn, {on<&S::backups, &BackupRoutes::backup>}),
        // The listing of kept backups may keep one (the schedule's), as making one by hand does: the one
        // read that writes. Its backup is read on a reader; only keeping it takes the turn to write.
        row("GET", "backups", {W::KeepsBackup}, G::SignedIn, {on<&S::backups, &BackupRoutes::listKept>}),
        row("POST", "backups", {W::KeepsBackup}, G::SignedIn, {on<&S::backups, &BackupRoutes::keepByHand>}),
        row("GET", "backups/drive/status", {W::Reads}, G::SignedIn,
            {on<&S::backups, &BackupRoutes::driveStatus>}),
        row("GET", "backups/drive/auth-url", {W::Reads}, G::SignedIn,
            {on<&S::backups, &BackupRoutes::driveAuthUrl>}),
        row("DELETE", "backups/drive", {W::Writes}, G::SignedIn,
            {on<&S::backups, &BackupRoutes::disconnectDrive>}),
        row("GET", "backups/*", {W::Reads}, G::SignedIn, {on<&S::backups, &BackupRoutes::downloadKept>}),
        row("DELETE", "backups/*", {W::Writes}, G::SignedIn, {on<&S::backups, &BackupRoutes::deleteKept>}),
        // Imports. How far one has come, which its sender asks while it waits, is a look-up in an index that
        // costs less than handing it to a reader and the answer back.
        row("GET", "imports/progress", {W::ReadsAtOnce}, G::Firm, {on<&S::imports, &ImportRoutes::progress>}),
        row("POST", "parties/import", {.work = W::Long, .body = B::Import, .steps = steps::import}, G::Firm,
            {}),
        row("POST", "items/import", {.work = W::Long, .body = B::Import, .steps = steps::import}, G::Firm,
            {}),
        // A change of many items at once: sent again after its answer was lost, it meets its first answer
        // rather than setting its figures again over what was changed since.
        row("PATCH", "items/bulk", {.work = W::Long, .steps = steps::bulkChange, .remembered = true}, G::Firm,
            {}),
        // Year-end housekeeping and the checks of the books, which read the whole books.
        row("GET", "utilities/verify", {W::Reports}, G::Firm, {on<&S::utilities, &UtilitiesRoutes::verify>}),
        row("POST", "utilities/verify/fix", {W::Writes}, G::Firm,
            {on<&S::utilities, &UtilitiesRoutes::verifyAndFix>}),
        row("GET", "utilities/setup", {W::Reads}, G::Firm, {on<&S::utilities, &UtilitiesRoutes::setup>}),
        row("POST", "utilities/close-books", {W::Writes}, G::Firm,
            {on<&S::utilities, &UtilitiesRoutes::closeBooks>}),
        row("POST", "utilities/new-year", {W::Writes}, G::Firm,
            {on<&S::utilities, &UtilitiesRoutes::newYear>}),
        row("POST", "utilities/test/stock", {W::Writes}, G::Firm,
            {on<&S::utilities, &UtilitiesRoutes::setStockByHand>}),
        row("GET", "search", {W::Reads}, G::Firm, {on<&S::search, &SearchRoutes::search>}),
        row("GET", "dashboard", {W::Reads}, G::Firm, {on<&S::dashboard, &DashboardRoutes::figures>}),
        // The Tally link: its companies, their masters and vouchers, and the outbox of vouchers for Tally.
        row("GET", "tally/companies", {W::Reads}, G::Firm, {on<&S::tally, &TallyRoutes::companies>}),
        row("POST", "tally/companies", {W::Writes}, G::Firm, {on<&S::tally, &TallyRoutes::linkCompany>}),
        row("DELETE", "tally/companies/*", {W::Writes}, G::Firm, {on<&S::tally, &TallyRoutes::unlink>}),
        row("PUT", "tally/companies/*/masters", {W::Writes}, G::Firm,
            {on<&S::tally, &TallyRoutes::putMasters>}),
        row("POST", "tally/companies/*/vouchers", {W::Writes}, G::Firm,
            {on<&S::tally, &TallyRoutes::putVouchers>}),
        row("POST", "tally/companies/*/vouchers/prune", {W::Writes}, G::Firm,
            {on<&S::tally, &TallyRoutes::pruneVouchers>}),
        row("POST", "tally/companies/*/sync-done", {W::Writes}, G::Firm,
            {on<&S::tally, &TallyRoutes::syncDone>}),
        row("POST", "tally/companies/*/sync-failed", {W::Writes}, G::Firm,
            {on<&S::tally, &TallyRoutes::syncFailed>}),
        row("GET", "tally/companies/*/outbox", {W::Reads}, G::Firm, {on<&S::tally, &TallyRoutes::outbox>}),
        row("POST", "tally/companies/*/outbox/claim", {W::Writes}, G::Firm,
            {on<&S::tally, &TallyRoutes::claimJobs>}),
        row("POST", "tally/companies/*/outbox/seed", {W::Writes}, G::Firm,
            {on<&S::tally, &TallyRoutes::seedJobs>}),
        row("DELETE", "tally/companies/*/outbox/*", {W::Writes}, G::Firm,
            {on<&S::tally, &TallyRoutes::deleteJob>}),
        row("POST", "tally/companies/*/outbox/*/retry", {W::Writes}, G::Firm,
            {on<&S::tally, &TallyRoutes::retryJob>}),
        row("POST", "tally/companies/*/outbox/*/result", {W::Writes}, G::Firm,
            {on<&S::tally, &TallyRoutes::reportJob>}),

        // ---- Items, stock, godowns, categories, parties and their groups, expenses, journals.
        // An item's lots, its stock and its stores. A deleted item's store rows and stock entries go before
        // it; the collection deletes the item, or refuses while documents name it.
        row("GET", "items/*/batches", {W::Reads}, G::Firm, {on<&S::itemLots, &ItemLotRoutes::batches>}),
        row("GET", "items/*/serials", {W::Reads}, G::Firm, {on<&S::itemLots, &ItemLotRoutes::serials>}),
        row("GET", "items/*/movements", {W::Reads}, G::Firm, {on<&S::stock, &StockRoutes::movements>}),
        row("POST", "items/*/adjust", {W::WritesTogether}, G::Firm, {on<&S::stock, &StockRoutes::adjust>}),
        row("GET", "items/*/godowns", {W::Reads}, G::Firm, {on<&S::godowns, &GodownRoutes::itemStores>}),
        row("DELETE", "items/*", {W::WritesTogether}, G::Firm,
            {on<&S::godowns, &GodownRoutes::removeItemStock>, on<&S::collections, &Collections::route>}),
        // The stores. One that holds stock is not deleted.
        row("GET", "godowns", {W::Reads}, G::Firm, {on<&S::godowns, &GodownRoutes::list>}),
        row("POST", "godowns/transfer", {W::WritesTogether}, G::Firm,
            {on<&S::godowns, &GodownRoutes::transfer>}),
        row("GET", "godowns/*/stock", {W::Reads}, G::Firm, {on<&S::godowns, &GodownRoutes::storeStock>}),
        row("DELETE", "godowns/*", {W::WritesTogether}, G::Firm,
            {on<&S::godowns, &GodownRoutes::removeStore>, on<&S::collections, &Collections::route>}),
        // The items of a category follow it as the collection changes or deletes it.
        row("PATCH", "categories/*", {W::WritesTogether}, G::Firm,
            {on<&S::godowns, &GodownRoutes::categoryChanged>, on<&S::collections, &Collections::route>}),
        row("DELETE", "categories/*", {W::WritesTogether}, G::Firm,
            {on<&S::godowns, &GodownRoutes::categoryChanged>, on<&S::collections, &Collections::route>}),
        // The parties, their statements and their groups.
        row("GET", "parties/*/transactions", {W::Reads}, G::Firm,
            {on<&S::parties, &PartyRoutes::transactions>}),
        row("POST", "parties", {W::WritesTogether}, G::Firm,
            {on<&S::parties, &PartyRoutes::checkedWrite>, on<&S::collections, &Collections::route>}),
        row("PATCH", "parties/*", {W::WritesTogether}, G::Firm,
            {on<&S::parties, &PartyRoutes::checkedWrite>, on<&S::collections, &Collections::route>}),
        row("PATCH", "party-groups/*", {W::WritesTogether}, G::Firm,
            {on<&S::parties, &PartyRoutes::groupChanged>}),
        row("DELETE", "party-groups/*", {W::WritesTogether}, G::Firm,
            {on<&S::parties, &PartyRoutes::groupChanged>}),
        // The expenses, and their categories and items with what was spent on each.
        row("POST", "expenses", {W::WritesTogether}, G::Firm, {on<&S::expenses, &ExpenseRoutes::create>}),
        row("PUT", "expenses/*", {W::WritesTogether}, G::Firm, {on<&S::expenses, &ExpenseRoutes::replace>}),
        row("GET", "expense-categories", {W::Reads}, G::Firm, {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        row("POST", "expense-categories", {W::WritesTogether}, G::Firm,
            {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        row("GET", "expense-categories/next-number", {W::ReadsAtOnce}, G::Firm,
            {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        row("GET", "expense-categories/*", {W::Reads}, G::Firm,
            {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        row("PATCH", "expense-categories/*", {W::WritesTogether}, G::Firm,
            {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        row("DELETE", "expense-categories/*", {W::WritesTogether}, G::Firm,
            {on<&S::expenses, &ExpenseRoutes::removeCategory>}),
        row("GET", "expense-items", {W::Reads}, G::Firm, {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        row("POST", "expense-items", {W::WritesTogether}, G::Firm,
            {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        row("GET", "expense-items/next-number", {W::ReadsAtOnce}, G::Firm,
            {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        row("GET", "expense-items/*", {W::Reads}, G::Firm, {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        row("PUT", "expense-items/*", {W::WritesTogether}, G::Firm,
            {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        row("DELETE", "expense-items/*", {W::WritesTogether}, G::Firm,
            {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        // The journal entries, and the ledger accounts with their balances. An entry's number is the
        // collection's to give.
        row("POST", "journals", {W::WritesTogether}, G::Firm, {on<&S::journals, &JournalRoutes::create>}),
        row("PUT", "journals/*", {W::WritesTogether}, G::Firm,
            {on<&S::journals, &JournalRoutes::replace>, on<&S::collections, &Collections::route>}),
        row("GET", "ledger-accounts", {W::Reads}, G::Firm, {on<&S::journals, &JournalRoutes::withBalances>}),
        row("POST", "ledger-accounts", {W::WritesTogether}, G::Firm,
            {on<&S::journals, &JournalRoutes::withBalances>}),
        row("GET", "ledger-accounts/next-number", {W::ReadsAtOnce}, G::Firm,
            {on<&S::journals, &JournalRoutes::withBalances>}),
        row("GET", "ledger-accounts/*", {W::Reads}, G::Firm,
            {on<&S::journals, &JournalRoutes::withBalances>}),
        row("PUT", "ledger-accounts/*", {W::WritesTogether}, G::Firm,
            {on<&S::journals, &JournalRoutes::withBalances>}),
        row("DELETE", "ledger-accounts/*", {W::WritesTogether}, G::Firm,
            {on<&S::journals, &JournalRoutes::removeLedger>}),

        // ---- Documents and payments, cash and bank, loans, locations and reminders, reports, tax statements,
        // ---- integrations.

        // A salesman's read of one party's unpaid debit notes; every other list is the collection's.
        row("GET", "invoices", {W::Reads}, G::Firm,
            {on<&S::payments, &PaymentRoutes::unpaidDebitNotes>, on<&S::collections, &Collections::route>}),
        row("PUT", "invoices/*", {W::WritesTogether}, G::Firm,
            {on<&S::payments, &PaymentRoutes::releaseForeignLinks>,
             on<&S::collections, &Collections::route>}),
        row("DELETE", "invoices/*", {W::WritesTogether}, G::Firm,
            {on<&S::payments, &PaymentRoutes::removeDocument>}),
        row("GET", "payments/linkable", {W::Reads}, G::Firm, {on<&S::payments, &PaymentRoutes::linkable>}),
        row("PUT", "payments/invoice-links/*", {W::WritesTogether}, G::Firm,
            {on<&S::payments, &PaymentRoutes::replaceLinks>}),
        row("POST", "payments", {W::WritesTogether}, G::Firm,
            {on<&S::payments, &PaymentRoutes::save>, on<&S::collections, &Collections::route>}),
        row("PUT", "payments/*", {W::WritesTogether}, G::Firm,
            {on<&S::payments, &PaymentRoutes::save>, on<&S::collections, &Collections::route>}),
        row("DELETE", "payments/*", {W::WritesTogether}, G::Firm, {on<&S::payments, &PaymentRoutes::remove>}),
        // The cash book and the cheques read the whole books' money.
        row("GET", "cash-in-hand", {W::Reports}, G::Firm, {on<&S::cashBank, &CashBankRoutes::cashInHand>}),
        row("GET", "cheques", {W::Reports}, G::Firm, {on<&S::cashBank, &CashBankRoutes::cheques>}),
        row("POST", "cheques/*/*/deposit", {W::Writes}, G::Firm,
            {on<&S::cashBank, &CashBankRoutes::deposit>}),
        row("POST", "cheques/*/*/reopen", {W::Writes}, G::Firm, {on<&S::cashBank, &CashBankRoutes::reopen>}),
        row("GET", "bank-accounts/*/transactions", {W::Reads}, G::Firm,
            {on<&S::cashBank, &CashBankRoutes::accountTransactions>}),
        row("DELETE", "bank-accounts/*", {W::WritesTogether}, G::Firm,
            {on<&S::cashBank, &CashBankRoutes::checkAccountRemoval>,
             on<&S::collections, &Collections::route>}),
        row("DELETE", "loan-accounts/*", {W::WritesTogether}, G::Firm,
            {on<&S::cashBank, &CashBankRoutes::removeLoanTransactions>,
             on<&S::collections, &Collections::route>}),
        row("GET", "loan-accounts/*/transactions", {W::Reads}, G::Firm,
            {on<&S::cashBank, &CashBankRoutes::loanStatement>}),
        row("POST", "loan-accounts/*/transactions", {W::WritesTogether}, G::Firm,
            {on<&S::cashBank, &CashBankRoutes::checkNewLoanTransaction>,
             on<&S::collections, &Collections::route>}),
        row("PUT", "loan-transactions/*", {W::WritesTogether}, G::Firm,
            {on<&S::cashBank, &CashBankRoutes::checkLoanTransactionEdit>,
             on<&S::collections, &Collections::route>}),
        row("POST", "fund-adjustments", {W::WritesTogether}, G::Firm,
            {on<&S::cashBank, &CashBankRoutes::checkAdjustment>, on<&S::collections, &Collections::route>}),
        row("PUT", "fund-adjustments/*", {W::WritesTogether}, G::Firm,
            {on<&S::cashBank, &CashBankRoutes::checkAdjustment>, on<&S::collections, &Collections::route>}),
        row("POST", "locations", {W::Writes}, G::Firm, {on<&S::locations, &LocationRoutes::record>}),
        row("GET", "locations/latest", {W::Reads}, G::Firm, {on<&S::locations, &LocationRoutes::latest>}),
        row("GET", "locations/trail", {W::Reads}, G::Firm, {on<&S::locations, &LocationRoutes::trail>}),
        row("GET", "locations/summary", {W::Reads}, G::Firm, {on<&S::locations, &LocationRoutes::summary>}),
        row("GET", "reminders/payments", {W::Reads}, G::Firm,
            {on<&S::locations, &LocationRoutes::paymentReminders>}),
        row("GET", "reminders/services", {W::Reads}, G::Firm,
            {on<&S::locations, &LocationRoutes::serviceReminders>}),
        row("POST", "reminders/services/*/done", {W::Writes}, G::Firm,
            {on<&S::locations, &LocationRoutes::serviceDone>}),
        // A report, a return: a period's or the whole books' records.
        row("GET", "reports", {W::Reads}, G::Firm, {on<&S::reports, &ReportRoutes::catalogue>}),
        row("GET", "reports/*", {W::Reports}, G::Firm, {on<&S::reports, &ReportRoutes::run>}),
        row("GET", "tax-statements/codes", {W::Reports}, G::Firm, {on<&S::tax, &TaxRoutes::codes>}),
        row("GET", "tax-statements/statement", {W::Reports}, G::Firm, {on<&S::tax, &TaxRoutes::statement>}),
        row("GET", "tax-statements/gstr9", {W::Reports}, G::Firm, {on<&S::tax, &TaxRoutes::gstr9>}),
        // The services the firm connects to, played locally: the key forms, messages, e-invoices and e-way
        // bills, payment links and the Google listing.
        row("GET", "integrations", {W::Reads}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::listIntegrations>}),
        row("PUT", "integrations/*", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::saveIntegration>}),
        row("DELETE", "integrations/*", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::removeIntegration>}),
        row("GET", "messages", {W::Reads}, G::Firm, {on<&S::integrations, &IntegrationRoutes::listMessages>}),
        row("POST", "messages/test", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::sendTest>}),
        row("POST", "messages/invoices/*", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::sendInvoice>}),
        row("POST", "messages/payments/*", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::sendReceipt>}),
        row("POST", "messages/reminders", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::sendReminder>}),
        row("POST", "messages/marketing", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::sendMarketing>}),
        row("GET", "einvoice/*", {W::Reads}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::einvoiceState>}),
        row("POST", "einvoice/*/generate", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::generateEinvoice>}),
        row("POST", "einvoice/*/record", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::recordEinvoice>}),
        row("POST", "einvoice/*/cancel", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::cancelEinvoice>}),
        row("PUT", "einvoice/*/transport", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::saveTransport>}),
        row("POST", "einvoice/*/eway/generate", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::generateEway>}),
        row("POST", "einvoice/*/eway/record", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::recordEway>}),
        row("GET", "einvoice/*/einvoice-json", {W::Reads}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::einvoiceJson>}),
        row("GET", "einvoice/*/eway-json", {W::Reads}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::ewayJson>}),
        row("GET", "online-payments/webhook-url", {W::Reads}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::webhookUrl>}),
        row("POST", "online-payments/invoices/*/link", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::invoiceLink>}),
        row("POST", "online-payments/links/*/test-pay", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::testPay>}),
        row("POST", "online-payments/links/*/refresh", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::refreshLink>}),
        row("GET", "google-profile/auth-url", {W::Reads}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::googleAuthUrl>}),
        row("POST", "google-profile/test-connect", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::googleTestConnect>}),
        row("GET", "google-profile/locations", {W::Reads}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::googleLocations>}),
        row("POST", "google-profile/location", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::googleChooseLocation>}),
        row("GET", "google-profile/profile", {W::Reads}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::googleProfile>}),
        row("PUT", "google-profile/profile", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::saveGoogleProfile>}),
        row("POST", "google-profile/posts", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::googlePost>}),
        row("GET", "google-profile/reviews", {W::Reads}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::googleReviews>}),
        row("POST", "google-profile/reviews/reply", {W::Writes}, G::Firm,
            {on<&S::integrations, &IntegrationRoutes::replyToReview>}),

        // The map shows its tiles before any data (served before the table is asked who answers).
        row("GET", "tiles/*/**", {W::Reads, B::Open}, G::Open, {}),
        // The tax challans, a collection read beside the returns.
        row("GET", "tax-statements/challans", {W::Reports}, G::Firm,
            {on<&S::collections, &Collections::listRecords>}),
        // The generic records of the collections, whose paths are data (collection_defs.cpp). A collection
        // of one segment writes its records together with the other such writes.
        row("GET", "{records}/next-number", {W::ReadsAtOnce}, G::Firm,
            {on<&S::collections, &Collections::nextFreeNumber>,
             on<&S::collections, &Collections::readRecord>}),
        row("GET", "{collection}", {W::Reads}, G::Firm, {on<&S::collections, &Collections::listRecords>}),
        row("GET", "{collection}/*", {W::Reads}, G::Firm, {on<&S::collections, &Collections::readRecord>}),
        row("POST", "{records}", {W::WritesTogether}, G::Firm,
            {on<&S::collections, &Collections::createRecord>}),
        row("PUT", "{records}", {W::WritesTogether}, G::Firm,
            {on<&S::collections, &Collections::upsertRecord>}),
        row("PATCH PUT", "{records}/*", {W::WritesTogether}, G::Firm,
            {on<&S::collections, &Collections::changeRecord>}),
        row("DELETE", "{records}/*", {W::WritesTogether}, G::Firm,
            {on<&S::collections, &Collections::deleteRecord>}),
        row("POST", "{collection}", {W::Writes}, G::Firm, {on<&S::collections, &Collections::createRecord>}),
        row("PUT", "{collection}", {W::Writes}, G::Firm, {on<&S::collections, &Collections::upsertRecord>}),
        row("PATCH PUT", "{collection}/*", {W::Writes}, G::Firm,
            {on<&S::collections, &Collections::changeRecord>}),
        row("DELETE", "{collection}/*", {W::Writes}, G::Firm,
            {on<&S::collections, &Collections::deleteRecord>}),
    };
    return rows;
}

// The paths of the collections that are one segment.
const QSet<QString> &recordAreas()
{
    static const QSet<QString> areas = [] {
        QSet<QString> result;
        for (const CollectionDef &def : collectionDefs()) {
            if (!def.path.contains(QLatin1Char('/')))
                result.insert(def.path);
        }
        return result;
    }();
    return areas;
}

// The segments of the collections' paths, longer paths before their prefixes.
const std::vector<QStringList> &collectionPaths()
{
    static const std::vector<QStringList> paths = [] {
        std::vector<QStringList> result;
        for (const CollectionDef &def : collectionDefs())
            result.push_back(def.path.split(QLatin1Char('/')));
        return result;
    }();
    return paths;
}

// How many segments from `from` a collection's path takes: that of the first collection whose path they
// begin with (as the collections pick theirs), none when no collection's does.
qsizetype collectionAt(const QStringList &segments, qsizetype from)
{
    for (const QStringList &path : collectionPaths()) {
        if (segments.size() - from < path.size())
            continue;
        if (std::equal(path.begin(), path.end(), segments.begin() + from))
            return path.size();
    }
    return 0;
}

// A row as it is matched: its methods and its path, read once.
struct Matcher
{
    enum class Part { Text, Any, Rest, Records, Collection };
    struct Token
    {
        Part part;
        QString text;
    };
    QStringList methods; // empty: any
    bool notGet = false;
    std::vector<Token> path;

    explicit Matcher(const RouteRow &row)
    {
        const QStringList named = QString::fromLatin1(row.method).split(QLatin1Char(' '));
        if (named == QStringList {QStringLiteral("!GET")})
            notGet = true;
        else if (named != QStringList {QStringLiteral("*")})
            methods = named;
        for (const QString &token : QString::fromLatin1(row.path).split(QLatin1Char('/'))) {
            const Part part = token == QLatin1String("*") ? Part::Any
                : token == QLatin1String("**")            ? Part::Rest
                : token == QLatin1String("{records}")     ? Part::Records
                : token == QLatin1String("{collection}")  ? Part::Collection
                                                          : Part::Text;
            path.push_back({part, token});
        }
    }

    bool matches(const QString &method, const QStringList &segments) const
    {
        if (notGet ? method == QLatin1String("GET") : !methods.isEmpty() && !methods.contains(method))
            return false;
        qsizetype segment = 0;
        for (const Token &token : path) {
            if (token.part == Part::Rest)
                return true;
            if (segment >= segments.size())
                return false;
            switch (token.part) {
            case Part::Text:
                if (token.text != segments[segment])
                    return false;
                break;
            case Part::Records:
                if (!recordAreas().contains(segments[segment]))
                    return false;
                break;
            case Part::Collection: {
                const qsizetype taken = collectionAt(segments, segment);
                if (taken == 0)
                    return false;
                segment += taken - 1;
                break;
            }
            case Part::Any:
            case Part::Rest:
                break;
            }
            ++segment;
        }
        return segment == segments.size();
    }

    // Whether a path whose first segment is `first` may match.
    bool mayTake(const QString &first) const
    {
        const Token &token = path.front();
        switch (token.part) {
        case Part::Text:
            return token.text == first;
        case Part::Records:
            return recordAreas().contains(first);
        case Part::Collection:
            return std::any_of(collectionPaths().begin(), collectionPaths().end(),
                               [&first](const QStringList &path) { return path.front() == first; });
        case Part::Any:
        case Part::Rest:
            return true;
        }
        return true;
    }
};

// The rows as they are matched, and by the first segment of a path, the rows that may take it, in order:
// a request is matched against those alone.
struct Matching
{
    std::vector<Matcher> rows;
    QHash<QString, std::vector<std::size_t>> byFirst;
    std::vector<std::size_t> anyFirst; // the rows that take any first segment
};

const Matching &matching()
{
    static const Matching result = [] {
        Matching made;
        QSet<QString> firsts;
        for (const QStringList &path : collectionPaths())
            firsts.insert(path.front());
        for (const RouteRow &row : table()) {
            made.rows.emplace_back(row);
            const Matcher::Token &first = made.rows.back().path.front();
            if (first.part == Matcher::Part::Text)
                firsts.insert(first.text);
        }
        for (std::size_t i = 0; i < made.rows.size(); ++i) {
            const Matcher::Part part = made.rows[i].path.front().part;
            if (part == Matcher::Part::Any || part == Matcher::Part::Rest)
                made.anyFirst.push_back(i);
        }
        for (const QString &first : std::as_const(firsts)) {
            std::vector<std::size_t> &rows = made.byFirst[first];
            for (std::size_t i = 0; i < made.rows.size(); ++i) {
                if (made.rows[i].mayTake(first))
                    rows.push_back(i);
            }
        }
        return made;
    }();
    return result;
}

} // namespace

const std::vector<RouteRow> &routeRows()
{
    return table();
}

const RouteRow &routeOf(const QString &method, const QStringList &segments)
{
    const Matching &match = matching();
    const auto first = match.byFirst.constFind(segments.value(0));
    for (const std::size_t i : first != match.byFirst.cend() ? *first : match.anyFirst) {
        if (match.rows[i].matches(method, segments))
            return table()[i];
    }
    static const RouteRow read = row("GET", "**", {W::Reads}, G::Firm, {});
    static const RouteRow write = row("!GET", "**", {W::Writes}, G::Firm, {});
    return method == QLatin1String("GET") ? read : write;
}

} // namespace orvane::devserver
