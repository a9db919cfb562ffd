/*
 * Decides from a transaction's source where its row leads and goes there. Documents and expenses
 * need only a location, while journals and loans are handed on by id. A payment is fetched first,
 * which is the one step that waits. The delete question for adjustments is also worded here.
 */
#include "features/cash_bank/open_money_txn.h"

#include "core/api_result.h"
#include "core/routing/location.h"
#include "data/models/invoice_kind.h"
#include "data/models/payment.h"
#include "data/repositories/payments_repository.h"
#include "shared/confirm_delete.h"
#include "shared/format.h"
#include "shared/notices.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvane {

bool canOpenMoneyTxn(const MoneyTxn &txn)
{
    // Any other source passes, even one that openMoneyTxn() does not know and ends without
    // opening.
    return txn.source != u"adjustment"_s && txn.source != u"opening"_s;
}

QString moneyTxnLocation(const MoneyTxn &txn)
{
    // An empty result means that the row has no edit page, and openMoneyTxn() then tries the other
    // sources.
    if (const InvoiceKind *kind = InvoiceKind::maybeOf(txn.source))
        return Location::withSegments(kind->route, {txn.id, u"edit"_s});
    if (txn.source == u"expense"_s)
        return Location::withSegments(u"/expenses"_s, {txn.id, u"edit"_s});
    return {};
}

// The arguments are taken by value because the coroutine can outlive the caller's own copies.
QCoro::Task<> openMoneyTxn(QPointer<QWidget> context, MoneyTxn txn, MoneyTxnLinks links)
{
    const QString location = moneyTxnLocation(txn);
    if (!location.isEmpty()) {
        if (links.push)
            links.push(location);
        co_return;
    }
    if (txn.source == u"journal"_s) {
        if (links.openJournal && context)
            links.openJournal(context, txn.id);
        co_return;
    }
    if (txn.source == u"loan"_s) {
        // A loan's own row names the loan; a repayment's or a top-up's names its loan too.
        if (links.push)
            links.push(
                Location::withQueryValue(u"/loan-accounts"_s, u"open"_s, txn.loanAccountId.value_or(txn.id)));
        co_return;
    }
    const bool paymentIn = txn.source == u"payment_in"_s;
    // Past this point the source is one of the two payment kinds and there is a repository to
    // fetch from.
    if ((!paymentIn && txn.source != u"payment_out"_s) || !links.payments)
        co_return;
    ApiResult<Payment> payment = co_await attempt(links.payments->get(txn.id));
    if (!context)
        co_return; // the screen that asked has gone
    if (!payment) {
        showError(context, payment.message());
        co_return;
    }
    if (links.openPayment) {
        links.openPayment(context, payment.value());
    } else if (links.push) {
        links.push(Location::withSegments(paymentIn ? u"/payment-in"_s : u"/payment-out"_s,
                                          {payment->id, u"receipt"_s}));
    }
}

QString deleteAdjustmentQuestion(const MoneyTxn &txn)
{
    // Worded without the sign: an entry of -500 asks about 500.
    return QString(u"Delete this \""_s + txn.type + u"\" of "_s + money(std::abs(txn.amount)) + u"?"_s);
}

void confirmDeleteAdjustment(QWidget *context, const MoneyTxn &txn, std::function<void()> onConfirmed)
{
    confirmDelete(context, deleteAdjustmentQuestion(txn), u"Delete entry"_s, std::move(onConfirmed));
}

} // namespace orvane
