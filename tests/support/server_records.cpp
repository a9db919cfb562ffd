/*
 * Builds JSON records from fixed defaults with zero balances; a party's then goes through the
 * merge, a bank's is returned as built.
 */
#include "support/server_records.h"

#include "support/test_text.h"

#include <QJsonArray>

namespace orvane::test {

QJsonObject merged(QJsonObject base, const QJsonObject &extra)
{
    // Inserting replaces the whole value under a key, so nested objects and arrays are not
    // combined.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

QJsonObject partyJson(const QString &id, const QString &name, QJsonObject extra)
{
    // The extras win even over `id` and `name`; a `balance` of 500 there leaves `openingBalance`
    // at 0.
    return merged({{s("id"), id},
                   {s("name"), name},
                   {s("gstType"), s("unregistered")},
                   {s("openingBalance"), 0},
                   {s("openingBalanceDate"), s("2026-04-01")},
                   {s("additionalFields"), QJsonArray()},
                   {s("balance"), 0}},
                  extra);
}

QJsonObject bankJson(const QString &id, const QString &name)
{
    return {{s("id"), id},
            {s("name"), name},
            {s("openingBalance"), 0},
            {s("openingDate"), s("2026-04-01")},
            {s("balance"), 0}};
}

} // namespace orvane::test
