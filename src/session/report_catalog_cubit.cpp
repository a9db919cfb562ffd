/*
 * Fetches the report catalogue through the repository and publishes the loading, then the success
 * or failure state.
 */
#include "session/report_catalog_cubit.h"

#include "core/api_result.h"
#include "data/repositories/reports_repository.h"

namespace orvane {

ReportCatalogCubit::ReportCatalogCubit(ReportsRepository &repository, QObject *parent)
    : Cubit(ReportCatalogState {}, parent)
    , m_repository(&repository)
{ }

QCoro::Task<> ReportCatalogCubit::load()
{
    auto self = selfAs<ReportCatalogCubit>();
    // The reports already held stay in the loading state, so a reload does not empty the list; a
    // failure does.
    emit({LoadStatus::loading, state().reports, std::nullopt});
    auto pending = request([this] { return m_repository->catalog(); });
    ApiResult<QList<ReportDef>> catalog = co_await attempt(std::move(pending));
    if (catalog)
        emit({LoadStatus::success, catalog.value(), std::nullopt});
    else
        emit({LoadStatus::failure, {}, catalog.message()});
}

} // namespace orvane

#include "moc_report_catalog_cubit.cpp"
