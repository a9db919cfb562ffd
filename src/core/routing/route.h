#pragma once

#include "core/routing/location.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvane {

// What a route pattern made of one location: the path parameters and the query.
struct RouteMatch
{
    QString pattern; // "/sale-invoices/:id/edit"
    Location location; // the matched location, query included
    QMap<QString, QString> params;

    QString path() const { return location.path; }
    QString fullLocation() const { return location.toString(); }
    QString param(const QString &name) const { return params.value(name); }
    std::optional<QString> queryValue(const QString &name) const { return location.queryValue(name); }
};

// One entry of the route table. `pattern` segments that start with ":" match any one segment; a final "*"
// matches whatever follows (nothing included). The page itself is built by the view layer, which looks the
// route up by `name`.
struct Route
{
    QString name; // identifies the page factory; defaults to the pattern
    QString pattern;
    bool inShell = false; // shown inside the app shell
    // Page identity: a page is rebuilt when its key changes. None means the pattern alone.
    std::function<QString(const RouteMatch &)> key;
    // A route with no page of its own sends the navigation here.
    std::optional<QString> redirectTo;

    // The match of `location` against this route, or none.
    std::optional<RouteMatch> match(const Location &location) const;
    QString keyFor(const RouteMatch &match) const;
};

// The key text of an optional query value: the value, or "null" when it is absent.
QString keyPart(const std::optional<QString> &value);

} // namespace orvane
