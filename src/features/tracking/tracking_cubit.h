#pragma once

#include "core/state/cubit.h"
#include "data/models/firm.h"
#include "data/models/team_location.h"
#include "features/tracking/tracking_state.h"

#include <QDateTime>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class FirmCubit;
class GeoFixStream;
class LocationRepository;

// Records this device's position while the current firm's location tracking is on: a background "ping" from
// the position stream at most every 300 s, and one "sale" or "payment" fix with the document's id for each
// new sale invoice or payment-in saved here. Keeps no timer: pings come only as the stream delivers fixes.
// Lives for the whole program; its state drives the shell's tracking indicator.
class TrackingCubit : public Cubit<TrackingState>
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    static constexpr qint64 pingIntervalMs = 300 * 1000;

    // Follows `firm`'s states (none: only explicit configure calls) and configures for its current one.
    TrackingCubit(LocationRepository &repository, std::shared_ptr<FirmCubit> firm, Clock now = {},
                  QObject *parent = nullptr);
    ~TrackingCubit() override;

    // Acts on a firm state: starts or stops the position stream when the setting changed.
    void configure(const std::optional<Firm> &firm);
    // Records one position marked `context` ("sale" or "payment") with the document id; nothing at all
    // while tracking is off. Returns at once and never fails.
    void recordSaved(const QString &context, const QString &id);

    bool enabled() const { return m_enabled; }
    bool streaming() const { return m_stream != nullptr; }
    std::optional<QDateTime> lastPingAt() const { return m_lastPing; }

protected:
    void onClose() override;

private:
    void startBackground();
    void stopBackground();
    void onFix(const GeoFix &fix);
    void onStreamEnd();
    QCoro::Task<> send(QString context, QString id);
    QCoro::Task<> record(GeoFix fix, QString context, std::optional<QString> refId);

    LocationRepository *m_repository;
    std::shared_ptr<FirmCubit> m_firm;
    Clock m_now;
    QMetaObject::Connection m_firmSub;
    bool m_enabled = false;
    std::unique_ptr<GeoFixStream> m_stream;
    bool m_fixArrived = false;
    std::optional<QDateTime> m_lastPing;
    quint64 m_posts = 0;
};

} // namespace orvane
