#include "features/import/import_cubit.h"

#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/api_result.h"
#include "features/import/table_reader.h"
#include "features/import/tally_masters_reader.h"
#include "shared/file_io.h"
#include "shared/format.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <QCoroTimer>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// What one import request may carry: the records and the bytes the service takes at once.
constexpr qsizetype kMostRecordsSent = 100'000;
constexpr qint64 kMostBytesSent = 128LL * 1024 * 1024;
// How long the import's answer may keep silent: the service answers once it has stored every record.
constexpr std::chrono::minutes kImportWait {10};
// How often the service is asked how far the import has come while it works.
constexpr std::chrono::milliseconds kProgressEvery {500};

} // namespace

QList<ImportRow> ImportState::valid() const
{
    QList<ImportRow> out;
    for (const ImportRow &row : rows) {
        if (row.valid())
            out.append(row);
    }
    return out;
}

QList<ImportRow> ImportState::invalid() const
{
    QList<ImportRow> out;
    for (const ImportRow &row : rows) {
        if (!row.valid())
            out.append(row);
    }
    return out;
}

QStringList ImportState::unmatchedColumns() const
{
    QStringList out;
    for (qsizetype position = 0; position < header.size(); ++position) {
        const bool feeds = std::any_of(mapping.cbegin(), mapping.cend(),
                                       [position](const auto &entry) { return entry.second == position; });
        if (!feeds)
            out.append(header.at(position).isEmpty() ? u"Column %1"_s.arg(position + 1)
                                                     : header.at(position));
    }
    return out;
}

ImportCubit::ImportCubit(ApiClient &client, ChangeBus &bus, const ImportSpec &spec)
    : Cubit<ImportState>(ImportState {})
    , m_client(&client)
    , m_bus(&bus)
    , m_spec(&spec)
{ }

ImportState ImportCubit::fileProblem(const QString &message)
{
    m_table.reset();
    ImportState next;
    next.error = message;
    return next;
}

ImportCubit::Read ImportCubit::readAll(const QByteArray &bytes, const QString &fileName,
                                       const ImportSpec &spec, const std::function<void()> &onRow)
{
    const bool items = spec.path == u"/items/import"_s;
    Read read;
    try {
        if (bytes.size() > kMaxImportFileBytes)
            throw FormatError(u"That file is too large to import."_s);
        if (fileName.toLower().endsWith(u".xml"_s)) {
            const TallyData tally = parseTallyMasters(QString::fromUtf8(bytes));
            read.tally = true;
            read.tallyRows = spec.read(items ? tally.items : tally.parties);
            read.skipped = tally.skipped;
            if (read.tallyRows.isEmpty()) {
                throw FormatError(u"The Tally file has no "_s
                                  + (items ? u"stock items"_s : u"customers or suppliers"_s) + u"."_s);
            }
            return read;
        }
        auto table = std::make_shared<ReadRows>();
        read.matched = readMatched(bytes, fileName, spec, std::nullopt, onRow, table.get());
        if (read.matched.header.isEmpty())
            throw std::runtime_error("a file with no rows");
        read.table = std::move(table);
    } catch (const FormatError &error) {
        read = Read {};
        read.problem = error.message();
    }
    return read;
}

void ImportCubit::publish(Read read)
{
    const bool items = m_spec->path == u"/items/import"_s;
    if (read.problem) {
        emit(fileProblem(*read.problem));
        return;
    }
    if (read.tally) {
        m_table.reset();
        ImportState next;
        next.rows = std::move(read.tallyRows);
        markTaken(next.rows);
        next.note = items ? u"Tally keeps selling prices in price lists, so sale prices are empty; the "_s
                            u"purchase price is the opening rate."_s
                          : QString::number(read.skipped)
                + u" other ledgers (banks, cash, expenses, taxes…) were left out. Check "_s
                  u"that \"to receive\" and \"to pay\" are on the right side before "_s
                  u"importing."_s;
        next.swapOffered = !items;
        emit(std::move(next));
        return;
    }
    m_table = std::move(read.table);
    apply(std::move(read.matched));
}

void ImportCubit::markTaken(QList<ImportRow> &rows) const
{
    if (m_taken.isEmpty())
        return;
    const QString taken = (m_spec->kind.startsWith(u'i') ? u"An "_s : u"A "_s) + m_spec->kind
        + u" with this name already exists"_s;
    for (ImportRow &row : rows) {
        if (row.valid() && m_taken.contains(row.name().trimmed().toLower()))
            row.error = taken;
    }
}

