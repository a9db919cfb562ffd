#pragma once

#include "data/repositories/files_repository.h"
#include "data/repositories/firm_repository.h"

namespace orvane {

class AppContext;

// What the company pages share: the firm's repository and the stored pictures (logo, signature).
struct CompanyArea
{
    explicit CompanyArea(AppContext &app);

    FirmRepository firm;
    FilesRepository files;
};

} // namespace orvane
