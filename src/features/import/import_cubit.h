#pragma once

#include "core/state/cubit.h"
#include "features/import/import_state.h"
#include "features/import/matched_file.h"

#include <QByteArray>
#include <QSet>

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
    // the progress, cancelWork() stops it and leaves what was shown before. Another file is not read
    // while one is; a match being applied is dropped for it. An error that is not the file's format leaves
    // the state as it was and raises `unreadable`.
    QCoro::Task<> readFile(QString fileName, QByteArray bytes);
    // The same for the file at `path`, whose bytes are read away from the screen's thread too: a big file
    // or a slow drive never holds up the window. A file too large to import is refused unread, as a
    // problem of its format; one that cannot be read raises `unreadable`.
    QCoro::Task<> readFileAt(QString path);
    // Applies a new match to the rows of the spreadsheet read (the file is not read again), away from the
    // screen's thread: the state takes the new match at once, with `matching` and `rowsRead` showing the
    // progress; cancelWork() goes back to what was shown before the match was changed. A newer change
    // takes over from one still being applied, whose result is dropped.
    QCoro::Task<> mappingChanged(QString label, std::optional<int> position);
    // Stops the file being read or the match being applied.
    void cancelWork();
    // Turns every "receive" into "pay" and back.
    void swapBalances();
    // Sends the valid rows; ignored when there is none or a request runs.
    QCoro::Task<> import();
    void reset();
    QString sampleCsv() const;
    // Asks the service for the names the firm's parties or items already have: a row of such a name would be
    // refused, so the review marks it. Started with every file chosen; without an answer nothing is marked.
    QCoro::Task<> loadTakenNames();

    // What reading a file gave, made away from the screen's thread.
    struct Read
    {
        bool tally = false;
        QList<ImportRow> tallyRows;
        int skipped = 0;
        std::shared_ptr<const ReadRows> table; // a spreadsheet's rows as read, for another match
        MatchedFile matched;
        std::optional<QString> problem; // the file's own problem, for the user
    };
    // Reads and checks a file; `onRow` sees every spreadsheet row read (it may throw to stop).
    static Read readAll(const QByteArray &bytes, const QString &fileName, const ImportSpec &spec,
                        const std::function<void()> &onRow);

private:
    // How a job run by onWorker ended.
    enum class WorkEnd { finished, cancelled, failed, superseded };
    // Runs `read` on a worker and publishes what it gave (readFile and readFileAt).
    QCoro::Task<> readOnWorker(std::function<Read(const std::function<void()> &tick)> read);
    // Runs `work` on a thread of its own while the screen's thread only looks in now and then, showing the
    // rows done in `rowsRead`. `work` calls its tick for every row; the tick stops it once `cancel` is set.
    // Ends superseded when the holder closed or another job took over from this one (see startJob).
    QCoro::Task<WorkEnd> onWorker(std::function<void(const std::function<void()> &tick)> work,
                                  std::shared_ptr<std::atomic_bool> cancel);
    // Stops any job running and gives the cancel switch of the next one.
    std::shared_ptr<std::atomic_bool> startJob();
    // What was shown before the job running now: the state itself, or the one before a match was changed.
    ImportState shownBefore() const;
    void apply(MatchedFile file);
    void publish(Read read);
    ImportState fileProblem(const QString &message);
    // Marks every valid row whose name the firm already has.
    void markTaken(QList<ImportRow> &rows) const;

    ApiClient *m_client;
    ChangeBus *m_bus;
    const ImportSpec *m_spec;
    // The rows of the last spreadsheet read, to apply another match to; none after a Tally file or a file
    // with a problem. Shared with a job applying a match, which only reads them.
    std::shared_ptr<const ReadRows> m_table;
    std::shared_ptr<std::atomic_bool> m_cancel; // the running job's; true asks it to stop
    ImportState m_beforeMatch; // what was shown before the match being applied was changed
    QSet<QString> m_taken; // the names the firm has, trimmed and in small letters, as last answered
    int m_takenAsk = 0; // the latest ask for them; an older answer is dropped
};

} // namespace orvane
