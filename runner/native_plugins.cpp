#include "native_plugins.h"

#include "service_registry.h"

namespace orvane {

void RegisterNativePlugins(ServiceRegistry &registry)
{
    // Secure storage holds the access token, the app PIN record and the receipt-printer choices.
    registry.add(PlatformService::SecureStorage);
    registry.add(PlatformService::Geolocation);
    registry.add(PlatformService::BluetoothThermalPrinter);
    // Print and share of PDF documents.
    registry.add(PlatformService::Printing);
    registry.add(PlatformService::UrlLauncher);
}

} // namespace orvane
