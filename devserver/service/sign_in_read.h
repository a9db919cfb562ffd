#pragma once

#include "http/http_types.h"
#include "http/service_limits.h"

#include <functional>
#include <optional>

namespace orvane::devserver {

class Store;

// Answers a sign-in whose password was checked from a read on `store`, when it writes nothing: `answer`
// answers it there. None when it would write (or anything else failed): it then goes to the thread of writes.
std::optional<Reply> signInFromRead(Store &store, const ServiceLimits &limits,
                                    const std::function<Reply()> &answer);

} // namespace orvane::devserver
