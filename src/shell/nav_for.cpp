#include "shell/nav_for.h"

#include "core/routing/location.h"
#include "data/models/app_user.h"
#include "data/models/firm_settings.h"
#include "shell/route_access.h"

namespace orvane {

namespace {

NavLeaf leaf(const char *title, const char *path)
{
    return {QString::fromUtf8(title), QString::fromLatin1(path)};
}

NavSection link(const char *title, const char *icon, const char *path)
{
    return {QString::fromUtf8(title), QString::fromLatin1(icon), QString::fromLatin1(path), {}};
}

NavSection group(const char *title, const char *icon, QList<NavLeaf> leaves)
{
    return {QString::fromUtf8(title), QString::fromLatin1(icon), QString(), std::move(leaves)};
}

} // namespace

QList<NavSection> navFor(const AppUser *user, const FirmSettings &settings)
{
    if (user && user->master) {
        return {link("Businesses", "apartment", "/platform"),
                link("Audit log", "history", "/platform-audit")};
    }
    const bool admin = user && user->isAdmin();
    const auto allowed = [user](const QString &path) {
        return routeAllowedFor(user, path);
    };
    const auto keepAllowed = [&allowed](QList<NavLeaf> leaves) {
        QList<NavLeaf> kept;
        for (NavLeaf &l : leaves) {
            if (allowed(l.path))
                kept.append(std::move(l));
        }
        return kept;
    };

    QList<NavSection> sections;
    const auto addGroup = [&sections](NavSection section) {
        if (!section.leaves.isEmpty())
            sections.append(std::move(section));
    };
    const auto addLink = [&sections, &allowed](NavSection section) {
        if (allowed(section.path))
            sections.append(std::move(section));
    };

    addLink(link("Home", "home", "/"));
    addLink(link("Parties", "people", "/parties"));
    addLink(link("Items", "box", "/items"));
    addGroup(
        group("Sale", "receipt",
              keepAllowed({leaf("Sale Invoices", "/sale-invoices"),
                           leaf("Estimate / Quotation", "/estimates"), leaf("Payment-In", "/payment-in"),
                           leaf("Sale Order", "/sale-orders"), leaf("Delivery Challan", "/delivery-challans"),
                           leaf("Proforma Invoice", "/proforma-invoices"),
                           leaf("Sale Return / Credit Note", "/credit-notes"), leaf("POS", "/pos")})));
    addGroup(
        group("Purchase & Expense", "cart",
              keepAllowed({leaf("Purchase Bills", "/purchase-bills"), leaf("Payment-Out", "/payment-out"),
                           leaf("Expenses", "/expenses"), leaf("Expense Items", "/expense-items"),
                           leaf("Purchase Order", "/purchase-orders"),
                           leaf("Purchase Return / Debit Note", "/debit-notes")})));
    addGroup(
        group("Cash & Bank", "bank",
              keepAllowed({leaf("Bank Accounts", "/bank-accounts"), leaf("Cash In Hand", "/cash-in-hand"),
                           leaf("Cheques", "/cheques"), leaf("Loan Accounts", "/loan-accounts")})));
    if (settings.accountingEnabled) {
        addGroup(
            group("Accounting", "book",
                  keepAllowed({leaf("Journal Entries", "/journals"), leaf("Accounts", "/ledger-accounts")})));
    }
    QList<NavLeaf> reminders {leaf("Payment Reminders", "/payment-reminders")};
    if (settings.serviceRemindersEnabled)
        reminders.append(leaf("Service Reminders", "/service-reminders"));
    addGroup(group("Reminders", "bell", keepAllowed(reminders)));
    addLink(link("Reports", "chart", "/reports"));

    QList<NavLeaf> utilities {leaf("Set Up My Business", "/setup"), leaf("Import Items", "/import-items"),
                              leaf("Import Parties", "/import-parties")};
    if (settings.godownsEnabled)
        utilities.append(leaf("Godowns", "/godowns"));
    if (settings.partyGroupsEnabled)
        utilities.append(leaf("Party Groups", "/party-groups"));
    if (settings.locationTrackingEnabled && admin)
        utilities.append(leaf("Team Locations", "/team-locations"));
    utilities << leaf("Barcode Generator", "/barcode") << leaf("Bulk Update Items", "/bulk-update-items")
              << leaf("Export Items", "/export-items") << leaf("Verify My Data", "/verify-data")
              << leaf("Close Financial Year", "/close-year");
    if (settings.tdsEnabled || settings.tcsEnabled)
        utilities.append(leaf("TDS / TCS Statements", "/tax-statements"));
    utilities << leaf("Integrations", "/integrations") << leaf("Google Business Profile", "/google-profile")
              << leaf("Backup & Restore", "/backup");
    addGroup(group("Utilities", "wrench", keepAllowed(utilities)));

    QList<NavLeaf> tabs;
    for (const SettingsTab &tab : settingsTabs())
        tabs.append({tab.title, QStringLiteral("/settings?tab=") + tab.key});
    addGroup(group("Settings", "gear", keepAllowed(tabs)));
    return sections;
}

const QList<NavSection> &navSections()
{
    static const QList<NavSection> sections = [] {
        AppUser owner;
        owner.role = QStringLiteral("owner");
        owner.firmName.clear();
        FirmSettings settings;
        settings.accountingEnabled = true;
        settings.serviceRemindersEnabled = true;
        return navFor(&owner, settings);
    }();
    return sections;
}

bool navActive(const QString &location, const QString &navPath)
{
    const Location loc = Location::parse(location);
    const Location nav = Location::parse(navPath);
    if (nav.path == QLatin1String("/"))
        return loc.path == QLatin1String("/");
    const std::optional<QString> navTab = nav.queryValue(QStringLiteral("tab"));
    if (!navTab)
        return loc.path.startsWith(nav.path);
    return loc.path == nav.path
        && loc.queryValue(QStringLiteral("tab")).value_or(QStringLiteral("general")) == *navTab;
}

std::optional<QString> masterRedirect(const QString &location)
{
    const QString path = Location::parse(location).path;
    if (path == QLatin1String("/platform") || path == QLatin1String("/platform-audit")
        || path.startsWith(QLatin1String("/keyboard")))
        return std::nullopt;
    return QStringLiteral("/platform");
}

} // namespace orvane
