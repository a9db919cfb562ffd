/*
 * Turns the registered pages' sidebar entries into the sections a user sees, and matches locations
 * against them. entries() filters and sorts the entries into a flat list, which sectionsOf() folds
 * into sections; the overload with reports then hangs report groups under one of them. The master
 * redirect reuses the same sorted list, so it lands on the entry that the master's sidebar shows
 * first.
 */
#include "shell/nav_for.h"

#include "core/routing/location.h"
#include "data/models/app_user.h"
#include "data/models/firm_settings.h"
#include "data/models/report.h"
#include "shell/page_registry.h"

#include <algorithm>

namespace orvane {

namespace {

// Points into the registry's entries, so it is meant for use only while those stay in place.
struct Placed
{
    const SidebarEntry *entry;
    QString location;
};

// Every sidebar entry of every page, in sidebar order, with the location it leads to, kept by `keep`.
template<typename Keep>
QList<Placed> entries(const PageRegistry &pages, Keep keep)
{
    QList<Placed> placed;
    for (const PageSpec &page : pages.pages()) {
        for (const SidebarEntry &e : page.sidebar) {
            const QString location = e.location.isEmpty() ? page.pattern : e.location;
            if (keep(page, e, location))
                placed.append({&e, location});
        }
    }
    // Stable, so entries of equal order keep their registration order: orders 20, 10, 10 become
    // the two 10s as registered, then the 20.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.entry->order < b.entry->order; });
    return placed;
}

QList<NavSection> sectionsOf(const QList<Placed> &placed)
{
    QList<NavSection> sections;
    for (const Placed &p : placed) {
        const SidebarEntry &e = *p.entry;
        // An entry without a title becomes a link section of its own and is not merged with others
        // of the same name.
        if (e.title.isEmpty()) {
            sections.append({e.section, e.icon, p.location, {}});
            continue;
        }
        // Requiring leaves skips a link section with the same title, so a leaf is not hung under a
        // link.
        auto it = std::find_if(sections.begin(), sections.end(), [&e](const NavSection &s) {
            return s.title == e.section && !s.leaves.isEmpty();
        });
        if (it == sections.end()) {
            sections.append({e.section, e.icon, QString(), {}});
            it = std::prev(sections.end());
        }
        it->leaves.append({e.title, p.location});
    }
    return sections;
}

bool forMaster(const PageSpec &page, const QString &location)
{
    return PageRegistry::accessAt(page, location) == RouteAccess::master;
}

} // namespace

QList<NavSection> navFor(const PageRegistry &pages, const AppUser *user, const FirmSettings &settings)
{
    // The master's list depends on page access alone; shownWhen and the firm's settings are not
    // consulted.
    if (user && user->master) {
        return sectionsOf(
            entries(pages, [](const PageSpec &page, const SidebarEntry &, const QString &location) {
                return forMaster(page, location);
            }));
    }
    return sectionsOf(
        entries(pages, [&](const PageSpec &page, const SidebarEntry &e, const QString &location) {
            // An entry without a shownWhen condition passes this half of the test.
            return (!e.shownWhen || e.shownWhen(settings))
                && accessAllows(PageRegistry::accessAt(page, location), user);
        }));
}

QList<NavSection> navFor(const PageRegistry &pages, const AppUser *user, const FirmSettings &settings,
                         const QList<ReportDef> &reports)
{
    QList<NavSection> sections = navFor(pages, user, settings);
    if (reports.isEmpty())
        return sections;
    for (NavSection &section : sections) {
        if (!section.isLink() || section.path != QLatin1String("/reports"))
            continue;
        for (const ReportDef &report : reports) {
            auto group = std::find_if(section.groups.begin(), section.groups.end(),
                                      [&report](const NavGroup &g) { return g.title == report.group; });
            if (group == section.groups.end()) {
                section.groups.append({report.group, {}});
                group = std::prev(section.groups.end());
            }
            group->leaves.append({report.title, QStringLiteral("/reports/") + report.id});
        }
        // With its path empty, like the sections sectionsOf() builds for leaves, the section no
        // longer leads to a page itself.
        section.path.clear();
    }
    return sections;
}

QList<NavSection> navSections(const PageRegistry &pages)
{
    AppUser owner;
    owner.role = QStringLiteral("owner");
    FirmSettings settings;
    settings.accountingEnabled = true;
    settings.serviceRemindersEnabled = true;
    return navFor(pages, &owner, settings);
}

bool navActive(const QString &location, const QString &navPath)
{
    const Location loc = Location::parse(location);
    const Location nav = Location::parse(navPath);
    // Every absolute path starts with "/", so a prefix test would keep this entry active
    // everywhere.
    if (nav.path == QLatin1String("/"))
        return loc.path == QLatin1String("/");
    const std::optional<QString> navTab = nav.queryValue(QStringLiteral("tab"));
    // A prefix match keeps an entry for "/items" active on "/items/5".
    if (!navTab)
        return loc.path.startsWith(nav.path);
    // A location without a tab counts as "general": "/settings" matches an entry for
    // "/settings?tab=general" but not one for "?tab=users".
    return loc.path == nav.path
        && loc.queryValue(QStringLiteral("tab")).value_or(QStringLiteral("general")) == *navTab;
}

std::optional<QString> masterRedirect(const PageRegistry &pages, const QString &location)
{
    const PageSpec *page = pages.pageAt(location);
    if (page && (page->openToMaster || forMaster(*page, location)))
        return std::nullopt;
    const QList<Placed> home = entries(
        pages, [](const PageSpec &p, const SidebarEntry &, const QString &l) { return forMaster(p, l); });
    return home.isEmpty() ? QStringLiteral("/") : home.first().location;
}

} // namespace orvane
