#pragma once

#include "data/repositories/accounting_repository.h"
#include "data/repositories/files_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "features/printing/pdf/print_render.h"

namespace orvane {

class AppContext;

// What the printing pages share: the repositories a printout reads.
struct PrintingArea
{
    explicit PrintingArea(AppContext &app);

    PrintSources sources();

    InvoicesRepository invoices;
    FirmRepository firm;
    FilesRepository files;
    PartiesRepository parties;
    AccountingRepository accounting;
    PaymentsRepository payments;
};

} // namespace orvane
