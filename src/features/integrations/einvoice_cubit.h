#pragma once

#include "core/api_result.h"
#include "core/state/cubit.h"
#include "data/repositories/json_file.h"
#include "features/integrations/einvoice_state.h"

#include <QCoroTask>

#include <functional>

namespace orvane {

class IntegrationsRepository;

// The e-invoice and e-way bill of one document: one action at a time, each answered with the server's new
// view of the document, which replaces the one shown. Downloads fetch the file under the same busy flag.
class EinvoiceCubit : public Cubit<EinvoiceState>
{
public:
    using Fetch = std::function<QCoro::Task<JsonFile>(IntegrationsRepository &, QString id)>;

    EinvoiceCubit(IntegrationsRepository &repository, QString id);

    const QString &id() const { return m_id; }

    QCoro::Task<> load();
    QCoro::Task<> generate();
    QCoro::Task<> recordIrn(QString irn, QString ackNo, QString ackDate);
    // `reason` is "1" to "4".
    QCoro::Task<> cancel(QString reason, QString remark, bool onPortal);
    QCoro::Task<> generateEway();
    QCoro::Task<> recordEway(QString number);
    QCoro::Task<> saveTransport(Transport transport);

    // Fetches a file under the busy flag and hands it to `deliver` (which offers it for saving); a failed
    // fetch is shown as an error. Nothing is reported as saved here: see fileWritten.
    QCoro::Task<> attempt(Fetch fetch, std::function<void(const JsonFile &)> deliver);
    // The outcome of writing a delivered file: "File saved. Upload it on the portal." or "Could not save
    // the file.". A cancelled save dialog reports nothing.
    void fileWritten(const ApiResult<void> &written);

private:
    QCoro::Task<> act(std::function<QCoro::Task<EinvoiceInfo>()> action, QString done);

    IntegrationsRepository *m_repository;
    QString m_id;
};

} // namespace orvane
