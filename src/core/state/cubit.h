#pragma once

#include "core/state/holder_base.h"

#include <memory>
#include <utility>

namespace orvane {

// A holder of one immutable state value. `emit` publishes only while the holder is open and only when the
// new state differs from the current one. Holders are owned by std::shared_ptr so that a member coroutine can
// keep its holder alive across a suspension (`auto self = shared_from_this();`).
template<typename S>
class Cubit : public HolderBase, public std::enable_shared_from_this<Cubit<S>>
{
public:
    using State = S;

    explicit Cubit(S initial, QObject *parent = nullptr)
        : HolderBase(parent)
        , m_state(std::move(initial))
    { }

    const S &state() const { return m_state; }

protected:
    void emit(S next)
    {
        if (isClosed() || next == m_state)
            return;
        m_state = std::move(next);
        publish();
    }

    // A shared pointer of the derived type, for member coroutines that must outlive their owner.
    template<typename Self>
    std::shared_ptr<Self> selfAs()
    {
        return std::static_pointer_cast<Self>(this->shared_from_this());
    }

private:
    S m_state;
};

} // namespace orvane
