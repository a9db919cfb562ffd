#pragma once

namespace orvane {

// `state` as an action starts on it: busy, with neither the message nor the error of the last one.
template<typename State>
State actionStarted(State state)
{
    state.busy = true;
    state.message.reset();
    state.error.reset();
    return state;
}

} // namespace orvane
