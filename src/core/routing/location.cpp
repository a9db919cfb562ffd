/*
 * Splits a location text into path and query and builds such texts again, percent-encoding the
 * parts so that separators inside a value or segment do not split it.
 */
#include "core/routing/location.h"

#include <QUrl>

namespace orvane {

Location Location::parse(const QString &text)
{
    Location loc;
    // The first "?" divides, so in "/a?from=/b?c=1" the query is "from=/b?c=1".
    const qsizetype q = text.indexOf(QLatin1Char('?'));
    loc.path = q < 0 ? text : text.left(q);
    if (loc.path.isEmpty())
        loc.path = QStringLiteral("/");
    if (q >= 0)
        loc.query = QUrlQuery(text.mid(q + 1));
    return loc;
}

std::optional<QString> Location::queryValue(const QString &name) const
{
    if (!query.hasQueryItem(name))
        return std::nullopt;
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

QString Location::toString() const
{
    const QString q = query.toString(QUrl::FullyEncoded);
    // An empty query drops the "?", so "/items?" and "/items" compare equal.
    if (q.isEmpty())
        return path;
    return path + QLatin1Char('?') + q;
}

QString Location::withQueryValue(const QString &path, const QString &name, const QString &value)
{
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
    return path + QLatin1Char('?') + QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=')
        + encoded;
}

QString Location::withSegments(const QString &base, const QStringList &segments)
{
    QString path = base;
    // A "/" inside a segment becomes "%2F"; the base is taken as it stands and must already be
    // encoded.
    for (const QString &segment : segments)
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return path;
}

} // namespace orvane
