#pragma once

#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/payments_repository.h"

#include <functional>

class QWidget;

namespace orvane {

class AppContext;
struct Payment;

// What the cash and bank pages share: their repositories, and the payment dialog that a payment's row
// opens (set by start-up once the payments area offers one; without it the payment's receipt opens).
struct CashBankArea
{
    explicit CashBankArea(AppContext &app);

    CashBankRepository cashBank;
    PaymentsRepository payments;
    std::function<void(QWidget *context, const Payment &payment)> openPayment;
    // The journal entry dialog a journal's row opens, when the accounting area offers it.
    std::function<void(QWidget *context, const QString &entryId)> openJournal;
};

} // namespace orvane