QCoro::Task<> ImportCubit::loadTakenNames()
{
    auto self = selfAs<ImportCubit>();
    const int ask = ++m_takenAsk;
    // Until the answer comes, names taken before are not held against the rows (one may have gone since).
    m_taken.clear();
    // "/parties/import" takes the records that "/parties" lists.
    const QString listPath = m_spec->path.chopped(u"/import"_s.size());
    ApiResult<QJsonValue> answer =
        co_await attempt(request(&ApiClient::get, m_client, listPath, QueryMap {}));
    if (isClosed() || ask != m_takenAsk || !answer || !answer->isArray())
        co_return;
    QSet<QString> taken;
    for (const QJsonValue &record : answer->toArray()) {
        const QString name = record.toObject().value(u"name"_s).toString().trimmed().toLower();
        if (!name.isEmpty())
            taken.insert(name);
    }
    m_taken = std::move(taken);
    // Rows already shown are marked now; rows being read or matched are marked when they are published. Rows
    // sent or imported stay as they went.
    const ImportState &now = state();
    if (now.rows.isEmpty() || now.reading || now.matching || now.status == SubmitStatus::submitting
        || now.status == SubmitStatus::success)
        co_return;
    ImportState next = now;
    markTaken(next.rows);
    emit(std::move(next));
}

void ImportCubit::dataFileChosen(const QString &fileName, const QByteArray &bytes)
{
    if (state().reading)
        return;
    if (state().matching) {
        // The match being applied belongs to the file this one replaces.
        startJob();
        m_cancel.reset();
        emit(m_beforeMatch);
    }
    loadTakenNames();
    publish(readAll(bytes, fileName, *m_spec, {}));
}

namespace {

// Thrown from a job's tick to stop a job that was cancelled.
struct WorkCancelled
{ };

// What a job's thread hands back.
struct WorkerJob
{
    std::atomic_bool done = false;
    std::atomic<qint64> rows = 0;
    bool cancelled = false;
    bool failed = false;
};

} // namespace

std::shared_ptr<std::atomic_bool> ImportCubit::startJob()
{
    if (m_cancel)
        *m_cancel = true;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    return m_cancel;
}

ImportState ImportCubit::shownBefore() const
{
    return state().matching ? m_beforeMatch : state();
}

