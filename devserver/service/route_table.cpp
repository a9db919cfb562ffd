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

// The answer of one area's routes.
template<auto Area>
std::optional<Reply> by(ServiceRoutes &routes, const Request &request, const Caller &caller)
{
    return (routes.*Area)->route(request, caller);
}

// The imports are rows of their own (above the areas that named them).
template<>
std::optional<Reply> by<&ServiceRoutes::imports>(ServiceRoutes &, const Request &, const Caller &)
{
    return std::nullopt;
}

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

// A row of the table: a route or a family of routes, and what it says of them: its traits (the thread that
// answers, the body it may carry, its password work, its long work's steps), who answers it, or both. A
// request's traits are those of the first row it matches that says them, and it is answered by the first it
// matches that names answers.
// A method of "*" is any, "!GET" any but GET, and several are separated by blanks. In the path, "*" is any
// one segment, "**" (last) any number of them, none included; "{records}" the path of a collection that is
// one segment, "{reads}" that or one of the summaries' areas; "{collection}" the path of any collection
// (one or more segments: the first collection's whose path the request's begins with), "{children}" the
// records of one parent of a nested collection ("<parent path>/<id>/<sub path>").
struct Route
{
    const char *method;
    const char *path;
    std::optional<RouteTraits> traits;
    std::optional<RouteAnswers> answers;
};

Route says(const char *method, const char *path, RouteTraits traits)
{
    return {method, path, traits, std::nullopt};
}

Route answers(const char *method, const char *path, RouteGate gate,
              std::initializer_list<RouteAnswer> answers)
{
    return {method, path, std::nullopt, RouteAnswers {gate, answers}};
}

Route both(const char *method, const char *path, RouteTraits traits, RouteGate gate,
           std::initializer_list<RouteAnswer> answers)
{
    return {method, path, traits, RouteAnswers {gate, answers}};
}

using S = ServiceRoutes;

