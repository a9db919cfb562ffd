/*
 * Reads this device's position through a LocationService and exchanges positions and zones with
 * the server through ApiClient. Both ways of reading a position pass locationAllowed() first:
 * currentFix() turns any failure into no value, while backgroundFixes() returns a stream that
 * makes the check after start() and then forwards the service's own stream. The server calls are
 * plain requests that let exceptions through to the caller.
 */
#include "data/repositories/location_repository.h"

#include "data/repositories/repository_support.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

const QString kGeofences = u"/locations/geofences"_s;

// Runs the permission check when started, then passes the service's stream on.
class AllowedFixStream : public GeoFixStream
{
public:
    explicit AllowedFixStream(LocationService *location)
        : m_location(location)
    { }

    void start() override
    {
        // A second start() is ignored; otherwise another check would run and follow() would
        // replace the inner stream.
        if (m_started)
            return;
        m_started = true;
        // The returned Task is dropped on purpose of design: QCoro runs the coroutine on without
        // it, and results come back as signals.
        run(QPointer<AllowedFixStream>(this), m_location);
    }

    void cancel() override
    {
        // While the permission check is still pending there is no inner stream to stop, so the
        // flag tells run() to end without emitting.
        m_cancelled = true;
        if (m_inner)
            m_inner->cancel();
    }

private:
    // Static, with a QPointer to the stream, because the owner may destroy the stream while the
    // check is suspended; a member coroutine would then resume on a dead `this`. The service is
    // passed separately and must outlive the check.
    static QCoro::Task<> run(QPointer<AllowedFixStream> self, LocationService *location)
    {
        bool allowed = false;
        QString error;
        bool failed = false;
        try {
            allowed = co_await locationAllowed(location);
        } catch (const std::exception &e) {
            failed = true;
            error = QString::fromLocal8Bit(e.what());
        }
        // Must come right after the await and before `self` is used: the stream may be gone or
        // cancelled by now, and a cancelled stream ends without finished().
        if (!self || self->m_cancelled)
            co_return;
        if (failed) {
            // Keeps the stream's contract that failed() comes before finished().
            Q_EMIT self->failed(error);
            Q_EMIT self->finished();
            co_return;
        }
        if (!allowed) {
            Q_EMIT self->finished();
            co_return;
        }
        self->follow(location->positions(true, LocationRepository::trackingDistanceM));
    }

    void follow(std::unique_ptr<GeoFixStream> inner)
    {
        // The wrapper owns the inner stream, so destroying the wrapper ends both.
        m_inner = std::move(inner);
        // Signals are wired before start(), so a position or an end emitted during start() still
        // reaches the listener.
        connect(m_inner.get(), &GeoFixStream::fix, this, &GeoFixStream::fix);
        connect(m_inner.get(), &GeoFixStream::failed, this, &GeoFixStream::failed);
        connect(m_inner.get(), &GeoFixStream::finished, this, &GeoFixStream::finished);
        m_inner->start();
    }

    LocationService *m_location;
    std::unique_ptr<GeoFixStream> m_inner;
    bool m_started = false;
    bool m_cancelled = false;
};

} // namespace

QCoro::Task<bool> locationAllowed(LocationService *location)
{
    const bool enabled = co_await location->servicesEnabled();
    if (!enabled)
        co_return false;
    // Only `denied` leads to a request. For example, denied and then whileInUse after asking gives
    // true; deniedForever gives false without asking; undetermined passes without asking.
    LocationPermission permission = co_await location->checkPermission();
    if (permission == LocationPermission::denied) {
        const LocationPermission asked = co_await location->requestPermission();
        permission = asked;
    }
    co_return permission != LocationPermission::denied &&permission != LocationPermission::deniedForever;
}

LocationRepository::LocationRepository(ApiClient &api, LocationService &location)
    : m_api(&api)
    , m_location(&location)
{ }

QCoro::Task<std::optional<GeoFix>> LocationRepository::currentFix()
{
    std::optional<GeoFix> fix;
    try {
        const bool allowed = co_await locationAllowed(m_location);
        if (allowed) {
            const GeoFix position = co_await m_location->currentPosition();
            // Set only once both the check and the reading have succeeded, so a refusal returns
            // the empty optional.
            fix = position;
        }
    } catch (...) {
        fix.reset(); // shown as location being denied
    }
    co_return fix;
}

std::unique_ptr<GeoFixStream> LocationRepository::backgroundFixes()
{
    return std::make_unique<AllowedFixStream>(m_location);
}

QCoro::Task<> LocationRepository::record(GeoFix fix, QString context, std::optional<QString> refId)
{
    QJsonObject body;
    body.insert(u"latitude"_s, fix.latitude);
    body.insert(u"longitude"_s, fix.longitude);
    body.insert(u"accuracy"_s, fix.accuracy);
    body.insert(u"context"_s, context);
    // Without a reference the key is left out, not sent as null.
    if (refId)
        body.insert(u"refId"_s, *refId);
    co_await m_api->post(u"/locations"_s, QJsonValue(body));
}

QCoro::Task<QList<TeamMemberLocation>> LocationRepository::latest()
{
    const QJsonValue answer = co_await m_api->get(u"/locations/latest"_s);
    co_return repo::recordsOf<TeamMemberLocation>(answer);
}

QCoro::Task<QList<TrailPoint>> LocationRepository::trail(QString userId, QString date)
{
    const QueryMap query {repo::param(u"userId"_s, userId), repo::param(u"date"_s, date)};
    const QJsonValue answer = co_await m_api->get(u"/locations/trail"_s, query);
    co_return repo::recordsOf<TrailPoint>(answer);
}

QCoro::Task<DaySummary> LocationRepository::daySummary(QString userId, QString date)
{
    const QueryMap query {repo::param(u"userId"_s, userId), repo::param(u"date"_s, date)};
    const QJsonValue answer = co_await m_api->get(u"/locations/summary"_s, query);
    co_return repo::recordOf<DaySummary>(answer);
}

QCoro::Task<QList<Geofence>> LocationRepository::geofences()
{
    const QJsonValue answer = co_await m_api->get(kGeofences);
    co_return repo::recordsOf<Geofence>(answer);
}

QCoro::Task<> LocationRepository::addGeofence(QString name, double latitude, double longitude, qint64 radiusM)
{
    QJsonObject body;
    body.insert(u"name"_s, name);
    body.insert(u"latitude"_s, latitude);
    body.insert(u"longitude"_s, longitude);
    body.insert(u"radiusM"_s, radiusM);
    co_await m_api->post(kGeofences, QJsonValue(body));
}

QCoro::Task<> LocationRepository::removeGeofence(QString id)
{
    const QString path = repo::path(kGeofences, {id});
    co_await m_api->del(path);
}

} // namespace orvane
