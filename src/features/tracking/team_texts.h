#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

namespace orvane {

// How long ago `time` was at `now`: "just now" (under a minute, or in the future), "N min ago", "N h ago",
// then the date and time as "dd/MM/yyyy h:mm AM".
QString agoText(const QDateTime &time, const QDateTime &now);
QString agoText(const QDateTime &time);

// A number in its shortest decimal form that reads back the same, an integral one with ".0".
QString shortestDecimal(double value);

// The web map search for a point: "<web map base>/maps/search/?api=1&query=<lat>,<lon>".
QUrl mapUri(double latitude, double longitude);
QUrl mapUri(const QString &base, double latitude, double longitude);

// A zone's radius as listed: metres below 1000 ("500 m"), else kilometres with at least one decimal.
QString radiusText(qint64 radiusM);

// "h:mm AM" of a local time.
QString clockText(const QDateTime &time);

} // namespace orvane
