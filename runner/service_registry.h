#pragma once

#include "main/platform_services.h"

namespace orvane {

// The host's registry of platform services: each service is registered once, and the order of registration
// is kept.
class ServiceRegistry final : public PlatformServices
{
public:
    // Registers a service; false (and nothing changes) when it is registered already.
    bool add(PlatformService service);

    bool offers(PlatformService service) const override;
    std::vector<PlatformService> registered() const override { return m_services; }

private:
    std::vector<PlatformService> m_services;
};

} // namespace orvane
