#pragma once

#include "data/models/report.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;

// The catalogue of server-defined reports and one run of a report. Read-only.
class ReportsRepository
{
public:
    explicit ReportsRepository(ApiClient &api);

    QCoro::Task<QList<ReportDef>> catalog();
    // Sends "from", "to", "partyId", "bankAccountId" and "itemId" in this order, each only when given.
    QCoro::Task<ReportData> run(QString id, std::optional<QString> from = std::nullopt,
                                std::optional<QString> to = std::nullopt,
                                std::optional<QString> partyId = std::nullopt,
                                std::optional<QString> bankAccountId = std::nullopt,
                                std::optional<QString> itemId = std::nullopt);

private:
    ApiClient *m_api;
};

} // namespace orvane
