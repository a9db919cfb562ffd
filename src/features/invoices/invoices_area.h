#pragma once

#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/files_repository.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/items_repository.h"
#include "data/repositories/parties_repository.h"

namespace orvane {

class AppContext;

// What the document pages share: the lists read documents; the editor reads the lookups and files too.
struct InvoicesArea
{
    explicit InvoicesArea(AppContext &app);

    InvoicesRepository invoices;
    PartiesRepository parties;
    ItemsRepository items;
    CashBankRepository cashBank;
    FirmRepository firm;
    AccountingRepository accounting;
    FilesRepository files;
};

} // namespace orvane
