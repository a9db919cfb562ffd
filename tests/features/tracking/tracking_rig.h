/*
 * Gives tracking tests a device location and a service they control. The cubit gets its stream
 * from FakeLocation through the repository, and the test reaches the same stream through latest()
 * to feed or end it. What the cubit sends ends up in the fake service and is read back with
 * posts().
 */
#pragma once

#include "data/models/firm.h"
#include "data/repositories/location_repository.h"
#include "support/signed_in_rig.h"

#include <QJsonObject>
#include <QPointer>

#include <optional>

namespace orvane::test {

// A position stream the test feeds by hand.
class HandFedStream : public GeoFixStream
{
public:
    void start() override { started = true; }
    void cancel() override { cancelled = true; }
    void feed(double lat, double lon) { Q_EMIT fix(GeoFix {lat, lon, 10}); }
    void end() { Q_EMIT finished(); }

    // The flags only record the calls: feed and end emit whether or not the stream was started or
    // cancelled.
    bool started = false;
    bool cancelled = false;
};

// The device's location as each test sets it; every stream it hands out is kept for the test to feed.
class FakeLocation : public LocationService
{
public:
    QCoro::Task<bool> servicesEnabled() override { co_return enabled; }
    QCoro::Task<LocationPermission> checkPermission() override { co_return permission; }
    QCoro::Task<LocationPermission> requestPermission() override
    {
        ++permissionRequests;
        // Gives the same value as checkPermission, so a location set to `denied` stays denied
        // after the question.
        co_return permission;
    }
    QCoro::Task<GeoFix> currentPosition() override
    {
        // Counted before the throw, so a request that fails counts too.
        ++currentRequests;
        if (!current)
            throw std::runtime_error("no fix");
        co_return *current;
    }
    std::unique_ptr<GeoFixStream> positions(bool highAccuracy, int distanceFilterM) override
    {
        lastHighAccuracy = highAccuracy;
        lastFilterM = distanceFilterM;
        auto stream = std::make_unique<HandFedStream>();
        // The caller owns the stream and the list only watches it: an entry turns null when its
        // stream is deleted, while the size still counts the streams handed out.
        streams.append(stream.get());
        return stream;
    }

    // Null when no stream was handed out, and also when the last one has been deleted.
    HandFedStream *latest() const { return streams.isEmpty() ? nullptr : streams.last().data(); }

    bool enabled = true;
    LocationPermission permission = LocationPermission::whileInUse;
    std::optional<GeoFix> current = GeoFix {18.52, 73.85, 5};
    int permissionRequests = 0;
    int currentRequests = 0;
    bool lastHighAccuracy = false;
    int lastFilterM = 0;
    QList<QPointer<HandFedStream>> streams;
};

// The location repository over a loopback fake service that accepts every post.
struct TrackingRig : SignedInRig
{
    // A token naming no firm.
    TrackingRig()
        : SignedInRig(QJsonValue::Undefined)
    {
        service.on("POST", QStringLiteral("/locations"), FakeAnswer::json(QJsonObject {}, 201));
    }

    static Firm firmWith(bool tracking, const QString &id = QStringLiteral("f1"))
    {
        Firm firm;
        firm.id = id;
        firm.name = QStringLiteral("Firm ") + id;
        firm.settings.locationTrackingEnabled = tracking;
        return firm;
    }

    QList<QJsonObject> posts() const
    {
        QList<QJsonObject> out;
        for (const FakeRequest &r : service.requestsTo("POST", QStringLiteral("/locations")))
            out << r.json().toObject();
        return out;
    }

    FakeLocation location;
    // Has to stay below `location`, which it is built from: members are constructed in the order
    // they are declared.
    LocationRepository repository {api, location};
};

} // namespace orvane::test
