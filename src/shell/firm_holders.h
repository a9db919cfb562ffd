#pragma once

#include "core/state/holder_base.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace orvane {

// The holders the shell keeps for one signed-in firm beside its navigation: made when a page first asks
// for one, shared by every page of that firm and closed with the firm's shell (a company switch gives a
// fresh set).
class FirmHolders
{
public:
    FirmHolders() = default;
    ~FirmHolders();
    FirmHolders(const FirmHolders &) = delete;
    FirmHolders &operator=(const FirmHolders &) = delete;

    // The firm's holder of type `H`; `make` builds it on the first ask (and starts whatever it loads).
    template<typename H>
    std::shared_ptr<H> get(const std::function<std::shared_ptr<H>()> &make)
    {
        std::shared_ptr<HolderBase> &slot = m_holders[std::type_index(typeid(H))];
        if (!slot || slot->isClosed())
            slot = make();
        return std::static_pointer_cast<H>(slot);
    }

    // Closes every holder made so far; a later ask makes a fresh one.
    void close();

private:
    std::unordered_map<std::type_index, std::shared_ptr<HolderBase>> m_holders;
};

} // namespace orvane
