#include "features/invoices/invoices_bloc.h"

#include "core/api_result.h"
#include "core/change_bus.h"
#include "core/state/overloaded.h"
#include "data/repositories/invoices_repository.h"

namespace orvane {

InvoicesBloc::InvoicesBloc(InvoicesRepository &repository, ChangeBus *bus, QString type, QObject *parent)
    : Bloc(InvoicesState {}, parent)
    , m_repository(&repository)
    , m_type(std::move(type))
{
    if (bus)
        m_subscription =
            bus->on({DataTopic::invoices}, this, [this](DataTopic) { add(InvoicesRequested {}); });
}

void InvoicesBloc::onClose()
{
    QObject::disconnect(m_subscription);
}

void InvoicesBloc::dispatch(InvoicesEvent event)
{
    std::visit(Overloaded {
                   [this](const InvoicesRequested &) {
                       auto task = load();
                       Q_UNUSED(task);
                   },
                   [this](const InvoicesPeriodChanged &e) {
                       InvoicesState next = state();
                       next.range = e.range;
                       next.status = LoadStatus::loading;
                       next.error.reset();
                       emit(std::move(next));
                       auto task = load();
                       Q_UNUSED(task);
                   },
                   [this](const InvoicesSearchChanged &e) {
                       InvoicesState next = state();
                       next.search = e.text;
                       next.error.reset();
                       emit(std::move(next));
                   },
                   [this](const InvoiceDeleted &e) {
                       auto task = remove(e.id);
                       Q_UNUSED(task);
                   },
               },
               event);
}

QCoro::Task<> InvoicesBloc::load()
{
    auto self = selfAs<InvoicesBloc>();
    if (state().status == LoadStatus::initial) {
        InvoicesState loading = state();
        loading.status = LoadStatus::loading;
        loading.error.reset();
        emit(std::move(loading));
    }
    const PeriodRange asked = state().range;
    auto pending = request([this, &asked] { return m_repository->list(m_type, asked.from, asked.to); });
    ApiResult<QList<InvoiceSummary>> loaded = co_await attempt(std::move(pending));
    if (isClosed())
        co_return;
    InvoicesState next = state();
    if (!loaded) {
        // What is held stays, even when it is the previous period's.
        next.status = LoadStatus::failure;
        next.error = loaded.message();
        emit(std::move(next));
        co_return;
    }
    if (next.range != asked)
        co_return;
    next.status = LoadStatus::success;
    next.invoices = std::move(loaded.value());
    next.error.reset();
    emit(std::move(next));
}

QCoro::Task<> InvoicesBloc::remove(QString id)
{
    auto self = selfAs<InvoicesBloc>();
    auto pending = request([this, &id] { return m_repository->del(id); });
    ApiResult<void> done = co_await attempt(std::move(pending));
    if (done || isClosed())
        co_return;
    InvoicesState next = state();
    next.error = done.message();
    emit(std::move(next));
}

} // namespace orvane

#include "moc_invoices_bloc.cpp"
