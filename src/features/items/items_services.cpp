/*
 * Picks the settings in force: settingsSource when it is set, else the firm's.
 */
#include "features/items/items_services.h"

#include "session/firm_cubit.h"

namespace orvane {

FirmSettings ItemsServices::settings() const
{
    if (settingsSource)
        return settingsSource();
    return settingsOf(firm.get());
}

} // namespace orvane
