/*
 * Keeps the state for linking payments to one document: the amounts are held as text while they
 * are edited and become numbers when they are saved. Edits copy the current state, change the copy
 * and emit it whole. Loading comes first, since filling and saving both walk the payments it
 * brought.
 */
#include "features/payments/link_payments_cubit.h"

#include "core/api_result.h"
#include "data/models/money.h"
#include "data/repositories/payments_repository.h"
#include "features/payments/payment_form_state.h"
#include "shared/format.h"

namespace orvane {

LinkPaymentsCubit::LinkPaymentsCubit(PaymentsRepository &repository, QString invoiceId)
    : Cubit(LinkPaymentsState {})
    , m_repository(&repository)
    , m_invoiceId(std::move(invoiceId))
{ }

QCoro::Task<> LinkPaymentsCubit::load()
{
    auto self = selfAs<LinkPaymentsCubit>();
    auto pending = request(&PaymentsRepository::linkable, m_repository, m_invoiceId);
    ApiResult<LinkablePayments> answer = co_await attempt(std::move(pending));
    // Starts blank, so a load drops typed amounts; only the error count carries on, which lets a
    // repeated failure be told from the last one.
    LinkPaymentsState next;
    if (!answer) {
        next.status = LoadStatus::failure;
        next.error = answer.message();
        next.errorRev = state().errorRev + 1;
        emit(std::move(next));
        co_return;
    }
    next.status = LoadStatus::success;
    next.due = answer.value().due;
    next.payments = answer.value().payments;
    for (const LinkablePayment &p : next.payments) {
        if (p.linked > 0)
            next.amounts.insert(p.paymentId, numText(p.linked));
    }
    next.errorRev = state().errorRev;
    emit(std::move(next));
}

void LinkPaymentsCubit::amountChanged(const QString &paymentId, const QString &text)
{
    LinkPaymentsState next = state();
    next.amounts.insert(paymentId, text);
    next.error.reset();
    emit(std::move(next));
}

void LinkPaymentsCubit::fill()
{
    LinkPaymentsState next = state();
    next.amounts.clear();
    // With 100 due and payments with 60 and 70 free, the entries become 60 and 40, and later
    // payments get none. Rounding after each step keeps a floating-point residue from turning into
    // a tiny extra entry.
    double remaining = roundMoney(next.due);
    for (const LinkablePayment &p : next.payments) {
        const double take = remaining < p.free ? remaining : p.free;
        if (take > 0)
            next.amounts.insert(p.paymentId, numText(roundMoney(take)));
        remaining = roundMoney(remaining - take);
    }
    next.error.reset();
    emit(std::move(next));
}

QCoro::Task<> LinkPaymentsCubit::save()
{
    auto self = selfAs<LinkPaymentsCubit>();
    if (state().saving || state().problem())
        co_return;
    LinkPaymentsState busy = state();
    busy.saving = true;
    busy.error.reset();
    emit(busy);
    PaymentsRepository::LinkAmounts links;
    // The request is the document's complete set: a cleared or zero entry unlinks that payment.
    for (const LinkablePayment &p : busy.payments) {
        const double value = typedMoney(busy.amounts.value(p.paymentId));
        if (value > 0)
            links.append({p.paymentId, value});
    }
    auto pending = request(&PaymentsRepository::linkToInvoice, m_repository, m_invoiceId, links);
    ApiResult<LinkablePayments> done = co_await attempt(std::move(pending));
    // Read again after the wait instead of reusing `busy`, so that amounts changed during the save
    // are not overwritten.
    LinkPaymentsState next = state();
    next.saving = false;
    if (done) {
        next.saved = true;
        next.error.reset();
    } else {
        next.error = done.message();
        ++next.errorRev;
    }
    emit(std::move(next));
}

} // namespace orvane

#include "moc_link_payments_cubit.cpp"
