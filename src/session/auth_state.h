#pragma once

#include "data/models/app_user.h"

#include <optional>

namespace orvane {

// Where the session stands.
enum class AuthStatus { unknown, signedOut, signedIn };

// The session: who is signed in, if anybody. `user` is present exactly when the status is signedIn.
struct AuthState
{
    AuthStatus status = AuthStatus::unknown;
    std::optional<AppUser> user;

    static AuthState signedOut() { return {AuthStatus::signedOut, std::nullopt}; }
    static AuthState signedIn(AppUser user) { return {AuthStatus::signedIn, std::move(user)}; }

    // The signed-in user, or null.
    const AppUser *currentUser() const { return status == AuthStatus::signedIn && user ? &*user : nullptr; }

    bool operator==(const AuthState &) const = default;
};

} // namespace orvane
