#pragma once

#include "core/list_cubit.h"
#include "data/models/team_location.h"
#include "shared/bound_holder.h"
#include "shared/map/map_view.h"
#include "shared/value_cubit.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class LocationRepository;
class DiscardGuard;
class TeamMap;

// The zone being placed: its centre once tapped or taken from this device, and the chosen radius.
struct ZoneDraft
{
    std::optional<double> latitude;
    std::optional<double> longitude;
    qint64 radiusM = 200;

    bool placed() const { return latitude && longitude; }
    bool operator==(const ZoneDraft &) const = default;
};

// The firm's zones: place a new one by tapping the map (or where this device is), name it, pick a radius
// and add it; remove one at once. Works on the team screen's zone list.
class ZonesDialog : public QDialog
{
    Q_OBJECT

public:
    struct Deps
    {
        LocationRepository &location;
        MapView::Options map;
    };

    // The radius choices, in metres, with their labels.
    static const QList<std::pair<qint64, QString>> &radiusChoices();

    ZonesDialog(Deps deps, std::shared_ptr<ListCubit<Geofence>> zones, QWidget *parent = nullptr);
    ~ZonesDialog() override;

    ValueCubit<ZoneDraft> &draft() const { return *m_draft; }
    QLineEdit *nameField() const { return m_name; }
    QComboBox *radiusBox() const { return m_radius; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *hereButton() const { return m_here; }
    TeamMap *map() const { return m_map; }
    QLabel *errorLabel() const { return m_error; }
    QWidget *zoneRows() const { return m_rows; }

    void add();
    void useCurrentPosition();
    void placeDraft(double latitude, double longitude);
    // Escape, Cancel or closing with typed changes asks "Discard changes?" first.
    void reject() override;

private:
    void render();
    QCoro::Task<> addZone(QString name, double latitude, double longitude, qint64 radiusM);
    QCoro::Task<> takeHere();

    Deps m_deps;
    BoundHolder<ListCubit<Geofence>> m_zones;
    BoundHolder<ValueCubit<ZoneDraft>> m_draft;
    TeamMap *m_map;
    QPushButton *m_here;
    QLineEdit *m_name;
    QComboBox *m_radius;
    QPushButton *m_add;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
    QLabel *m_error;
    DiscardGuard *m_discardGuard = nullptr;
};

} // namespace orvane
