#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orvane {

class CashBankRepository;
class PaymentsRepository;
struct Payment;

// Where a row of the money table leads: pages opened on top of the current one (documents, expenses), the
// payment dialog for a payment, and the adjustment dialog for an Edit.
struct MoneyTxnLinks
{
    CashBankRepository *cashBank = nullptr;
    PaymentsRepository *payments = nullptr;
    // Opens a location on top of the current page (going back returns here).
    std::function<void(const QString &location)> push;
    // Opens the payment dialog on a fetched payment. Without one, the payment's receipt page opens.
    std::function<void(QWidget *context, const Payment &payment)> openPayment;
    // Opens the journal entry dialog on a journal's row; without one the row opens nothing.
    std::function<void(QWidget *context, const QString &entryId)> openJournal;
};

} // namespace orvane
