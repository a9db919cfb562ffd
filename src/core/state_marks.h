#pragma once

#include "core/change_bus.h"

#include <QString>

#include <utility>

namespace orvane {

// Steps a holder's state takes alike in many holders, as copies to publish.

// `state` loading again, its last error cleared.
template<typename S>
S reloading(S state)
{
    state.loadStatus = LoadStatus::loading;
    state.error.reset();
    return state;
}

// `state` with `message` as a new error (a new `errorRev`), the rest unchanged.
template<typename S>
S withNewError(S state, QString message)
{
    state.error = std::move(message);
    ++state.errorRev;
    return state;
}

} // namespace orvane
