/*
 * Stores a shop zone and a short trail of positions for the owner and the salesman. The trail's
 * start and spacing are worked out from the current time, so that the points fall on today's date
 * even just after midnight.
 */
#include "samples/seed_tracking.h"

#include "store/store.h"

#include <QDateTime>
#include <QJsonObject>

#include <algorithm>

namespace orvane::devserver {

namespace {

void addPoint(Store &store, const QString &firmId, const QString &userId, double lat, double lon,
              const QDateTime &at, const QString &context, const QString &zone)
{
    // The time is turned to UTC for storage, while the caller plans the round in local time.
    QJsonObject point {{QStringLiteral("id"), Store::newId()},
                       {QStringLiteral("userId"), userId},
                       {QStringLiteral("latitude"), lat},
                       {QStringLiteral("longitude"), lon},
                       {QStringLiteral("accuracy"), 12.0},
                       {QStringLiteral("context"), context},
                       {QStringLiteral("recordedAt"), at.toUTC().toString(Qt::ISODateWithMs)}};
    // A point outside a zone has no "zone" key at all, rather than an empty one.
    if (!zone.isEmpty())
        point.insert(QStringLiteral("zone"), zone);
    store.insertRecord(firmId, QStringLiteral("locations"), point);
}

} // namespace

void seedTracking(Store &store, const QString &firmId, const QString &ownerId, const QString &salesmanId)
{
    // The shop in Pune, 300 m around.
    const double shopLat = 18.5204, shopLon = 73.8567;
    store.insertRecord(firmId, QStringLiteral("geofences"),
                       QJsonObject {{QStringLiteral("id"), Store::newId()},
                                    {QStringLiteral("name"), QStringLiteral("Shop")},
                                    {QStringLiteral("latitude"), shopLat},
                                    {QStringLiteral("longitude"), shopLon},
                                    {QStringLiteral("radiusM"), 300}});
    // Today's round, all of it before now: from 90 minutes ago, or squeezed in after midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // On an ordinary day the salesman's four points lie 5 minutes apart, the last one 75 minutes
    // ago.
    QDateTime start = now.addSecs(-90 * 60);
    qint64 step = 300;
    if (start.date() != now.date()) {
        start = QDateTime(now.date(), QTime(0, 0, 1));
        // At 00:10:00 the start is 00:00:01, so 599 - 2 = 597 seconds are split into steps of 149,
        // and the fourth point falls at 00:07:28. The max keeps the step from going negative in
        // the first seconds of the day.
        step = std::max<qint64>(0, start.secsTo(now) - 2) / 4;
    }
    // About 55 m from the shop's centre, so inside its 300 m. The zone name is given by hand here,
    // not worked out from the distance, and must be kept in step with the coordinates.
    addPoint(store, firmId, ownerId, shopLat + 0.0004, shopLon - 0.0003, start, QStringLiteral("ping"),
             QStringLiteral("Shop"));
    // The salesman's round: from the shop out to two customers.
    const double route[][2] = {
        {shopLat, shopLon}, {18.5260, 73.8620}, {18.5312, 73.8695}, {18.5358, 73.8741}};
    for (int i = 0; i < 4; ++i)
        addPoint(store, firmId, salesmanId, route[i][0], route[i][1], start.addSecs(i * step),
                 i == 2 ? QStringLiteral("payment") : QStringLiteral("ping"),
                 i == 0 ? QStringLiteral("Shop") : QString());
}

} // namespace orvane::devserver
