/*
 * Matches a location's path against a route pattern segment by segment, collecting the named
 * parameters, and derives the page key from the match.
 */
#include "core/routing/route.h"

#include <QUrl>

namespace orvane {

namespace {

QStringList segments(const QString &path)
{
    // Empty parts are dropped, so "/a//b/" and "/a/b" give the same segments.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

std::optional<RouteMatch> Route::match(const Location &location) const
{
    const QStringList want = segments(pattern);
    const QStringList have = segments(location.path);
    RouteMatch m;
    m.pattern = pattern;
    m.location = location;
    for (qsizetype i = 0; i < want.size(); ++i) {
        const QString &w = want.at(i);
        if (w == QLatin1String("*") && i == want.size() - 1)
            return m;
        if (i >= have.size())
            return std::nullopt;
        // Decoded only after the split, so an encoded slash stays inside its segment: "a%2Fb" is
        // compared as the single value "a/b".
        const QString seg = QUrl::fromPercentEncoding(have.at(i).toUtf8());
        if (w.startsWith(QLatin1Char(':'))) {
            if (seg.isEmpty())
                return std::nullopt;
            m.params.insert(w.mid(1), seg);
        } else if (w != seg) {
            return std::nullopt;
        }
    }
    // The loop looks at no more segments than the pattern has; a longer path, "/a/b" against "/a",
    // is refused here.
    if (have.size() != want.size())
        return std::nullopt;
    return m;
}

QString Route::keyFor(const RouteMatch &match) const
{
    if (key)
        return name + QLatin1Char('#') + key(match);
    return name.isEmpty() ? pattern : name;
}

QString keyPart(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("null"));
}

} // namespace orvane
