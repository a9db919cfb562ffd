#pragma once

#include "data/repositories/invoices_repository.h"

namespace orvane {

class AppContext;

// What the document pages share.
struct InvoicesArea
{
    explicit InvoicesArea(AppContext &app);

    InvoicesRepository invoices;
};

} // namespace orvane