const std::vector<Route> &routes()
{
    static const std::vector<Route> table = {
        // ---- The logins, the companies, the console, backups, imports, utilities, search, dashboard, Tally.
        // Signing in and registering, which anyone may ask: a sign-in that writes nothing is answered from a
        // read.
        both("POST", "auth/login", {.body = B::Open, .password = plan::signIn, .signIn = true}, G::Open,
             {on<&S::accounts, &AccountRoutes::signIn>}),
        both("POST", "auth/master-login", {.body = B::Open, .password = plan::signIn, .signIn = true},
             G::Open, {on<&S::accounts, &AccountRoutes::masterSignIn>}),
        both("POST", "auth/register", {.body = B::Open, .password = plan::registration}, G::Open,
             {on<&S::accounts, &AccountRoutes::registerBusiness>}),
        // The signed-in caller's session and companies, which the master administrator reaches too.
        both("GET", "auth/me", {W::Reads}, G::SignedIn, {on<&S::accounts, &AccountRoutes::me>}),
        both("POST", "auth/switch-firm", {W::Writes}, G::SignedIn,
             {on<&S::accounts, &AccountRoutes::switchFirm>}),
        both("POST", "auth/change-password", {.password = plan::passwordChange}, G::SignedIn,
             {on<&S::accounts, &AccountRoutes::changePassword>}),
        both("GET", "firms", {W::Reads}, G::SignedIn, {on<&S::accounts, &AccountRoutes::companies>}),
        both("POST", "firms", {W::Writes}, G::SignedIn, {on<&S::accounts, &AccountRoutes::createCompany>}),
        // A restore makes a new company of a backup; once begun, the company it makes is there whether or
        // not its caller waits.
        both("POST", "firms/restore",
             {.work = W::Long, .body = B::Restore, .steps = steps::restore, .outlivesCaller = true},
             G::SignedIn, {}),
        // A company's deletion with all its records: once begun, the company is gone for everyone.
        both("DELETE", "firms/*",
             {.work = W::Long, .steps = steps::deletion, .outlivesCaller = true, .firmInPath = true},
             G::SignedIn, {}),
        // The caller's company and its logins.
        both("GET", "firm", {W::Reads}, G::Firm, {on<&S::accounts, &AccountRoutes::firmProfile>}),
        both("PATCH", "firm", {W::Writes}, G::Firm, {on<&S::accounts, &AccountRoutes::updateFirm>}),
        both("GET", "users", {W::Reads}, G::Firm, {on<&S::accounts, &AccountRoutes::members>}),
        both("POST", "users", {.password = plan::newMember}, G::Firm,
             {on<&S::accounts, &AccountRoutes::addMember>}),
        both("PATCH", "users/*", {W::Writes}, G::Firm, {on<&S::accounts, &AccountRoutes::setMemberRole>}),
        both("DELETE", "users/*", {W::Writes}, G::Firm, {on<&S::accounts, &AccountRoutes::removeMember>}),
        // The master administrator's console; the rest of it is his alone too.
        both("GET", "platform/tenants", {W::Reads}, G::Master, {on<&S::platform, &PlatformRoutes::tenants>}),
        both("POST", "platform/tenants", {.password = plan::newTenant}, G::Master,
             {on<&S::platform, &PlatformRoutes::createTenant>}),
        both("GET", "platform/audit", {W::Reads}, G::Master, {on<&S::platform, &PlatformRoutes::audit>}),
        both("GET", "platform/tenants/*/users", {W::Reads}, G::Master,
             {on<&S::platform, &PlatformRoutes::tenantUsers>}),
        both("POST", "platform/tenants/*/owner", {W::Writes}, G::Master,
             {on<&S::platform, &PlatformRoutes::setOwner>}),
        both("PATCH", "platform/tenants/*/users/*", {W::Writes}, G::Master,
             {on<&S::platform, &PlatformRoutes::setDisabled>}),
        both("POST", "platform/tenants/*/users/*/reset-password", {.password = plan::passwordReset},
             G::Master, {on<&S::platform, &PlatformRoutes::resetPassword>}),
        answers("*", "platform/**", G::Master, {}),
        // The firm's whole backup, read from one snapshot.
        both("GET", "backup", {W::ReadsWhole}, G::SignedIn, {on<&S::backups, &BackupRoutes::backup>}),
        // The listing of kept backups may keep one (the schedule's), as making one by hand does: the one
        // read that writes. Its backup is read on a reader; only keeping it takes the turn to write.
        both("GET", "backups", {W::KeepsBackup}, G::SignedIn, {on<&S::backups, &BackupRoutes::listKept>}),
        both("POST", "backups", {W::KeepsBackup}, G::SignedIn, {on<&S::backups, &BackupRoutes::keepByHand>}),
        both("GET", "backups/drive/status", {W::Reads}, G::SignedIn,
             {on<&S::backups, &BackupRoutes::driveStatus>}),
        both("GET", "backups/drive/auth-url", {W::Reads}, G::SignedIn,
             {on<&S::backups, &BackupRoutes::driveAuthUrl>}),
        both("DELETE", "backups/drive", {W::Writes}, G::SignedIn,
             {on<&S::backups, &BackupRoutes::disconnectDrive>}),
        both("GET", "backups/*", {W::Reads}, G::SignedIn, {on<&S::backups, &BackupRoutes::downloadKept>}),
        both("DELETE", "backups/*", {W::Writes}, G::SignedIn, {on<&S::backups, &BackupRoutes::deleteKept>}),
        // Imports. How far one has come, which its sender asks while it waits, is a look-up in an index that
        // costs less than handing it to a reader and the answer back.
        both("GET", "imports/progress", {W::ReadsAtOnce}, G::Firm,
             {on<&S::imports, &ImportRoutes::progress>}),
        both("POST", "parties/import", {.work = W::Long, .body = B::Import, .steps = steps::import}, G::Firm,
             {}),
        both("POST", "items/import", {.work = W::Long, .body = B::Import, .steps = steps::import}, G::Firm,
             {}),
        // A change of many items at once: sent again after its answer was lost, it meets its first answer
        // rather than setting its figures again over what was changed since.
        both("PATCH", "items/bulk", {.work = W::Long, .steps = steps::bulkChange, .remembered = true},
             G::Firm, {}),
        // Year-end housekeeping and the checks of the books, which read the whole books.
        both("GET", "utilities/verify", {W::Reports}, G::Firm, {on<&S::utilities, &UtilitiesRoutes::verify>}),
        both("POST", "utilities/verify/fix", {W::Writes}, G::Firm,
             {on<&S::utilities, &UtilitiesRoutes::verifyAndFix>}),
        both("GET", "utilities/setup", {W::Reads}, G::Firm, {on<&S::utilities, &UtilitiesRoutes::setup>}),
        both("POST", "utilities/close-books", {W::Writes}, G::Firm,
             {on<&S::utilities, &UtilitiesRoutes::closeBooks>}),
        both("POST", "utilities/new-year", {W::Writes}, G::Firm,
             {on<&S::utilities, &UtilitiesRoutes::newYear>}),
        both("POST", "utilities/test/stock", {W::Writes}, G::Firm,
             {on<&S::utilities, &UtilitiesRoutes::setStockByHand>}),
        both("GET", "search", {W::Reads}, G::Firm, {on<&S::search, &SearchRoutes::search>}),
        both("GET", "dashboard", {W::Reads}, G::Firm, {on<&S::dashboard, &DashboardRoutes::figures>}),
        // The Tally link: its companies, their masters and vouchers, and the outbox of vouchers for Tally.
        both("GET", "tally/companies", {W::Reads}, G::Firm, {on<&S::tally, &TallyRoutes::companies>}),
        both("POST", "tally/companies", {W::Writes}, G::Firm, {on<&S::tally, &TallyRoutes::linkCompany>}),
        both("DELETE", "tally/companies/*", {W::Writes}, G::Firm, {on<&S::tally, &TallyRoutes::unlink>}),
        both("PUT", "tally/companies/*/masters", {W::Writes}, G::Firm,
             {on<&S::tally, &TallyRoutes::putMasters>}),
        both("POST", "tally/companies/*/vouchers", {W::Writes}, G::Firm,
             {on<&S::tally, &TallyRoutes::putVouchers>}),
        both("POST", "tally/companies/*/vouchers/prune", {W::Writes}, G::Firm,
             {on<&S::tally, &TallyRoutes::pruneVouchers>}),
        both("POST", "tally/companies/*/sync-done", {W::Writes}, G::Firm,
             {on<&S::tally, &TallyRoutes::syncDone>}),
        both("POST", "tally/companies/*/sync-failed", {W::Writes}, G::Firm,
             {on<&S::tally, &TallyRoutes::syncFailed>}),
        both("GET", "tally/companies/*/outbox", {W::Reads}, G::Firm, {on<&S::tally, &TallyRoutes::outbox>}),
        both("POST", "tally/companies/*/outbox/claim", {W::Writes}, G::Firm,
             {on<&S::tally, &TallyRoutes::claimJobs>}),
        both("POST", "tally/companies/*/outbox/seed", {W::Writes}, G::Firm,
             {on<&S::tally, &TallyRoutes::seedJobs>}),
        both("DELETE", "tally/companies/*/outbox/*", {W::Writes}, G::Firm,
             {on<&S::tally, &TallyRoutes::deleteJob>}),
        both("POST", "tally/companies/*/outbox/*/retry", {W::Writes}, G::Firm,
             {on<&S::tally, &TallyRoutes::retryJob>}),
        both("POST", "tally/companies/*/outbox/*/result", {W::Writes}, G::Firm,
             {on<&S::tally, &TallyRoutes::reportJob>}),

        // ---- Items, stock, godowns, categories, parties and their groups, expenses, journals.
        // An item's lots, its stock and its stores. A deleted item's store rows and stock entries go before
        // it; the collection deletes the item, or refuses while documents name it.
        both("GET", "items/*/batches", {W::Reads}, G::Firm, {on<&S::itemLots, &ItemLotRoutes::batches>}),
        both("GET", "items/*/serials", {W::Reads}, G::Firm, {on<&S::itemLots, &ItemLotRoutes::serials>}),
        both("GET", "items/*/movements", {W::Reads}, G::Firm, {on<&S::stock, &StockRoutes::movements>}),
        both("POST", "items/*/adjust", {W::WritesTogether}, G::Firm, {on<&S::stock, &StockRoutes::adjust>}),
        both("GET", "items/*/godowns", {W::Reads}, G::Firm, {on<&S::godowns, &GodownRoutes::itemStores>}),
        both("DELETE", "items/*", {W::WritesTogether}, G::Firm,
             {on<&S::godowns, &GodownRoutes::removeItemStock>, on<&S::collections, &Collections::route>}),
        // The stores. One that holds stock is not deleted.
        both("GET", "godowns", {W::Reads}, G::Firm, {on<&S::godowns, &GodownRoutes::list>}),
        both("POST", "godowns/transfer", {W::WritesTogether}, G::Firm,
             {on<&S::godowns, &GodownRoutes::transfer>}),
        both("GET", "godowns/*/stock", {W::Reads}, G::Firm, {on<&S::godowns, &GodownRoutes::storeStock>}),
        both("DELETE", "godowns/*", {W::WritesTogether}, G::Firm,
             {on<&S::godowns, &GodownRoutes::removeStore>, on<&S::collections, &Collections::route>}),
        // The items of a category follow it as the collection changes or deletes it.
        both("PATCH", "categories/*", {W::WritesTogether}, G::Firm,
             {on<&S::godowns, &GodownRoutes::categoryChanged>, on<&S::collections, &Collections::route>}),
        both("DELETE", "categories/*", {W::WritesTogether}, G::Firm,
             {on<&S::godowns, &GodownRoutes::categoryChanged>, on<&S::collections, &Collections::route>}),
        // The parties, their statements and their groups.
        both("GET", "parties/*/transactions", {W::Reads}, G::Firm,
             {on<&S::parties, &PartyRoutes::transactions>}),
        both("POST", "parties", {W::WritesTogether}, G::Firm,
             {on<&S::parties, &PartyRoutes::checkedWrite>, on<&S::collections, &Collections::route>}),
        both("PATCH", "parties/*", {W::WritesTogether}, G::Firm,
             {on<&S::parties, &PartyRoutes::checkedWrite>, on<&S::collections, &Collections::route>}),
        both("PATCH", "party-groups/*", {W::WritesTogether}, G::Firm,
             {on<&S::parties, &PartyRoutes::groupChanged>}),
        both("DELETE", "party-groups/*", {W::WritesTogether}, G::Firm,
             {on<&S::parties, &PartyRoutes::groupChanged>}),
        // The expenses, and their categories and items with what was spent on each.
        both("POST", "expenses", {W::WritesTogether}, G::Firm, {on<&S::expenses, &ExpenseRoutes::create>}),
        both("PUT", "expenses/*", {W::WritesTogether}, G::Firm, {on<&S::expenses, &ExpenseRoutes::replace>}),
        both("GET", "expense-categories", {W::Reads}, G::Firm,
             {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        both("POST", "expense-categories", {W::WritesTogether}, G::Firm,
             {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        both("GET", "expense-categories/next-number", {W::ReadsAtOnce}, G::Firm,
             {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        both("GET", "expense-categories/*", {W::Reads}, G::Firm,
             {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        both("PATCH", "expense-categories/*", {W::WritesTogether}, G::Firm,
             {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        both("DELETE", "expense-categories/*", {W::WritesTogether}, G::Firm,
             {on<&S::expenses, &ExpenseRoutes::removeCategory>}),
        both("GET", "expense-items", {W::Reads}, G::Firm, {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        both("POST", "expense-items", {W::WritesTogether}, G::Firm,
             {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        both("GET", "expense-items/next-number", {W::ReadsAtOnce}, G::Firm,
             {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        both("GET", "expense-items/*", {W::Reads}, G::Firm, {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        both("PUT", "expense-items/*", {W::WritesTogether}, G::Firm,
             {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        both("DELETE", "expense-items/*", {W::WritesTogether}, G::Firm,
             {on<&S::expenses, &ExpenseRoutes::withTotals>}),
        // The journal entries, and the ledger accounts with their balances. An entry's number is the
        // collection's to give.
        both("POST", "journals", {W::WritesTogether}, G::Firm, {on<&S::journals, &JournalRoutes::create>}),
        both("PUT", "journals/*", {W::WritesTogether}, G::Firm,
             {on<&S::journals, &JournalRoutes::replace>, on<&S::collections, &Collections::route>}),
        both("GET", "ledger-accounts", {W::Reads}, G::Firm, {on<&S::journals, &JournalRoutes::withBalances>}),
        both("POST", "ledger-accounts", {W::WritesTogether}, G::Firm,
             {on<&S::journals, &JournalRoutes::withBalances>}),
        both("GET", "ledger-accounts/next-number", {W::ReadsAtOnce}, G::Firm,
             {on<&S::journals, &JournalRoutes::withBalances>}),
        both("GET", "ledger-accounts/*", {W::Reads}, G::Firm,
             {on<&S::journals, &JournalRoutes::withBalances>}),
        both("PUT", "ledger-accounts/*", {W::WritesTogether}, G::Firm,
             {on<&S::journals, &JournalRoutes::withBalances>}),
        both("DELETE", "ledger-accounts/*", {W::WritesTogether}, G::Firm,
             {on<&S::journals, &JournalRoutes::removeLedger>}),

        // ---- Documents and payments, cash and bank, loans, locations and reminders, reports, tax statements,
        // ---- integrations.

        // A salesman's read of one party's unpaid debit notes; every other list is the collection's.
        both("GET", "invoices", {W::Reads}, G::Firm,
             {on<&S::payments, &PaymentRoutes::unpaidDebitNotes>, on<&S::collections, &Collections::route>}),
        both("PUT", "invoices/*", {W::WritesTogether}, G::Firm,
             {on<&S::payments, &PaymentRoutes::releaseForeignLinks>,
              on<&S::collections, &Collections::route>}),
        both("DELETE", "invoices/*", {W::WritesTogether}, G::Firm,
             {on<&S::payments, &PaymentRoutes::removeDocument>}),
        both("GET", "payments/linkable", {W::Reads}, G::Firm, {on<&S::payments, &PaymentRoutes::linkable>}),
        both("PUT", "payments/invoice-links/*", {W::WritesTogether}, G::Firm,
             {on<&S::payments, &PaymentRoutes::replaceLinks>}),
        both("POST", "payments", {W::WritesTogether}, G::Firm,
             {on<&S::payments, &PaymentRoutes::save>, on<&S::collections, &Collections::route>}),
        both("PUT", "payments/*", {W::WritesTogether}, G::Firm,
             {on<&S::payments, &PaymentRoutes::save>, on<&S::collections, &Collections::route>}),
        both("DELETE", "payments/*", {W::WritesTogether}, G::Firm,
             {on<&S::payments, &PaymentRoutes::remove>}),
        // The cash book and the cheques read the whole books' money.
        both("GET", "cash-in-hand", {W::Reports}, G::Firm, {on<&S::cashBank, &CashBankRoutes::cashInHand>}),
        both("GET", "cheques", {W::Reports}, G::Firm, {on<&S::cashBank, &CashBankRoutes::cheques>}),
        both("POST", "cheques/*/*/deposit", {W::Writes}, G::Firm,
             {on<&S::cashBank, &CashBankRoutes::deposit>}),
        both("POST", "cheques/*/*/reopen", {W::Writes}, G::Firm, {on<&S::cashBank, &CashBankRoutes::reopen>}),
        both("GET", "bank-accounts/*/transactions", {W::Reads}, G::Firm,
             {on<&S::cashBank, &CashBankRoutes::accountTransactions>}),
        both("DELETE", "bank-accounts/*", {W::WritesTogether}, G::Firm,
             {on<&S::cashBank, &CashBankRoutes::checkAccountRemoval>,
              on<&S::collections, &Collections::route>}),
        both("DELETE", "loan-accounts/*", {W::WritesTogether}, G::Firm,
             {on<&S::cashBank, &CashBankRoutes::removeLoanTransactions>,
              on<&S::collections, &Collections::route>}),
        both("GET", "loan-accounts/*/transactions", {W::Reads}, G::Firm,
             {on<&S::cashBank, &CashBankRoutes::loanStatement>}),
        both("POST", "loan-accounts/*/transactions", {W::WritesTogether}, G::Firm,
             {on<&S::cashBank, &CashBankRoutes::checkNewLoanTransaction>,
              on<&S::collections, &Collections::route>}),
        both("PUT", "loan-transactions/*", {W::WritesTogether}, G::Firm,
             {on<&S::cashBank, &CashBankRoutes::checkLoanTransactionEdit>,
              on<&S::collections, &Collections::route>}),
        both("POST", "fund-adjustments", {W::WritesTogether}, G::Firm,
             {on<&S::cashBank, &CashBankRoutes::checkAdjustment>, on<&S::collections, &Collections::route>}),
        both("PUT", "fund-adjustments/*", {W::WritesTogether}, G::Firm,
             {on<&S::cashBank, &CashBankRoutes::checkAdjustment>, on<&S::collections, &Collections::route>}),
        both("POST", "locations", {W::Writes}, G::Firm, {on<&S::locations, &LocationRoutes::record>}),
        both("GET", "locations/latest", {W::Reads}, G::Firm, {on<&S::locations, &LocationRoutes::latest>}),
        both("GET", "locations/trail", {W::Reads}, G::Firm, {on<&S::locations, &LocationRoutes::trail>}),
        both("GET", "locations/summary", {W::Reads}, G::Firm, {on<&S::locations, &LocationRoutes::summary>}),
        both("GET", "reminders/payments", {W::Reads}, G::Firm,
             {on<&S::locations, &LocationRoutes::paymentReminders>}),
        both("GET", "reminders/services", {W::Reads}, G::Firm,
             {on<&S::locations, &LocationRoutes::serviceReminders>}),
        both("POST", "reminders/services/*/done", {W::Writes}, G::Firm,
             {on<&S::locations, &LocationRoutes::serviceDone>}),
        // A report, a return: a period's or the whole books' records.
        both("GET", "reports", {W::Reads}, G::Firm, {on<&S::reports, &ReportRoutes::catalogue>}),
        both("GET", "reports/*", {W::Reports}, G::Firm, {on<&S::reports, &ReportRoutes::run>}),
        both("GET", "tax-statements/codes", {W::Reports}, G::Firm, {on<&S::tax, &TaxRoutes::codes>}),
        both("GET", "tax-statements/statement", {W::Reports}, G::Firm, {on<&S::tax, &TaxRoutes::statement>}),
        both("GET", "tax-statements/gstr9", {W::Reports}, G::Firm, {on<&S::tax, &TaxRoutes::gstr9>}),
        // The services the firm connects to, played locally: the key forms, messages, e-invoices and e-way
        // bills, payment links and the Google listing.
        both("GET", "integrations", {W::Reads}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::listIntegrations>}),
        both("PUT", "integrations/*", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::saveIntegration>}),
        both("DELETE", "integrations/*", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::removeIntegration>}),
        both("GET", "messages", {W::Reads}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::listMessages>}),
        both("POST", "messages/test", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::sendTest>}),
        both("POST", "messages/invoices/*", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::sendInvoice>}),
        both("POST", "messages/payments/*", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::sendReceipt>}),
        both("POST", "messages/reminders", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::sendReminder>}),
        both("POST", "messages/marketing", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::sendMarketing>}),
        both("GET", "einvoice/*", {W::Reads}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::einvoiceState>}),
        both("POST", "einvoice/*/generate", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::generateEinvoice>}),
        both("POST", "einvoice/*/record", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::recordEinvoice>}),
        both("POST", "einvoice/*/cancel", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::cancelEinvoice>}),
        both("PUT", "einvoice/*/transport", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::saveTransport>}),
        both("POST", "einvoice/*/eway/generate", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::generateEway>}),
        both("POST", "einvoice/*/eway/record", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::recordEway>}),
        both("GET", "einvoice/*/einvoice-json", {W::Reads}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::einvoiceJson>}),
        both("GET", "einvoice/*/eway-json", {W::Reads}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::ewayJson>}),
        both("GET", "online-payments/webhook-url", {W::Reads}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::webhookUrl>}),
        both("POST", "online-payments/invoices/*/link", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::invoiceLink>}),
        both("POST", "online-payments/links/*/test-pay", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::testPay>}),
        both("POST", "online-payments/links/*/refresh", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::refreshLink>}),
        both("GET", "google-profile/auth-url", {W::Reads}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::googleAuthUrl>}),
        both("POST", "google-profile/test-connect", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::googleTestConnect>}),
        both("GET", "google-profile/locations", {W::Reads}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::googleLocations>}),
        both("POST", "google-profile/location", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::googleChooseLocation>}),
        both("GET", "google-profile/profile", {W::Reads}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::googleProfile>}),
        both("PUT", "google-profile/profile", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::saveGoogleProfile>}),
        both("POST", "google-profile/posts", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::googlePost>}),
        both("GET", "google-profile/reviews", {W::Reads}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::googleReviews>}),
        both("POST", "google-profile/reviews/reply", {W::Writes}, G::Firm,
             {on<&S::integrations, &IntegrationRoutes::replyToReview>}),

        // ---- Until every area's endpoints are rows of their own: the traits and answers of whole areas.
        says("GET", "{reads}/next-number", {W::ReadsAtOnce}),
        // What reads a period's or the whole books' records: the reports, the checks of the books, the
        // returns, the cash book and the cheques.
        says("GET", "reports/*", {W::Reports}),
        says("GET", "tax-statements/*", {W::Reports}),
        says("GET", "cash-in-hand", {W::Reports}),
        says("GET", "cheques", {W::Reports}),
        // The map shows its tiles before any data (served before the table is asked who answers).
        says("GET", "tiles/*/**", {W::Reads, B::Open}),
        // Every other read: the summaries, the search, the collections' lists and records, the company, its
        // logins, its links and what long work keeps (imports, the Tally link, kept backups), all committed.
        says("GET", "**", {W::Reads}),
        // The records of the collections (documents, parties, items and the like), written by the routes
        // within the transaction they are given.
        says("!GET", "{records}/**", {W::WritesTogether}),
        // The other writes. No read comes here: every GET matched a row above.
        says("!GET", "**", {W::Writes}),

        // The generic records of the collections, whose paths are data (collection_defs.cpp). A collection
        // of one segment writes its records together with the other such writes.
        both("GET", "{records}/next-number", {W::ReadsAtOnce}, G::Firm,
             {on<&S::collections, &Collections::nextFreeNumber>,
              on<&S::collections, &Collections::readRecord>}),
        both("GET", "{collection}", {W::Reads}, G::Firm, {on<&S::collections, &Collections::listRecords>}),
        both("GET", "{collection}/*", {W::Reads}, G::Firm, {on<&S::collections, &Collections::readRecord>}),
        both("GET", "{children}", {W::Reads}, G::Firm, {on<&S::collections, &Collections::listChildren>}),
        both("POST", "{children}", {W::WritesTogether}, G::Firm,
             {on<&S::collections, &Collections::createChild>}),
        both("POST", "{records}", {W::WritesTogether}, G::Firm,
             {on<&S::collections, &Collections::createRecord>}),
        both("PUT", "{records}", {W::WritesTogether}, G::Firm,
             {on<&S::collections, &Collections::upsertRecord>}),
        both("PATCH PUT", "{records}/*", {W::WritesTogether}, G::Firm,
             {on<&S::collections, &Collections::changeRecord>}),
        both("DELETE", "{records}/*", {W::WritesTogether}, G::Firm,
             {on<&S::collections, &Collections::deleteRecord>}),
        both("POST", "{collection}", {W::Writes}, G::Firm, {on<&S::collections, &Collections::createRecord>}),
        both("PUT", "{collection}", {W::Writes}, G::Firm, {on<&S::collections, &Collections::upsertRecord>}),
        both("PATCH PUT", "{collection}/*", {W::Writes}, G::Firm,
             {on<&S::collections, &Collections::changeRecord>}),
        both("DELETE", "{collection}/*", {W::Writes}, G::Firm,
             {on<&S::collections, &Collections::deleteRecord>}),
    };
    return table;
}

