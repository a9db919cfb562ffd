#pragma once

#include "data/models/dashboard.h"

#include <QString>

#include <QCoroTask>

namespace orvane {

class ApiClient;

// The dashboard's figures for a period. Read-only.
class DashboardRepository
{
public:
    explicit DashboardRepository(ApiClient &api);

    QCoro::Task<DashboardSummary> summary(QString from, QString to);

private:
    ApiClient *m_api;
};

} // namespace orvane
