#pragma once

#include "data/repositories/accounting_repository.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/parties_repository.h"
#include "support/signed_in_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvane::test {

// The parties, users and currencies requests over a loopback fake service, signed in to firm "A".
struct PartiesBackend : SignedInRig
{
    static QJsonObject party(const QString &id, const QString &name, QJsonObject more = {})
    {
        more.insert(QStringLiteral("id"), id);
        more.insert(QStringLiteral("name"), name);
        // What the service always sends.
        const QJsonObject always {{QStringLiteral("gstType"), QStringLiteral("unregistered")},
                                  {QStringLiteral("openingBalance"), 0},
                                  {QStringLiteral("openingBalanceDate"), QStringLiteral("2025-04-01")},
                                  {QStringLiteral("balance"), 0},
                                  {QStringLiteral("additionalFields"), QJsonArray()}};
        for (auto it = always.begin(); it != always.end(); ++it) {
            if (!more.contains(it.key()))
                more.insert(it.key(), it.value());
        }
        return more;
    }

    // The last body sent to `path` with `method`.
    QJsonObject lastBody(const QByteArray &method, const QString &path) const
    {
        const auto sent = service.requestsTo(method, path);
        return sent.isEmpty() ? QJsonObject() : sent.last().json().toObject();
    }

    PartiesRepository parties {api, bus};
    AuthRepository auth {api, prefs};
    AccountingRepository accounting {api, bus};
};

} // namespace orvane::test
