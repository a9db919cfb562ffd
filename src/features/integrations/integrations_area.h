#pragma once

#include "data/repositories/integrations_repository.h"

namespace orvane {

class AppContext;

// What the integration pages and dialogs share: the repository of the server's integration calls.
struct IntegrationsArea
{
    explicit IntegrationsArea(AppContext &app);

    IntegrationsRepository integrations;
};

} // namespace orvane
