#pragma once

#include "core/change_bus.h"
#include "data/models/tenant.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// A password the server just made for a login, to be shown once.
struct NewPassword
{
    QString email;
    QString password;

    bool operator==(const NewPassword &) const = default;
};

// The logins of one business in the master console. Every state is built afresh: `error` and `newPassword`
// belong to the state that reports them and are none again in the next one.
struct TenantUsersState
{
    LoadStatus status = LoadStatus::loading;
    QList<TenantUser> users; // in the server's order
    bool busy = false; // a change is under way
    std::optional<QString> error; // the message of the last failure
    std::optional<NewPassword> newPassword;

    bool operator==(const TenantUsersState &) const = default;
};

} // namespace orvane
