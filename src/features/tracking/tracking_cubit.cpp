#include "features/tracking/tracking_cubit.h"

#include "core/api_result.h"
#include "data/repositories/location_repository.h"
#include "session/firm_cubit.h"

using namespace Qt::StringLiterals;

namespace orvane {

TrackingCubit::TrackingCubit(LocationRepository &repository, std::shared_ptr<FirmCubit> firm, Clock now,
                             QObject *parent)
    : Cubit(TrackingState::off(), parent)
    , m_repository(&repository)
    , m_firm(std::move(firm))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
{
    if (m_firm) {
        m_firmSub = connect(m_firm.get(), &HolderBase::changed, this, [this] {
            if (!isClosed())
                configure(m_firm->state());
        });
        configure(m_firm->state());
    }
}

TrackingCubit::~TrackingCubit()
{
    close();
}

void TrackingCubit::onClose()
{
    disconnect(m_firmSub);
    stopBackground();
}

void TrackingCubit::configure(const std::optional<Firm> &firm)
{
    if (isClosed())
        return;
    const bool enabled = firm && firm->settings.locationTrackingEnabled;
    // A reload of the same firm, or another firm with the same setting, keeps the stream and its ping time.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    stopBackground();
    if (enabled)
        startBackground();
    else
        emit(TrackingState::off());
}

void TrackingCubit::startBackground()
{
    m_fixArrived = false;
    m_lastPing.reset();
    m_stream = m_repository->backgroundFixes();
    GeoFixStream *stream = m_stream.get();
    connect(stream, &GeoFixStream::fix, this, [this, stream](const GeoFix &fix) {
        if (stream == m_stream.get())
            onFix(fix);
    });
    connect(stream, &GeoFixStream::finished, this, [this, stream] {
        if (stream == m_stream.get())
            onStreamEnd();
    });
    // Errors on the stream change nothing: it goes on.
    stream->start();
}

void TrackingCubit::stopBackground()
{
    if (!m_stream)
        return;
    std::unique_ptr<GeoFixStream> stream = std::move(m_stream);
    stream->disconnect(this);
    stream->cancel();
    // A stream may be inside its own signal; it goes once that has returned.
    stream.release()->deleteLater();
}

void TrackingCubit::onFix(const GeoFix &fix)
{
    m_fixArrived = true;
    const QDateTime now = m_now();
    if (m_lastPing && m_lastPing->msecsTo(now) < pingIntervalMs)
        return;
    // The wait starts now, before the post: a failed ping blocks the next one as long as an accepted one.
    m_lastPing = now;
    auto task = record(fix, u"ping"_s, std::nullopt);
    Q_UNUSED(task);
}

void TrackingCubit::onStreamEnd()
{
    if (!m_fixArrived && !isClosed() && m_enabled)
        emit(TrackingState::denied());
}

void TrackingCubit::recordSaved(const QString &context, const QString &id)
{
    if (isClosed() || !m_enabled)
        return;
    auto task = send(context, id);
    Q_UNUSED(task);
}

QCoro::Task<> TrackingCubit::send(QString context, QString id)
{
    auto self = selfAs<TrackingCubit>();
    std::optional<GeoFix> fix = co_await request(&LocationRepository::currentFix, m_repository);
    if (isClosed())
        co_return;
    if (!fix) {
        emit(TrackingState::denied());
        co_return;
    }
    co_await record(*fix, std::move(context), std::move(id));
}

QCoro::Task<> TrackingCubit::record(GeoFix fix, QString context, std::optional<QString> refId)
{
    auto self = selfAs<TrackingCubit>();
    const auto start = [this, fix, context, refId] {
        return request(&LocationRepository::record, m_repository, fix, context, refId);
    };
    ApiResult<void> posted = co_await attempt(start);
    if (isClosed() || !posted)
        co_return; // a refused or unreachable post changes nothing
    emit(TrackingState {TrackingStatus::active, m_now(), ++m_posts});
}

} // namespace orvane

#include "moc_tracking_cubit.cpp"
