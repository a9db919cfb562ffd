/*
 * Turns QtPositioning sources into single fixes and streams of fixes. Each call makes its own
 * source through makeSource, so a one-off request and a running stream never share one.
 * currentPosition awaits a OneFix, which reduces one request to a position or an error, while
 * SourceFixStream passes on a running source's positions until it is cancelled or refused. Both
 * report a refusal into m_refused, which the permission calls read and nothing here resets.
 */
#include "platform/location/location_source.h"

#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>

#include <QCoroSignal>

#include <memory>
#include <optional>
#include <stdexcept>

namespace orvane {

namespace {

// Gives null when no source can be made, so the callers have to test the result before using it.
QGeoPositionInfoSource *makeSource(const QString &name, const QVariantMap &parameters, QObject *parent)
{
    if (name.isEmpty())
        return QGeoPositionInfoSource::createDefaultSource(parameters, parent);
    return QGeoPositionInfoSource::createSource(name, parameters, parent);
}

GeoFix fixOf(const QGeoPositionInfo &info)
{
    GeoFix fix;
    fix.latitude = info.coordinate().latitude();
    fix.longitude = info.coordinate().longitude();
    // Without a reported accuracy the field stays as GeoFix initialises it, so a missing value is
    // not passed off as a measured one.
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    return fix;
}

// Only these two errors count as location being denied. A time-out or an unknown error may pass,
// so it must not change what the permission calls say.
bool isRefusal(QGeoPositionInfoSource::Error error)
{
    return error == QGeoPositionInfoSource::AccessError || error == QGeoPositionInfoSource::ClosedError;
}

// Waits for the first answer of one requestUpdate: a position, an error or the time-out.
class OneFix : public QObject
{
    Q_OBJECT

public:
    // Requests the update last, once both signals and the timer are connected, so an answer given
    // inside requestUpdate is still caught. With a timeoutMs of 15000 the timer here fires at
    // 16000 ms.
    OneFix(QGeoPositionInfoSource *source, int timeoutMs)
    {
        // The source was made without a parent; from here it is deleted together with this object.
        source->setParent(this);
        // An invalid position does not settle the wait: it goes on until a valid one, an error or
        // the timer.
        connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
            if (info.isValid())
                settle(fixOf(info), QGeoPositionInfoSource::NoError);
        });
        connect(source, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) { settle(std::nullopt, error); });
        // Some sources never answer a request; ours ends it a little after theirs should have.
        QTimer::singleShot(timeoutMs + 1000, this,
                           [this] { settle(std::nullopt, QGeoPositionInfoSource::UpdateTimeoutError); });
        source->requestUpdate(timeoutMs);
    }

    bool settled() const { return m_settled; }
    std::optional<GeoFix> fix;
    QGeoPositionInfoSource::Error error = QGeoPositionInfoSource::NoError;

Q_SIGNALS:
    void done();

private:
    // The first answer wins, and later ones, the timer's included, are ignored. The result is
    // stored before done() goes out, because the waiting coroutine reads it as soon as it resumes.
    void settle(std::optional<GeoFix> value, QGeoPositionInfoSource::Error why)
    {
        if (m_settled)
            return;
        m_settled = true;
        fix = value;
        error = why;
        Q_EMIT done();
    }

    bool m_settled = false;
};

// Positions from one source at the chosen methods, passed on after moving at least the filter distance.
class SourceFixStream : public GeoFixStream
{
public:
    SourceFixStream(LocationSource *owner, QGeoPositionInfoSource *source, bool highAccuracy, int filterM)
        : m_owner(owner)
        , m_source(source)
        , m_filterM(filterM)
    {
        // A null source is accepted here; start() then ends the stream without a fix.
        if (m_source) {
            m_source->setParent(this);
            m_source->setPreferredPositioningMethods(highAccuracy
                                                         ? QGeoPositionInfoSource::SatellitePositioningMethods
                                                         : QGeoPositionInfoSource::AllPositioningMethods);
        }
    }

    void start() override
    {
        // A second start would connect the signals again and deliver every position twice.
        if (m_started)
            return;
        m_started = true;
        if (!m_source) {
            // No position source on this device: the stream ends, empty, once the caller listens.
            QTimer::singleShot(0, this, [this] {
                if (!m_cancelled)
                    Q_EMIT finished();
            });
            return;
        }
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &SourceFixStream::position);
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, &SourceFixStream::error);
        m_source->startUpdates();
    }

    void cancel() override
    {
        // Set before the source is stopped, so anything it still delivers is dropped, and so is
        // the finished() that start() may have queued.
        m_cancelled = true;
        if (m_source)
            m_source->stopUpdates();
    }

