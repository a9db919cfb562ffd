#include "shell/route_access.h"

#include "core/routing/location.h"
#include "data/models/app_user.h"

namespace orvane {

namespace {

bool covers(const QString &rulePath, const QString &path)
{
    return path == rulePath || path.startsWith(rulePath + QLatin1Char('/'));
}

} // namespace

const QList<RouteAccessRule> &routeAccessTable()
{
    static const QList<RouteAccessRule> table = [] {
        QList<RouteAccessRule> rules;
        const auto add = [&rules](std::initializer_list<const char *> paths, RouteAccess access) {
            for (const char *p : paths)
                rules.append({QString::fromLatin1(p), access});
        };
        // Purchase side, expenses, cash and bank, loans, accounting, reports and utilities: no salesman.
        add({"/purchase-bills",    "/payment-out",   "/expenses",      "/expense-items",
             "/purchase-orders",   "/debit-notes",   "/bank-accounts", "/cash-in-hand",
             "/cheques",           "/loan-accounts", "/journals",      "/ledger-accounts",
             "/currencies",        "/reports",       "/setup",         "/import-items",
             "/import-parties",    "/godowns",       "/party-groups",  "/barcode",
             "/bulk-update-items", "/export-items",  "/verify-data",   "/close-year",
             "/tax-statements",    "/tally",         "/company"},
            RouteAccess::notSalesman);
        // Managing logins, integrations, backups and staff tracking: owners and admins.
        add({"/users", "/team-locations", "/integrations", "/google-profile", "/backup"},
            RouteAccess::admins);
        add({"/platform", "/platform-audit"}, RouteAccess::master);
        return rules;
    }();
    return table;
}

const QList<SettingsTab> &settingsTabs()
{
    static const QList<SettingsTab> tabs = {
        {QStringLiteral("general"), QStringLiteral("General"), RouteAccess::everyone},
        {QStringLiteral("transaction"), QStringLiteral("Transaction"), RouteAccess::notSalesman},
        {QStringLiteral("print"), QStringLiteral("Print"), RouteAccess::notSalesman},
        {QStringLiteral("tax"), QStringLiteral("Taxes & GST"), RouteAccess::notSalesman},
        {QStringLiteral("message"), QStringLiteral("Transaction message"), RouteAccess::notSalesman},
        {QStringLiteral("party"), QStringLiteral("Party"), RouteAccess::notSalesman},
        {QStringLiteral("item"), QStringLiteral("Item"), RouteAccess::notSalesman},
        {QStringLiteral("service"), QStringLiteral("Service reminders"), RouteAccess::notSalesman},
        {QStringLiteral("accounting"), QStringLiteral("Accounting"), RouteAccess::notSalesman},
        {QStringLiteral("currency"), QStringLiteral("Multi currency"), RouteAccess::notSalesman},
        {QStringLiteral("tally"), QStringLiteral("Tally Connector"), RouteAccess::notSalesman},
        {QStringLiteral("keyboard"), QStringLiteral("Keyboard"), RouteAccess::everyone},
        {QStringLiteral("theme"), QStringLiteral("Theme"), RouteAccess::everyone},
    };
    return tabs;
}

bool accessAllows(RouteAccess access, const AppUser *user)
{
    switch (access) {
    case RouteAccess::everyone:
        return true;
    case RouteAccess::notSalesman:
        return user && !user->isSalesman();
    case RouteAccess::admins:
        return user && user->isAdmin();
    case RouteAccess::master:
        return user && user->master;
    }
    return false;
}

bool routeAllowedFor(const AppUser *user, const QString &location)
{
    const Location loc = Location::parse(location);
    for (const RouteAccessRule &rule : routeAccessTable()) {
        if (covers(rule.path, loc.path) && !accessAllows(rule.access, user))
            return false;
    }
    if (loc.path == QLatin1String("/settings")) {
        const QString tab = loc.queryValue(QStringLiteral("tab")).value_or(QStringLiteral("general"));
        for (const SettingsTab &t : settingsTabs()) {
            if (t.key == tab)
                return accessAllows(t.access, user);
        }
    }
    return true;
}

} // namespace orvane
