/*
 * Decides by role: Member takes any non-empty one, NotSalesman also bars salesmen, Admin asks
 * isAdmin, and an unlisted value is refused.
 */
#include "routes/access.h"

#include "http/http_types.h"

namespace orvane::devserver {

bool allows(Access access, const Caller &caller)
{
    switch (access) {
    case Access::Member:
        return !caller.role.isEmpty();
    case Access::NotSalesman:
        return !caller.role.isEmpty() && !caller.isSalesman();
    case Access::Admin:
        return caller.isAdmin();
    }
    return false;
}

} // namespace orvane::devserver
