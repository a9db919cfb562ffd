/*
 * Makes the key functions that page specs carry; each returned function holds copies of its
 * arguments, so it outlives the call that made it.
 */
#include "shell/page_keys.h"

namespace orvane {

PageKey pageKeyById()
{
    return [](const RouteMatch &m) {
        return m.param(QStringLiteral("id"));
    };
}

PageKey pageKeyByQuery(const QString &prefix, const QString &name)
{
    return [prefix, name](const RouteMatch &m) -> QString {
        return prefix + keyPart(m.queryValue(name));
    };
}

PageKey pageKeyFixed(const QString &key)
{
    return [key](const RouteMatch &) {
        return key;
    };
}

} // namespace orvane
