#pragma once

#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <optional>

namespace orvane {

// A place in the program: a path ("/sale-invoices/42/edit") and its query values.
struct Location
{
    QString path;
    QUrlQuery query;

    // Splits "path?query"; an empty text is "/".
    static Location parse(const QString &text);

    // The query value of `name`, decoded; none when the query has no such name.
    std::optional<QString> queryValue(const QString &name) const;

    // "path" or "path?query", with query values encoded.
    QString toString() const;

    // A path with one query value set, encoded so that it survives as a value
    // ("/splash?from=%2Fitems%3Fa%3D1").
    static QString withQueryValue(const QString &path, const QString &name, const QString &value);

    // `base` followed by "/" and each segment encoded so that it stays one segment whatever it holds
    // ("/sale-invoices" + {"a/b", "edit"} gives "/sale-invoices/a%2Fb/edit"); route matching decodes it.
    static QString withSegments(const QString &base, const QStringList &segments);

    bool operator==(const Location &other) const { return toString() == other.toString(); }
};

} // namespace orvane
