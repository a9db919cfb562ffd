#pragma once

#include <QString>

#include <functional>

namespace orvane {

class AccountingRepository;
class CashBankRepository;
class FileDialogs;
class FilesRepository;
class InvoicesRepository;
class PartiesRepository;
class PaymentsRepository;

// The repositories the payment dialog reads and writes. Without accounting no currencies are offered;
// without invoices there are no document links; without files (and their dialogs) no attachments.
struct PaymentFormDeps
{
    PaymentsRepository &payments;
    PartiesRepository &parties;
    CashBankRepository &cashBank;
    AccountingRepository *accounting = nullptr;
    InvoicesRepository *invoices = nullptr;
    FilesRepository *files = nullptr;
    FileDialogs *fileDialogs = nullptr;
    // Records this device's position for a new payment-in saved in the dialog ("payment" and its id);
    // none where the program runs without location tracking.
    std::function<void(const QString &context, const QString &id)> recordSaved = {};
};

} // namespace orvane
