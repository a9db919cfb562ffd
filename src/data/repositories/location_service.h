#pragma once

#include "data/models/team_location.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>

namespace orvane {

// The device's permission to read its location.
enum class LocationPermission { denied, deniedForever, whileInUse, always, undetermined };

// A stream of positions for one listener. Nothing happens before start(); it ends with finished(), after
// failed() when something went wrong. cancel() stops it without finished().
class GeoFixStream : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void cancel() = 0;

Q_SIGNALS:
    void fix(const orvane::GeoFix &fix);
    void failed(const QString &message);
    void finished();
};

// The device's location service as the location repository uses it. Operations that fail throw.
class LocationService
{
public:
    virtual ~LocationService() = default;

    virtual QCoro::Task<bool> servicesEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // One current position with the service's default settings.
    virtual QCoro::Task<GeoFix> currentPosition() = 0;
    // Positions at high accuracy (or the default), one only after moving at least `distanceFilterM` metres.
    virtual std::unique_ptr<GeoFixStream> positions(bool highAccuracy, int distanceFilterM) = 0;
};

} // namespace orvane
