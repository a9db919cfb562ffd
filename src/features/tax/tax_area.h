#pragma once

#include "data/repositories/tax_statements_repository.h"

namespace orvane {

class AppContext;

// What the tax statements page uses: its repository.
struct TaxArea
{
    explicit TaxArea(AppContext &app);

    TaxStatementsRepository statements;
};

} // namespace orvane
