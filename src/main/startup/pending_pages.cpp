#include "main/startup/pending_pages.h"

#include "data/models/firm_settings.h"
#include "data/models/invoice_kind.h"
#include "features/tally/tally_pages.h"
#include "shell/page_keys.h"
#include "shell/page_registry.h"

namespace orvane {

namespace {

// Sidebar sections: title, icon and where the section starts in the order.
struct Section
{
    const char *title;
    const char *icon;
    int order;
};

constexpr Section kSale {"Sale", "receipt", 400};
constexpr Section kPurchase {"Purchase & Expense", "cart", 500};
constexpr Section kReminders {"Reminders", "bell", 800};
constexpr Section kUtilities {"Utilities", "wrench", 1000};
constexpr Section kSettings {"Settings", "gear", 1100};

// The section itself as a link.
SidebarEntry link(const Section &s)
{
    return {QString::fromUtf8(s.title), QString::fromLatin1(s.icon), QString(), s.order};
}

// Leaf `position` (from 1) of section `s`.
SidebarEntry leaf(const Section &s, int position, const char *title,
                  std::function<bool(const FirmSettings &)> shownWhen = {})
{
    return {QString::fromUtf8(s.title),
            QString::fromLatin1(s.icon),
            QString::fromUtf8(title),
            s.order + position,
            QString(),
            std::move(shownWhen)};
}

class Pending
{
public:
    explicit Pending(PageRegistry &pages)
        : m_pages(pages)
    { }

    PageSpec &page(const QString &pattern, const QString &title, bool inShell, PageKey key = {})
    {
        flush();
        m_spec = PageSpec {};
        m_spec->pattern = pattern;
        m_spec->title = title;
        m_spec->inShell = inShell;
        m_spec->key = std::move(key);
        return *m_spec;
    }
    PageSpec &top(const char *pattern, const char *title, PageKey key = {})
    {
        return page(QString::fromLatin1(pattern), QString::fromUtf8(title), false, std::move(key));
    }
    PageSpec &shell(const char *pattern, const char *title, PageKey key = {})
    {
        return page(QString::fromLatin1(pattern), QString::fromUtf8(title), true, std::move(key));
    }

    void flush()
    {
        if (m_spec)
            m_pages.add(std::move(*m_spec));
        m_spec.reset();
    }

private:
    PageRegistry &m_pages;
    std::optional<PageSpec> m_spec;
};

PageSpec &with(PageSpec &spec, RouteAccess access, QList<SidebarEntry> sidebar = {})
{
    spec.access = access;
    spec.sidebar = std::move(sidebar);
    return spec;
}

PageSpec &with(PageSpec &spec, QList<SidebarEntry> sidebar)
{
    spec.sidebar = std::move(sidebar);
    return spec;
}

constexpr RouteAccess kNoSalesman = RouteAccess::notSalesman;
constexpr RouteAccess kAdmins = RouteAccess::admins;

} // namespace

void registerPendingPages(PageRegistry &pages)
{
    Pending p(pages);

    // Full-screen editors.
    for (const InvoiceKind &kind : InvoiceKind::all()) {
        const QString type = kind.type;
        const RouteAccess access = kind.isPurchase ? kNoSalesman : RouteAccess::everyone;
        p.page(kind.route + QStringLiteral("/new"), QStringLiteral("New ") + kind.label, false,
               [type](const RouteMatch &m) -> QString {
                   return type + QStringLiteral("-new-") + keyPart(m.queryValue(QStringLiteral("from")));
               })
            .access = access;
        p.page(kind.route + QStringLiteral("/:id/edit"), QStringLiteral("Edit ") + kind.label, false,
               pageKeyById())
            .access = access;
    }
    with(p.top("/expenses/new", "New Expense"), kNoSalesman);
    with(p.top("/expenses/:id/edit", "Edit Expense", pageKeyById()), kNoSalesman);

    // Pages of the shell.
    with(p.shell("/payment-in", "Payment-In", pageKeyFixed(QStringLiteral("in"))),
         {leaf(kSale, 3, "Payment-In")});
    with(p.shell("/payment-out", "Payment-Out", pageKeyFixed(QStringLiteral("out"))), kNoSalesman,
         {leaf(kPurchase, 2, "Payment-Out")});
    with(p.shell("/expenses", "Expenses"), kNoSalesman, {leaf(kPurchase, 3, "Expenses")});
    with(p.shell("/expense-items", "Expense Items"), kNoSalesman, {leaf(kPurchase, 4, "Expense Items")});

    with(p.shell("/payment-reminders", "Payment Reminders"), {leaf(kReminders, 1, "Payment Reminders")});
    with(p.shell("/service-reminders", "Service Reminders"),
         {leaf(kReminders, 2, "Service Reminders",
               [](const FirmSettings &s) { return s.serviceRemindersEnabled; })});

    with(p.shell("/team-locations", "Team Locations"), kAdmins,
         {leaf(kUtilities, 6, "Team Locations",
               [](const FirmSettings &s) { return s.locationTrackingEnabled; })});
    with(p.shell("/integrations", "Integrations"), kAdmins, {leaf(kUtilities, 13, "Integrations")});
    with(p.shell("/google-profile", "Google Business Profile",
                 pageKeyByQuery(QStringLiteral("google-"), QStringLiteral("connected"))),
         kAdmins, {leaf(kUtilities, 14, "Google Business Profile")});
    p.shell("/messages", "Messages");

    // Settings: one sidebar leaf per tab, each tab with its own access.
    struct Tab
    {
        const char *key;
        const char *title;
        RouteAccess access;
    };
    const Tab tabs[] = {
        {"general", "General", RouteAccess::everyone},
        {"transaction", "Transaction", kNoSalesman},
        {"print", "Print", kNoSalesman},
        {"tax", "Taxes & GST", kNoSalesman},
        {"message", "Transaction message", kNoSalesman},
        {"party", "Party", kNoSalesman},
        {"item", "Item", kNoSalesman},
        {"service", "Service reminders", kNoSalesman},
        {"accounting", "Accounting", kNoSalesman},
        {"currency", "Multi currency", kNoSalesman},
        {"tally", "Tally Connector", kNoSalesman},
        {"keyboard", "Keyboard", RouteAccess::everyone},
        {"theme", "Theme", RouteAccess::everyone},
    };
    PageSpec &settings =
        p.shell("/settings", "Settings", pageKeyByQuery(QStringLiteral("settings-"), QStringLiteral("tab")));
    settings.queryAccess = QueryAccess {QStringLiteral("tab"), QStringLiteral("general"), {}};
    settings.factory = makeTallySettingsTab; // the other tabs keep the placeholder
    int position = 0;
    for (const Tab &tab : tabs) {
        const QString key = QString::fromLatin1(tab.key);
        settings.queryAccess->values.append({key, tab.access});
        SidebarEntry entry = leaf(kSettings, ++position, tab.title);
        entry.location = QStringLiteral("/settings?tab=") + key;
        settings.sidebar.append(std::move(entry));
    }
    PageSpec &tally = with(p.shell("/tally/*", "Tally Connector"), kNoSalesman);
    tally.redirectTo = QStringLiteral("/settings?tab=tally");

    p.flush();
}

} // namespace orvane
