#pragma once

#include "data/models/firm.h"
#include "data/models/ordered_json.h"

#include <QCoroTask>

namespace orvane {

class ApiClient;
class ChangeBus;

// The current firm's profile and settings. An update announces firm once the answer has been read.
class FirmRepository
{
public:
    FirmRepository(ApiClient &api, ChangeBus &bus);

    QCoro::Task<Firm> get();
    // `body` holds the profile's fields, or the single key "settings" with the whole settings object; its
    // keys go out in the order they were written.
    QCoro::Task<Firm> update(OrderedJson body);

private:
    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
