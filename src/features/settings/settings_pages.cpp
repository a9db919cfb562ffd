/*
 * Registers the settings page and a redirect for the Tally paths, and builds the screen when the
 * page is opened. Registration turns each group into an access rule for its tab and a sidebar
 * entry. The factory gathers the screen's services from the app context, then ties the screen to
 * the router in two ways: a check before leaving and a tab update when the location changes.
 */
#include "features/settings/settings_pages.h"

#include "core/routing/router.h"
#include "features/settings/settings_area.h"
#include "features/settings/settings_groups.h"
#include "features/settings/settings_screen.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

#include <QPointer>

namespace orvane {

namespace {

const QString kSettings = QStringLiteral("/settings");
const QString kTab = QStringLiteral("tab");

// Where the sidebar's Settings section starts in its order.
constexpr int kSidebarOrder = 1100;

SettingsServices servicesFor(const PageRequest &r)
{
    AppContext &app = r.app;
    SettingsServices s;
    s.firm = &app.area<SettingsArea>().firm;
    s.session = app.session();
    s.theme = app.theme();
    s.lock = app.lock();
    s.go = r.go;
    const SharedDialogs &dialogs = app.sharedDialogs();
    // The callbacks outlive this call, so they capture the context's address and look the dialogs
    // up again when they run, instead of keeping the request or the local reference.
    AppContext *context = &app;
    if (dialogs.pinDialog) {
        s.account.pinDialog = [context](QWidget *parent, bool hasPin, bool remove) {
            context->sharedDialogs().pinDialog(*context, parent, hasPin, remove);
        };
    }
    if (dialogs.changePassword) {
        s.account.changePassword = [context](QWidget *parent) {
            context->sharedDialogs().changePassword(*context, parent);
        };
    }
    // Without tallyCards the function stays empty, which SettingsView tests before calling it.
    if (dialogs.tallyCards) {
        Router *router = &r.router;
        s.tallyWidgets = [context, router] {
            return context->sharedDialogs().tallyCards(*context, *router);
        };
    }
    return s;
}

QWidget *makeSettingsScreen(const PageRequest &r)
{
    // A missing tab becomes an empty string, which settingsGroupFor turns into "general".
    auto *screen = new SettingsScreen(r.match.queryValue(kTab).value_or(QString()), servicesFor(r));
    // The page is known by its path alone: another tab keeps it, and only the group shown changes.
    Router *router = &r.router;
    // Unsaved settings are asked about before the page goes, as a form's unsaved input is.
    router->setLeaveCheck([guard = QPointer<SettingsScreen>(screen)](std::function<void()> leave) {
        if (guard)
            guard->leave(std::move(leave));
        else
            leave();
    });
    // With the screen as context the connection ends when the screen is destroyed. The pattern is
    // compared so that an entry of another page does not switch the group here.
    QObject::connect(router, &Router::changed, screen, [router, screen] {
        const Router::Entry &entry = router->current();
        if (entry.route && entry.match && entry.route->pattern == kSettings)
            screen->setTab(entry.match->queryValue(kTab).value_or(QString()));
    });
    return screen;
}

} // namespace

void registerSettingsPages(PageRegistry &pages)
{
    PageSpec settings;
    settings.pattern = kSettings;
    settings.title = QStringLiteral("Settings");
    settings.inShell = true;
    // Set before the loop, which appends each group's access through it.
    settings.queryAccess = QueryAccess {kTab, QStringLiteral("general"), {}};
    int position = 0;
    for (const SettingsGroupInfo &group : settingsGroups()) {
        // A salesman gets only the cards SettingsView builds for everyone, so a group opened here
        // needs such a card or it shows him an empty page.
        const bool everyone = group.id == QLatin1String("general") || group.id == QLatin1String("keyboard")
            || group.id == QLatin1String("theme");
        settings.queryAccess->values.append(
            {group.id, everyone ? RouteAccess::everyone : RouteAccess::notSalesman});
        SidebarEntry entry;
        entry.section = QStringLiteral("Settings");
        entry.icon = QStringLiteral("gear");
        entry.title = group.title;
        // Incremented before use: "general" gets 1101 and "theme", the thirteenth, 1113.
        entry.order = kSidebarOrder + ++position;
        entry.location = QStringLiteral("/settings?tab=") + group.id;
        settings.sidebar.append(std::move(entry));
    }
    settings.factory = makeSettingsScreen;
    pages.add(std::move(settings));

    PageSpec tally;
    tally.pattern = QStringLiteral("/tally/*");
    tally.title = QStringLiteral("Tally Connector");
    tally.inShell = true;
    tally.access = RouteAccess::notSalesman;
    tally.redirectTo = QStringLiteral("/settings?tab=tally");
    pages.add(std::move(tally));
}

} // namespace orvane
