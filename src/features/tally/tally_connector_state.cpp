/*
 * Finds a linked company by its GUID; the pointer returned leads into the state's own list and
 * lives no longer than it.
 */
#include "features/tally/tally_connector_state.h"

namespace orvane {

const TallyCompany *TallyConnectorState::linkedFor(const QString &guid) const
{
    for (const TallyCompany &company : linked) {
        if (company.guid == guid)
            return &company;
    }
    return nullptr;
}

} // namespace orvane
