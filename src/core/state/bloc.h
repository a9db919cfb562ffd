#pragma once

#include "core/state/cubit.h"

#include <variant>

namespace orvane {

// A holder that turns events into states. `E` is a std::variant of event structs; a derived holder
// implements `on(const Event&)` for each alternative (plain functions or coroutines that it starts itself).
// Events are handled as they arrive, concurrently when handlers await, unless the holder queues them.
template<typename E, typename S>
class Bloc : public Cubit<S>
{
public:
    using Event = E;

    explicit Bloc(S initial, QObject *parent = nullptr)
        : Cubit<S>(std::move(initial), parent)
    { }

    void add(E event)
    {
        if (this->isClosed())
            return;
        dispatch(std::move(event));
    }

protected:
    virtual void dispatch(E event) = 0;
};

} // namespace orvane
