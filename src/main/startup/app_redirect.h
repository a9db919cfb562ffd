#pragma once

#include "session/auth_state.h"

#include <QString>

#include <optional>

namespace orvane {

// The sign-in pages (those registered as such).
bool isAuthPage(const QString &path);

// Where a navigation to `location` (path and query) must go instead for the session `state`, or none to
// stay. The splash page waits for the session; signed out leads to the sign-in pages; signed in leads away
// from them, confines the master administrator and keeps every other user to the pages of their role, as
// the registered pages (appPages) declare them. A signed-out user is sent to `signInPage`.
std::optional<QString> appRedirect(const AuthState &state, const QString &location,
                                   const QString &signInPage = QStringLiteral("/login"));

} // namespace orvane
