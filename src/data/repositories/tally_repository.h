#pragma once

#include "data/models/tally_records.h"
#include "data/models/tally_upload.h"
#include "data/repositories/tally_uploader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;

// The service's side of the Tally exchange: linked companies, the mirror uploads and the outbox of
// vouchers made in the app. Announces nothing. Upload bodies go out as ordered JSON bytes, keys in the order
// the records write them.
class TallyRepository : public TallyUploader
{
public:
    explicit TallyRepository(ApiClient &api);

    // Longest sync error sent to the server.
    static constexpr qsizetype maxErrorLength = 1000;

    QCoro::Task<QList<TallyCompany>> companies();
    QCoro::Task<> unlink(QString companyId);
    ORVANE_TALLY_UPLOADER_OPERATIONS(, override)

    // The jobs still waiting to go into Tally.
    QCoro::Task<QList<TallyOutboxRow>> outbox(QString companyId);
    QCoro::Task<> retryVoucher(QString companyId, QString jobId);
    QCoro::Task<> discardVoucher(QString companyId, QString jobId);

private:
    ApiClient *m_api;
};

} // namespace orvane
