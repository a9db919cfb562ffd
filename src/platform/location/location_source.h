#pragma once

#include "data/repositories/location_service.h"

#include <QString>
#include <QVariantMap>

namespace orvane {

// The device's location service over QtPositioning: the platform's default position source (the Windows
// location service, geoclue2 on Linux) or a named plugin with its parameters (the "nmea" replay in tests).
// "High accuracy" prefers satellite positioning; the distance filter is ours, as sources ignore it. There
// is no permission prompt to show: a source that is missing, or that reports an access or closed error,
// counts as location being denied for good.
class LocationSource : public LocationService
{
public:
    static constexpr int currentFixTimeoutMs = 15000;

    // No name: the platform's default source.
    explicit LocationSource(QString sourceName = {}, QVariantMap parameters = {},
                            int timeoutMs = currentFixTimeoutMs);
    ~LocationSource() override;

    QCoro::Task<bool> servicesEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<GeoFix> currentPosition() override;
    std::unique_ptr<GeoFixStream> positions(bool highAccuracy, int distanceFilterM) override;

    // Remembers that a source of this service refused access (what the permission reads afterwards).
    void noteRefused() { m_refused = true; }

private:
    QString m_name;
    QVariantMap m_parameters;
    int m_timeoutMs;
    bool m_refused = false;
};

} // namespace orvane
