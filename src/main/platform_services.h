#pragma once

#include <vector>

namespace orvane {

// The platform services the host program offers the application library, in the order it registers them.
enum class PlatformService {
    SecureStorage,
    Geolocation,
    BluetoothThermalPrinter,
    Printing,
    UrlLauncher,
};

// What the application library sees of the host's registry of services.
class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    virtual bool offers(PlatformService service) const = 0;
    // Every registered service, in the order of registration.
    virtual std::vector<PlatformService> registered() const = 0;
};

} // namespace orvane
