#pragma once

namespace orvane {

class ServiceRegistry;

// Registers the five platform services the application uses, in this order: secure storage, geolocation,
// Bluetooth thermal printing, printing, URL launching.
void RegisterNativePlugins(ServiceRegistry &registry);

} // namespace orvane
