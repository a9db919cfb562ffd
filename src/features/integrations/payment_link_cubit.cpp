/*
 * Creates the payment link of one invoice and refreshes it on request, publishing the outcome as a
 * state. load must succeed first: check does nothing without a link or while the state is busy. A
 * failed load sets the failure status, whereas a failed check keeps the link and puts the error
 * beside it.
 */
#include "features/integrations/payment_link_cubit.h"

#include "core/api_result.h"
#include "data/repositories/integrations_repository.h"

namespace orvane {

PaymentLinkCubit::PaymentLinkCubit(IntegrationsRepository &repository, QString invoiceId)
    : Cubit<PaymentLinkState>(PaymentLinkState {})
    , m_repository(&repository)
    , m_invoiceId(std::move(invoiceId))
{ }

QCoro::Task<> PaymentLinkCubit::load()
{
    auto self = selfAs<PaymentLinkCubit>();
    const auto start = [this] {
        return request([this] { return m_repository->createPaymentLink(m_invoiceId); });
    };
    ApiResult<PaymentLink> link = co_await attempt(start);
    PaymentLinkState next = state();
    next.busy = false;
    if (link) {
        next.status = LoadStatus::success;
        next.link = std::move(link.value());
        next.error.reset();
    } else {
        next.status = LoadStatus::failure;
        next.error = link.message();
    }
    emit(std::move(next));
}

QCoro::Task<> PaymentLinkCubit::check()
{
    auto self = selfAs<PaymentLinkCubit>();
    if (!state().link || state().busy)
        co_return;
    PaymentLinkState busy = state();
    busy.status = LoadStatus::success;
    busy.busy = true;
    busy.error.reset();
    emit(busy);
    // A copy in the coroutine's frame, so the reference in the lambdas stays valid during the
    // wait.
    const QString linkId = state().link->id;
    const auto start = [this, &linkId] {
        return request([this, &linkId] { return m_repository->refreshPaymentLink(linkId); });
    };
    ApiResult<PaymentLink> link = co_await attempt(start);
    PaymentLinkState next = state();
    next.busy = false;
    if (link) {
        next.link = std::move(link.value());
    } else {
        next.error = link.message();
        // Makes two failed checks with the same message end in different states.
        ++next.revision;
    }
    emit(std::move(next));
}

} // namespace orvane
