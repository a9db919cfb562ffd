#pragma once

#include "core/state/cubit.h"
#include "features/import/import_state.h"
#include "features/import/matched_file.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>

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
    // The same away from the screen's thread, so the window keeps painting: `reading` and `rowsRead` show
    // the progress, cancelReading() stops it and leaves what was shown before. Another file is not read
    // while one is. An error that is not the file's format leaves the state as it was and raises
    // `unreadable`.
    QCoro::Task<> readFile(QString fileName, QByteArray bytes);
    void cancelReading();
    // Applies a new match to the file read: its rows are read again from the bytes kept, so only the
    // checked rows the review shows are held between matches.
    void mappingChanged(const QString &label, std::optional<int> position);
    // Turns every "receive" into "pay" and back.
    void swapBalances();
    // Sends the valid rows; ignored when there is none or a request runs.
    QCoro::Task<> import();
    void reset();
    QString sampleCsv() const;

    // What reading a file gave, made away from the screen's thread.
    struct Read
    {
        bool tally = false;
        QList<ImportRow> tallyRows;
        int skipped = 0;
        QByteArray bytes; // a spreadsheet's bytes, to read again for another match
        QString fileName;
        MatchedFile matched;
        std::optional<QString> problem; // the file's own problem, for the user
    };
    // Reads and checks a file; `onRow` sees every spreadsheet row read (it may throw to stop).
    static Read readAll(const QByteArray &bytes, const QString &fileName, const ImportSpec &spec,
                        const std::function<void()> &onRow);

private:
    void apply(MatchedFile file);
    void publish(Read read);
    ImportState fileProblem(const QString &message);

    ApiClient *m_client;
    ChangeBus *m_bus;
    const ImportSpec *m_spec;
    // The last spreadsheet read, to apply another match to; empty after a Tally file or a file with a
    // problem.
    QByteArray m_bytes;
    QString m_fileName;
    std::shared_ptr<std::atomic_bool> m_cancel; // set while a file is read; true asks the read to stop
};

} // namespace orvane
