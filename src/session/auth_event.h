#pragma once

#include "data/models/app_user.h"

#include <QString>

#include <variant>

namespace orvane {

// Check the stored session again (at start, and when the Tally connector asks for a fresh user record).
struct AuthStarted
{ };

// A sign-in, registration or company switch produced this user; its token is already stored.
struct AuthSignedIn
{
    AppUser user;
};

// The company profile was saved under a new name.
struct AuthFirmRenamed
{
    QString name;
};

// Forget the session on this device.
struct AuthLogoutRequested
{ };

using AuthEvent = std::variant<AuthStarted, AuthSignedIn, AuthFirmRenamed, AuthLogoutRequested>;

} // namespace orvane
