#include "main/startup/app_routes.h"

#include "data/models/invoice_kind.h"

namespace orvane {

namespace {

Route top(const QString &pattern, std::function<QString(const RouteMatch &)> key = {})
{
    Route r;
    r.pattern = pattern;
    r.key = std::move(key);
    return r;
}

Route shell(const QString &pattern, std::function<QString(const RouteMatch &)> key = {})
{
    Route r = top(pattern, std::move(key));
    r.inShell = true;
    return r;
}

std::function<QString(const RouteMatch &)> byId()
{
    return [](const RouteMatch &m) {
        return m.param(QStringLiteral("id"));
    };
}

std::function<QString(const RouteMatch &)> byQuery(const QString &prefix, const QString &name)
{
    return [prefix, name](const RouteMatch &m) -> QString {
        return prefix + keyPart(m.queryValue(name));
    };
}

std::function<QString(const RouteMatch &)> fixed(const QString &key)
{
    return [key](const RouteMatch &) {
        return key;
    };
}

} // namespace

QList<Route> appRoutes()
{
    QList<Route> routes;
    routes << top(QStringLiteral("/splash")) << top(QStringLiteral("/login"))
           << top(QStringLiteral("/register"))
           << top(QStringLiteral("/master"), fixed(QStringLiteral("master")));

    for (const InvoiceKind &kind : InvoiceKind::all()) {
        const QString type = kind.type;
        routes << top(kind.route + QStringLiteral("/new"), [type](const RouteMatch &m) -> QString {
            return type + QStringLiteral("-new-") + keyPart(m.queryValue(QStringLiteral("from")));
        });
        routes << top(kind.route + QStringLiteral("/:id/edit"), byId());
        routes << top(kind.route + QStringLiteral("/:id/preview"), byId());
    }
    routes << top(QStringLiteral("/payment-in/:id/receipt"), byId())
           << top(QStringLiteral("/payment-out/:id/receipt"), byId()) << top(QStringLiteral("/expenses/new"))
           << top(QStringLiteral("/expenses/:id/edit"), byId());

    routes << shell(QStringLiteral("/"))
           << shell(QStringLiteral("/parties"), byQuery(QStringLiteral("parties-"), QStringLiteral("open")))
           << shell(QStringLiteral("/items"), byQuery(QStringLiteral("items-"), QStringLiteral("open")));
    for (const InvoiceKind &kind : InvoiceKind::all())
        routes << shell(kind.route, fixed(kind.type));
    routes << shell(QStringLiteral("/payment-in"), fixed(QStringLiteral("in")))
           << shell(QStringLiteral("/payment-out"), fixed(QStringLiteral("out")));
    for (const char *path : {"/expenses", "/expense-items", "/godowns", "/team-locations", "/party-groups",
                             "/journals", "/ledger-accounts", "/currencies", "/payment-reminders",
                             "/service-reminders", "/setup", "/verify-data", "/close-year"})
        routes << shell(QString::fromLatin1(path));
    routes << shell(QStringLiteral("/backup"), byQuery(QStringLiteral("backup-"), QStringLiteral("drive")));
    for (const char *path : {"/tax-statements", "/integrations", "/messages"})
        routes << shell(QString::fromLatin1(path));
    routes << shell(QStringLiteral("/google-profile"),
                    byQuery(QStringLiteral("google-"), QStringLiteral("connected")));
    for (const char *path : {"/companies", "/users", "/pos", "/sync", "/platform"})
        routes << shell(QString::fromLatin1(path));
    routes << shell(QStringLiteral("/platform-audit"),
                    byQuery(QStringLiteral("audit-"), QStringLiteral("firm")));
    for (const char *path : {"/bank-accounts", "/cash-in-hand", "/cheques", "/loan-accounts"})
        routes << shell(QString::fromLatin1(path));
    routes << shell(QStringLiteral("/import-items"), fixed(QStringLiteral("items")))
           << shell(QStringLiteral("/import-parties"), fixed(QStringLiteral("parties")));
    for (const char *path : {"/export-items", "/bulk-update-items", "/barcode", "/reports"})
        routes << shell(QString::fromLatin1(path));
    routes << shell(QStringLiteral("/reports/:id"), byId());
    Route tally = shell(QStringLiteral("/tally/*"));
    tally.redirectTo = QStringLiteral("/settings?tab=tally");
    routes << tally;
    routes << shell(QStringLiteral("/company"))
           << shell(QStringLiteral("/settings"), byQuery(QStringLiteral("settings-"), QStringLiteral("tab")))
           << shell(QStringLiteral("/keyboard"))
           << shell(QStringLiteral("/keyboard/playbook"),
                    byQuery(QStringLiteral("playbook-"), QStringLiteral("topic")));
    return routes;
}

} // namespace orvane
