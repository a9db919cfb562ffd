/*
 * Gives the platform tests a signed-in backend with its repository in place, and builds the JSON
 * rows that the fake service answers with.
 */
#pragma once

#include "data/repositories/platform_repository.h"
#include "support/signed_in_rig.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvane::test {

// The master console's repository over a loopback fake service.
struct ConsoleBackend : SignedInRig
{
    // Uses the base's api, which is constructed before this member and destroyed after it.
    PlatformRepository platform {api};
};

// Leaves out the owner's email and the sales count, so a card shows "-" and 0 sale bills.
inline QJsonObject tenantJson(const QString &id, const QString &name, int members = 1)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("members"), members}};
}

// The full name follows from the id: "u1" gives "Name u1".
inline QJsonObject loginJson(const QString &id, const QString &email, const QString &role,
                             bool disabled = false)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("email"), email},
            {QStringLiteral("fullName"), QString(QStringLiteral("Name ") + id)},
            {QStringLiteral("role"), role},
            {QStringLiteral("disabled"), disabled}};
}

} // namespace orvane::test