QCoro::Task<ImportCubit::WorkEnd> ImportCubit::onWorker(
    std::function<void(const std::function<void()> &tick)> work, std::shared_ptr<std::atomic_bool> cancel)
{
    auto self = selfAs<ImportCubit>();
    auto job = std::make_shared<WorkerJob>();
    QThread *thread = QThread::create([job, cancel, work = std::move(work)] {
        try {
            work([&job, &cancel] {
                if (*cancel)
                    throw WorkCancelled {};
                ++job->rows;
            });
        } catch (const WorkCancelled &) {
            job->cancelled = true;
        } catch (...) {
            job->failed = true;
        }
        job->done = true;
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    // The screen's thread only looks in now and then: the window keeps painting meanwhile. A short job
    // is seen done at once; the count of rows is shown a few times a second.
    constexpr int kLooksPerProgress = 5;
    for (int look = 1; !job->done; ++look) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (isClosed()) {
            *cancel = true; // the thread ends on its own and deletes itself
            co_return WorkEnd::superseded;
        }
        if (!job->done && m_cancel == cancel && look % kLooksPerProgress == 0) {
            ImportState progress = state();
            progress.rowsRead = job->rows;
            emit(std::move(progress));
        }
    }
    if (m_cancel != cancel)
        co_return WorkEnd::superseded;
    m_cancel.reset();
    if (job->cancelled || *cancel)
        co_return WorkEnd::cancelled;
    co_return job->failed ? WorkEnd::failed : WorkEnd::finished;
}

QCoro::Task<> ImportCubit::readFile(QString fileName, QByteArray bytes)
{
    const ImportSpec *spec = m_spec;
    return readOnWorker([spec, fileName, bytes](const std::function<void()> &tick) {
        return readAll(bytes, fileName, *spec, tick);
    });
}

QCoro::Task<> ImportCubit::readFileAt(QString path)
{
    const ImportSpec *spec = m_spec;
    return readOnWorker([spec, path](const std::function<void()> &tick) {
        if (QFileInfo(path).size() > kMaxImportFileBytes) {
            Read refused;
            refused.problem = u"That file is too large to import."_s;
            return refused;
        }
        const DataFile file = readDataFile(path);
        return readAll(file.bytes, file.name, *spec, tick);
    });
}

QCoro::Task<> ImportCubit::readOnWorker(std::function<Read(const std::function<void()> &tick)> readWith)
{
    auto self = selfAs<ImportCubit>();
    if (state().reading || state().status == SubmitStatus::submitting)
        co_return;
    const ImportState before = shownBefore();
    loadTakenNames();
    auto cancel = startJob();
    ImportState reading = before;
    reading.reading = true;
    reading.rowsRead = 0;
    emit(std::move(reading));
    auto read = std::make_shared<Read>();
    std::function<void(const std::function<void()> &)> work =
        [read, readWith = std::move(readWith)](const std::function<void()> &tick) { *read = readWith(tick); };
    const WorkEnd end = co_await onWorker(std::move(work), cancel);
    if (end == WorkEnd::cancelled) {
        emit(before);
    } else if (end == WorkEnd::failed) {
        ImportState failed = before;
        failed.unreadable = before.unreadable + 1;
        emit(std::move(failed));
    } else if (end == WorkEnd::finished) {
        publish(std::move(*read));
    }
}

QCoro::Task<> ImportCubit::mappingChanged(QString label, std::optional<int> position)
{
    auto self = selfAs<ImportCubit>();
    if (!m_table || state().reading || state().status == SubmitStatus::submitting)
        co_return;
    if (!state().matching)
        m_beforeMatch = state();
    const ColumnMapping mapping = withPosition(state().mapping, label, position);
    auto cancel = startJob();
    ImportState matching = state();
    matching.matching = true;
    matching.rowsRead = 0;
    matching.mapping = mapping;
    emit(std::move(matching));
    auto matched = std::make_shared<MatchedFile>();
    std::function<void(const std::function<void()> &)> work =
        [matched, table = m_table, spec = m_spec, mapping](const std::function<void()> &tick) {
            *matched = matchRows(*table, *spec, mapping, tick);
        };
    const WorkEnd end = co_await onWorker(std::move(work), cancel);
    if (end == WorkEnd::cancelled) {
        emit(m_beforeMatch);
    } else if (end == WorkEnd::failed) {
        ImportState failed = m_beforeMatch;
        failed.unreadable = m_beforeMatch.unreadable + 1;
        emit(std::move(failed));
    } else if (end == WorkEnd::finished) {
        apply(std::move(*matched));
    }
}

void ImportCubit::cancelWork()
{
    if (m_cancel)
        *m_cancel = true;
}

void ImportCubit::apply(MatchedFile file)
{
    ImportState next;
    if (!file.named) {
        next.error = u"Pick which column holds the "_s + m_spec->kind + u"'s name."_s;
        next.header = std::move(file.header);
        next.mapping = std::move(file.mapping);
    } else if (file.rows.isEmpty()) {
        next.error = u"The file has no data rows."_s;
    } else {
        next.rows = std::move(file.rows);
        markTaken(next.rows);
        next.header = std::move(file.header);
        next.mapping = std::move(file.mapping);
    }
    emit(std::move(next));
}

void ImportCubit::swapBalances()
{
    const qsizetype column = m_spec->columns.indexOf(u"Balance Type"_s);
    // After an import the rows were created as they were: nothing to swap any more.
    if (column < 0 || state().rows.isEmpty() || state().status == SubmitStatus::submitting
        || state().status == SubmitStatus::success)
        return;
    QList<ImportRow> rows;
    rows.reserve(state().rows.size());
    for (const ImportRow &row : state().rows) {
        QStringList cells = row.cells.toList();
        if (column < cells.size() && cells[column] == u"receive"_s)
            cells[column] = u"pay"_s;
        else if (column < cells.size() && cells[column] == u"pay"_s)
            cells[column] = u"receive"_s;
        rows.append(m_spec->checked(row.line, cells));
    }
    markRepeatedNames(rows);
    markTaken(rows);
    ImportState next;
    next.rows = std::move(rows);
    next.note = state().note;
    next.swapOffered = state().swapOffered;
    emit(std::move(next));
}

QCoro::Task<> ImportCubit::import()
{
    auto self = selfAs<ImportCubit>();
    const QList<ImportRow> sent = state().valid();
    // After a done import the rows were created: only another file (or Clear) starts over. While a newly
    // chosen file is read, the rows held are those of the file it replaces.
    if (sent.isEmpty() || state().status == SubmitStatus::submitting
        || state().status == SubmitStatus::success || state().matching || state().reading)
        co_return;
    ImportState submitting;
    submitting.rows = state().rows;
    submitting.status = SubmitStatus::submitting;
    emit(submitting);

    ImportState next;
    next.rows = submitting.rows;
    // What the service cannot take is said before anything is sent.
    const auto refuse = [&](const QString &message) {
        next.status = SubmitStatus::failure;
        next.importError = message;
        emit(std::move(next));
    };
    if (sent.size() > kMostRecordsSent) {
        refuse(
            u"At most %1 rows can be imported at a time, and this file has %2 ready. Split it into smaller "
            "files and import them one after another."_s.arg(groupIndian(QString::number(kMostRecordsSent)),
                                                             groupIndian(QString::number(sent.size()))));
        co_return;
    }
    QJsonArray records;
    for (const ImportRow &row : sent)
        records.append(m_spec->record(row));
    QByteArray json = QJsonDocument(QJsonObject {{m_spec->key, records}}).toJson(QJsonDocument::Compact);
    records = {};
    if (json.size() > kMostBytesSent) {
        const qint64 fit = sent.size() * kMostBytesSent / json.size();
        refuse(
            u"These rows are too large to send at once: about %1 of them fit in one import. Split the file "
            "into smaller files and import them one after another."_s.arg(groupIndian(QString::number(fit))));
        co_return;
    }
    // The service answers once every record is stored; meanwhile it is asked how far it has come.
    QCoro::Task<ApiResult<QJsonValue>> sending =
        attempt(request(&ApiClient::postLong, m_client, m_spec->path, std::move(json),
                        std::chrono::milliseconds(kImportWait)));
    while (!sending.isReady()) {
        co_await QCoro::sleepFor(kProgressEvery);
        if (isClosed() || sending.isReady())
            break;
        ApiResult<QJsonValue> progress =
            co_await attempt(request(&ApiClient::get, m_client, u"/imports/progress"_s, QueryMap {}));
        if (isClosed() || sending.isReady() || !progress)
            continue;
        const QJsonObject figures = progress->toObject();
        if (!figures.value(u"running"_s).toBool())
            continue;
        ImportState moving = state();
        moving.importDone = figures.value(u"done"_s).toInteger();
        moving.importTotal = figures.value(u"total"_s).toInteger();
        if (moving != state())
            emit(std::move(moving));
    }
    ApiResult<QJsonValue> answer = co_await sending;
    if (isClosed())
        co_return;
    if (!answer) {
        next.status = SubmitStatus::failure;
        next.importError = answer.message();
        emit(std::move(next));
        // An import whose answer never came, or that the server failed on, may have stored the rows: the
        // firm's names read again, so those the server now holds are marked rather than offered as ready.
        if (answer.error().mayHaveLanded()) {
            m_bus->publish({DataTopic::items, DataTopic::catalog, DataTopic::parties});
            co_await loadTakenNames();
        }
        co_return;
    }
    // Any 2xx means the server created what it could: the answer's details only add to the report, and a
    // detail that cannot be placed is listed with its message alone rather than offering the rows again.
    m_bus->publish({DataTopic::items, DataTopic::catalog, DataTopic::parties});
    const QJsonObject result = answer->toObject();
    next.status = SubmitStatus::success;
    next.created = result.value(u"created"_s).toInt();
    const QJsonArray errors = result.value(u"errors"_s).toArray();
    for (const QJsonValue &value : errors) {
        const QJsonObject error = value.toObject();
        const QJsonValue row = error.value(u"row"_s);
        ImportFailure failure;
        failure.message = error.value(u"message"_s).toString();
        if (row.isDouble() && row.toDouble() == double(row.toInt()) && row.toInt() >= 1
            && row.toInt() <= sent.size() && error.value(u"name"_s).isString()) {
            failure.line = sent.at(row.toInt() - 1).line;
            failure.name = error.value(u"name"_s).toString();
        }
        if (failure.message.isEmpty())
            failure.message = u"Not imported."_s;
        next.failures.append(std::move(failure));
    }
    emit(std::move(next));
}

void ImportCubit::reset()
{
    // A file being read or a match being applied belongs to what is cleared.
    startJob();
    m_cancel.reset();
    emit(ImportState {});
}

QString ImportCubit::sampleCsv() const
{
    return m_spec->sampleCsv();
}

} // namespace orvane
