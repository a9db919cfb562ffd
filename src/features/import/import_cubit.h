#pragma once

#include "core/state/cubit.h"
#include "features/import/import_state.h"
#include "features/import/matched_file.h"

#include <QByteArray>

#include <QCoroTask>

namespace orvane {

class ApiClient;
class ChangeBus;

// One import screen's holder: reads a chosen file into rows, keeps the spreadsheet's column match, and
// sends the valid rows in one request.
class ImportCubit : public Cubit<ImportState>
{
public:
    ImportCubit(ApiClient &client, ChangeBus &bus, const ImportSpec &spec);

    const ImportSpec &spec() const { return *m_spec; }

    // Reads a chosen file and publishes its rows or its problem. Errors that are not the file's format
    // (a broken reference inside a workbook, say) are thrown and the state stays as it was.
    void dataFileChosen(const QString &fileName, const QByteArray &bytes);
    void mappingChanged(const QString &label, std::optional<int> position);
    // Turns every "receive" into "pay" and back.
    void swapBalances();
    // Sends the valid rows; ignored when there is none or a request runs.
    QCoro::Task<> import();
    void reset();
    QString sampleCsv() const;

private:
    void apply(MatchedFile file);
    ImportState fileProblem(const QString &message);

    ApiClient *m_client;
    ChangeBus *m_bus;
    const ImportSpec *m_spec;
    // The last spreadsheet read, kept as picked (its most compact form) to be read again when the match
    // changes; empty after a Tally file or a file with a problem.
    QByteArray m_fileBytes;
    QString m_fileName;
};

} // namespace orvane