// The first segments of the collections' paths.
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

const QSet<QString> &readAreas()
{
    static const QSet<QString> areas = recordAreas()
        + QSet<QString> {QStringLiteral("dashboard"), QStringLiteral("search"), QStringLiteral("reminders"),
                         QStringLiteral("reports")};
    return areas;
}

bool methodMatches(const QStringList &pattern, const QString &method)
{
    if (pattern.first() == QLatin1String("*"))
        return true;
    if (pattern.first() == QLatin1String("!GET"))
        return method != QLatin1String("GET");
    return pattern.contains(method);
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

// Whether the three segments from `from` are the records of one parent: "<parent path>/<id>/<sub path>".
bool childrenAt(const QStringList &segments, qsizetype from)
{
    if (segments.size() - from < 3)
        return false;
    for (const CollectionDef &def : collectionDefs()) {
        if (!def.parentPath.isEmpty() && segments[from] == def.parentPath
            && segments[from + 2] == def.subPath)
            return true;
    }
    return false;
}

bool pathMatches(const QStringList &pattern, const QStringList &segments, qsizetype part = 0,
                 qsizetype segment = 0)
{
    for (; part < pattern.size(); ++part, ++segment) {
        const QString &token = pattern[part];
        if (token == QLatin1String("**"))
            return true;
        if (segment >= segments.size())
            return false;
        if (token == QLatin1String("{collection}")) {
            const qsizetype taken = collectionAt(segments, segment);
            if (taken == 0)
                return false;
            segment += taken - 1;
            continue;
        }
        if (token == QLatin1String("{children}")) {
            if (!childrenAt(segments, segment))
                return false;
            segment += 2;
            continue;
        }
        if (token == QLatin1String("*"))
            continue;
        if (token == QLatin1String("{records}")     ? !recordAreas().contains(segments[segment])
                : token == QLatin1String("{reads}") ? !readAreas().contains(segments[segment])
                                                    : token != segments[segment])
            return false;
    }
    return segment == segments.size();
}

struct Row
{
    QStringList methods;
    QStringList path;
    const Route *route;
};

const std::vector<Row> &rows()
{
    static const std::vector<Row> result = [] {
        std::vector<Row> made;
        for (const Route &route : routes())
            made.push_back({QString::fromLatin1(route.method).split(QLatin1Char(' ')),
                            QString::fromLatin1(route.path).split(QLatin1Char('/')), &route});
        return made;
    }();
    return result;
}

} // namespace

RouteTraits routeTraits(const QString &method, const QStringList &segments)
{
    for (const Row &row : rows()) {
        if (row.route->traits && methodMatches(row.methods, method) && pathMatches(row.path, segments))
            return *row.route->traits;
    }
    return {};
}

const RouteAnswers &routeAnswers(const QString &method, const QStringList &segments)
{
    for (const Row &row : rows()) {
        if (row.route->answers && methodMatches(row.methods, method) && pathMatches(row.path, segments))
            return *row.route->answers;
    }
    // What no row takes belongs to a firm, and none of its routes answers it.
    static const RouteAnswers nobody {G::Firm, {}};
    return nobody;
}

} // namespace orvane::devserver
