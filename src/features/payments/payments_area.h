/*
 * Keeps the payment repositories together in one struct and lends them to the dialog as a
 * PaymentFormDeps.
 */
#pragma once

#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/files_repository.h"
#include "data/repositories/invoices_repository.h"
#include "data/repositories/parties_repository.h"
#include "data/repositories/payments_repository.h"
#include "features/payments/payment_form_deps.h"

namespace orvane {

class AppContext;

// What the payment pages and the payment dialog share: their repositories and the position recorder.
struct PaymentsArea
{
    explicit PaymentsArea(AppContext &app);

    // Values are given by position, so their order must follow PaymentFormDeps. Three are pointers
    // to this area's own members and hold only while it lives at the same address.
    PaymentFormDeps formDeps()
    {
        return {payments, parties, cashBank, &accounting, &invoices, &files, dialogs, recordSaved};
    }

    PaymentsRepository payments;
    PartiesRepository parties;
    CashBankRepository cashBank;
    AccountingRepository accounting;
    InvoicesRepository invoices;
    FilesRepository files;
    // Borrowed from the app, not owned.
    FileDialogs *dialogs;
    std::function<void(const QString &context, const QString &id)> recordSaved;
};

} // namespace orvane
