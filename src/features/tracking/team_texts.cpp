/*
 * Formats times, distances and map links for the tracking screens, mostly independently of the
 * system's language.
 */
#include "features/tracking/team_texts.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

QString clockText(const QDateTime &time)
{
    // The C locale fixes the AM and PM texts: 15:05 gives "3:05 PM".
    return QLocale::c().toString(time, u"h:mm AP"_s);
}

QString agoText(const QDateTime &time, const QDateTime &now)
{
    // Negative for a future time, which then falls under "just now". Divisions drop the remainder:
    // 3599 seconds give "59 min ago", 3600 give "1 h ago", and 86400 give the date.
    const qint64 seconds = time.secsTo(now);
    const qint64 minutes = seconds / 60;
    if (minutes < 1)
        return u"just now"_s;
    if (minutes < 60)
        return QString::number(minutes) + u" min ago"_s;
    const qint64 hours = seconds / 3600;
    if (hours < 24)
        return QString::number(hours) + u" h ago"_s;
    return time.toString(u"dd/MM/yyyy"_s) + u" "_s + clockText(time);
}

QString agoText(const QDateTime &time)
{
    return agoText(time, QDateTime::currentDateTime());
}

QString shortestDecimal(double value)
{
    // Format 'f' avoids exponents: 24 becomes "24.0", while infinity and NaN get no suffix.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(u'.'))
        text += u".0"_s;
    return text;
}

QUrl mapUri(const QString &base, double latitude, double longitude)
{
    // Built from the two numbers only, so nothing from the server can change where the link goes.
    QString root = base;
    // Removes every trailing slash, as the path added below starts with one.
    while (root.endsWith(u'/'))
        root.chop(1);
    return QUrl(root + u"/maps/search/?api=1&query="_s + shortestDecimal(latitude) + u","_s
                + shortestDecimal(longitude));
}

QUrl mapUri(double latitude, double longitude)
{
    return mapUri(QStringLiteral(ORVANE_WEB_MAP_BASE), latitude, longitude);
}

QString radiusText(qint64 radiusM)
{
    if (radiusM < 1000)
        return QString::number(radiusM) + u" m"_s;
    // 1000 gives "1.0 km", 1250 gives "1.25 km".
    return shortestDecimal(static_cast<double>(radiusM) / 1000.0) + u" km"_s;
}

} // namespace orvane
