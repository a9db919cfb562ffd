/*
 * Registers the team locations page as a shell route for admins, with a sidebar entry tied to the
 * firm's location tracking setting.
 */
#include "features/tracking/tracking_pages.h"

#include "data/models/firm_settings.h"
#include "features/tracking/team_locations_screen.h"
#include "features/tracking/team_map.h"
#include "shell/app_context.h"
#include "shell/page_registry.h"

namespace orvane {

void registerTrackingPages(PageRegistry &pages)
{
    PageSpec team;
    team.pattern = QStringLiteral("/team-locations");
    team.title = QStringLiteral("Team Locations");
    team.access = RouteAccess::admins;
    team.inShell = true;
    team.sidebar = {{QStringLiteral("Utilities"), QStringLiteral("wrench"), QStringLiteral("Team Locations"),
                     1006, QString(), [](const FirmSettings &s) {
                         return s.locationTrackingEnabled;
                     }}};
    team.factory = [](const PageRequest &r) -> QWidget * {
        LocationRepository *location = r.app.location();
        // The screen's dependencies are built by dereferencing this pointer, so without a
        // repository the factory has to stop here and give no page.
        if (!location)
            return nullptr;
        return new TeamLocationsScreen({*location, TeamMap::defaultOptions(), r.app.links()});
    };
    pages.add(std::move(team));
}

} // namespace orvane
