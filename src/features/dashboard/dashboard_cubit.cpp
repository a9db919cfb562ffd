/*
 * Loads the current month's dashboard summary and repeats this whenever the change bus reports
 * related data. Loads may overlap, so each takes a number, and an answer that comes after a newer
 * one is dropped.
 */
#include "features/dashboard/dashboard_cubit.h"

#include "core/api_result.h"
#include "core/change_bus.h"
#include "data/repositories/dashboard_repository.h"
#include "shared/period_range.h"

namespace orvane {

DashboardCubit::DashboardCubit(DashboardRepository &repository, ChangeBus &bus, Today today, QObject *parent)
    : Cubit(DashboardState {}, parent)
    , m_repository(&repository)
    , m_today(today ? std::move(today) : Today([] { return QDate::currentDate(); }))
{
    m_subscription = bus.on(
        {DataTopic::parties, DataTopic::items, DataTopic::invoices, DataTopic::payments, DataTopic::accounts},
        this, [this](DataTopic) { load(); });
}

void DashboardCubit::onClose()
{
    QObject::disconnect(m_subscription);
}

QCoro::Task<> DashboardCubit::load()
{
    auto self = selfAs<DashboardCubit>();
    const quint64 number = ++m_started;
    // Loading shows only while there are no figures, so a reload keeps the old ones visible.
    if (!state().summary)
        emit({LoadStatus::loading, std::nullopt, std::nullopt});
    const PeriodRange month = PeriodRange::of(Period::thisMonth, m_today());
    auto pending = request([this, &month] { return m_repository->summary(month.from, month.to); });
    ApiResult<DashboardSummary> summary = co_await attempt(std::move(pending));
    // If load 2 answers before load 1, m_published is 2 and answer 1 is dropped.
    if (number < m_published)
        co_return; // a newer load already published its answer
    m_published = number;
    if (summary)
        emit({LoadStatus::success, summary.value(), std::nullopt});
    else
        emit({LoadStatus::failure, state().summary, summary.message()});
}

} // namespace orvane

#include "moc_dashboard_cubit.cpp"
