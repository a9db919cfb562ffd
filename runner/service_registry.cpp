/*
 * Keeps the platform services in a vector, in order of arrival; a linear search answers lookups
 * and stops duplicates.
 */
#include "service_registry.h"

#include <algorithm>

namespace orvane {

bool ServiceRegistry::add(PlatformService service)
{
    if (offers(service))
        return false;
    m_services.push_back(service);
    return true;
}

bool ServiceRegistry::offers(PlatformService service) const
{
    return std::find(m_services.begin(), m_services.end(), service) != m_services.end();
}

} // namespace orvane
