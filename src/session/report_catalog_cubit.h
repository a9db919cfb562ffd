#pragma once

#include "core/state/cubit.h"
#include "session/report_catalog_state.h"

#include <QCoroTask>

namespace orvane {

class ReportsRepository;

// The server's report catalogue of the signed-in firm, one per firm's shell; the sidebar groups it into its
// Reports section.
class ReportCatalogCubit : public Cubit<ReportCatalogState>
{
    Q_OBJECT

public:
    explicit ReportCatalogCubit(ReportsRepository &repository, QObject *parent = nullptr);

    QCoro::Task<> load();

private:
    ReportsRepository *m_repository;
};

} // namespace orvane
