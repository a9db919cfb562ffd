#pragma once

#include "core/list_cubit.h"
#include "data/models/team_location.h"
#include "shared/bound_holder.h"
#include "shared/map/map_view.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;

namespace orvane {

class LocationRepository;
class RowsCard;
class TeamMap;
class UrlOpener;

// Opens the web map at a point; "Could not open the map." when that fails while `context` is shown.
void openMapAt(QWidget *context, UrlOpener &links, double latitude, double longitude);

// "/team-locations": where each member of the firm last was, how far they went and what they did today,
// each member's day trail, and the firm's zones.
class TeamLocationsScreen : public QWidget
{
    Q_OBJECT

public:
    struct Deps
    {
        LocationRepository &location;
        MapView::Options map;
        UrlOpener &links;
    };

    explicit TeamLocationsScreen(Deps deps, QWidget *parent = nullptr);
    ~TeamLocationsScreen() override;

    ListCubit<TeamMemberLocation> &members() const { return *m_members; }
    ListCubit<Geofence> &zones() const { return *m_zones; }
    QPushButton *zonesButton() const { return m_zonesButton; }
    QPushButton *refreshButton() const { return m_refresh; }
    TeamMap *map() const { return m_map; }

    void showTrail(const TeamMemberLocation &member);
    void showZones();

private:
    void render();
    void renderRows(RowsCard *card, const ListState<TeamMemberLocation> &state);
    QWidget *rowFor(const TeamMemberLocation &member);

    Deps m_deps;
    BoundHolder<ListCubit<TeamMemberLocation>> m_members;
    BoundHolder<ListCubit<Geofence>> m_zones;
    QPushButton *m_zonesButton;
    QPushButton *m_refresh;
    TeamMap *m_map;
};

// The subtitle of a member's row.
QString memberSubtitle(const TeamMemberLocation &member, const QDateTime &now);

} // namespace orvane