private:
    void position(const QGeoPositionInfo &info)
    {
        if (m_cancelled || m_ended || !info.isValid())
            return;
        const QGeoCoordinate at = info.coordinate();
        // Distance is measured from the last position passed on, not the last one received, so
        // slow movement adds up. With a filter of 10, a position 6 m away is dropped and the next,
        // 12 m away, goes out. The first position has nothing to compare with and passes.
        if (m_last && m_last->distanceTo(at) < m_filterM)
            return;
        m_last = at;
        Q_EMIT fix(fixOf(info));
    }

    void error(QGeoPositionInfoSource::Error error)
    {
        if (m_cancelled || m_ended)
            return;
        if (isRefusal(error)) {
            // Access was taken away or the service closed: nothing more will come.
            m_ended = true;
            // Noted before the signals go out, so a listener that asks for the permission in
            // response already reads deniedForever.
            m_owner->noteRefused();
            m_source->stopUpdates();
            Q_EMIT failed(QStringLiteral("Location is not available on this device."));
            Q_EMIT finished();
            return;
        }
        if (error == QGeoPositionInfoSource::UpdateTimeoutError)
            return; // no fix for a while; the source goes on trying
        // Other errors are reported but leave the stream running, and later positions still go
        // out.
        Q_EMIT failed(QStringLiteral("The location service reported a problem."));
    }

    // Not owned, and used when a refusal arrives, so the LocationSource must outlive its running
    // streams.
    LocationSource *m_owner;
    QGeoPositionInfoSource *m_source;
    int m_filterM;
    std::optional<QGeoCoordinate> m_last;
    bool m_started = false;
    bool m_cancelled = false;
    bool m_ended = false;
};

} // namespace

LocationSource::LocationSource(QString sourceName, QVariantMap parameters, int timeoutMs)
    : m_name(std::move(sourceName))
    , m_parameters(std::move(parameters))
    , m_timeoutMs(timeoutMs)
{ }

LocationSource::~LocationSource() = default;

QCoro::Task<bool> LocationSource::servicesEnabled()
{
    // Only tries whether a source can be made and discards it; no position is requested.
    std::unique_ptr<QGeoPositionInfoSource> source(makeSource(m_name, m_parameters, nullptr));
    co_return source != nullptr;
}

QCoro::Task<LocationPermission> LocationSource::checkPermission()
{
    co_return m_refused ? LocationPermission::deniedForever : LocationPermission::whileInUse;
}

QCoro::Task<LocationPermission> LocationSource::requestPermission()
{
    // There is nothing to ask: the platform grants or refuses through its own settings.
    co_return m_refused ? LocationPermission::deniedForever : LocationPermission::whileInUse;
}

QCoro::Task<GeoFix> LocationSource::currentPosition()
{
    QGeoPositionInfoSource *source = makeSource(m_name, m_parameters, nullptr);
    if (!source)
        throw std::runtime_error("No location source on this device.");
    QPointer<OneFix> waiting = new OneFix(source, m_timeoutMs);
    // A source that answered inside the constructor has already emitted done(), and awaiting it
    // now would never end.
    if (!waiting->settled())
        co_await qCoro(waiting.data(), &OneFix::done);
    const std::optional<GeoFix> fix = waiting->fix;
    const QGeoPositionInfoSource::Error error = waiting->error;
    // Deleted later, not at once, because this coroutine may be resuming from inside the object's
    // own done() signal.
    waiting->deleteLater();
    // Recorded before the throw below, so a permission check after the failed call sees the
    // refusal.
    if (isRefusal(error))
        m_refused = true;
    if (!fix)
        throw std::runtime_error("No position came from the location source.");
    co_return *fix;
}

std::unique_ptr<GeoFixStream> LocationSource::positions(bool highAccuracy, int distanceFilterM)
{
    return std::make_unique<SourceFixStream>(this, makeSource(m_name, m_parameters, nullptr), highAccuracy,
                                             distanceFilterM);
}

} // namespace orvane

#include "location_source.moc"
