#pragma once

#include "http_types.h"

#include <functional>
#include <optional>
#include <utility>

namespace orvane::devserver {

// Long work (a restore, a big import) done a share at a time: each call does a bounded share of it and gives
// the answer once all is done, so that the thread doing it can give up in between when the service stops. A
// share may throw HttpError like any route.
using Steps = std::function<std::optional<Reply>()>;

// Runs the steps to the end at once.
inline Reply runToEnd(const Steps &steps)
{
    for (;;) {
        if (std::optional<Reply> reply = steps())
            return std::move(*reply);
    }
}

} // namespace orvane::devserver
