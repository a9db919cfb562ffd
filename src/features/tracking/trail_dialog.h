#pragma once

#include "core/list_cubit.h"
#include "data/models/team_location.h"
#include "features/tracking/team_locations_screen.h"
#include "shared/bound_holder.h"

#include <QDialog>

class QLabel;
class QVBoxLayout;

namespace orvane {

class DateField;
class StateSwitcher;
class TrailCubit;
struct TrailState;

// One member's day: the date, the map of the day's trail with its start and last point, the distance and
// zone visits, and every recorded point.
class TrailDialog : public QDialog
{
    Q_OBJECT

public:
    // What the team's screen it opens from has.
    using Deps = TeamLocationsScreen::Deps;

    TrailDialog(Deps deps, TeamMemberLocation member, QWidget *parent = nullptr);
    ~TrailDialog() override;

    TrailCubit &trail() const { return *m_trail; }
    DateField *dateField() const { return m_date; }
    // The view shown under the date: "loading", "failure", "empty" or "day".
    QString shownView() const;
    TeamMap *map() const { return m_map; }
    QLabel *summaryLine() const { return m_summary; }
    QWidget *pointsBox() const { return m_points; }

private:
    void render();
    void renderDay(const TrailState &s);

    Deps m_deps;
    TeamMemberLocation m_member;
    BoundHolder<TrailCubit> m_trail;
    BoundHolder<ListCubit<Geofence>> m_zones;
    DateField *m_date;
    StateSwitcher *m_switcher;
    QWidget *m_day = nullptr;
    TeamMap *m_map = nullptr;
    QLabel *m_summary = nullptr;
    QWidget *m_points = nullptr;
    QVBoxLayout *m_pointsLayout = nullptr;
};

// The day's summary line: "Travelled about 3.2 km  ·  Shop 9:05 AM–11:40 AM".
QString summaryText(const DaySummary &summary);
// A point's title and subtitle in the list.
QString pointTitle(const TrailPoint &point);
QString pointSubtitle(const TrailPoint &point);

} // namespace orvane
