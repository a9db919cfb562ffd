#include "features/import/import_cubit.h"

#include "core/api_client.h"
#include "core/api_exception.h"
#include "core/api_result.h"
#include "features/import/table_reader.h"
#include "features/import/tally_masters_reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <QCoroTimer>

#include <chrono>

using namespace Qt::StringLiterals;

namespace orvane {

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

ImportCubit::ImportCubit(ApiClient &client, ChangeBus &bus, const ImportSpec &spec)
    : Cubit<ImportState>(ImportState {})
    , m_client(&client)
    , m_bus(&bus)
    , m_spec(&spec)
{ }

ImportState ImportCubit::fileProblem(const QString &message)
{
    m_bytes.clear();
    m_fileName.clear();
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
        read.matched = readMatched(bytes, fileName, spec, std::nullopt, onRow);
        if (read.matched.header.isEmpty())
            throw std::runtime_error("a file with no rows");
        read.bytes = bytes;
        read.fileName = fileName;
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
        m_bytes.clear();
        m_fileName.clear();
        ImportState next;
        next.rows = std::move(read.tallyRows);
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
    m_bytes = std::move(read.bytes);
    m_fileName = std::move(read.fileName);
    apply(std::move(read.matched));
}

void ImportCubit::dataFileChosen(const QString &fileName, const QByteArray &bytes)
{
    if (state().reading)
        return;
    publish(readAll(bytes, fileName, *m_spec, {}));
}

namespace {

// Thrown from the row callback to stop a read that was cancelled.
struct ReadCancelled
{ };

// What the reading thread hands back.
struct ReadJob
{
    std::atomic_bool done = false;
    std::atomic<qint64> rows = 0;
    ImportCubit::Read read;
    bool cancelled = false;
    bool failed = false;
};

} // namespace

QCoro::Task<> ImportCubit::readFile(QString fileName, QByteArray bytes)
{
    auto self = selfAs<ImportCubit>();
    if (state().reading || state().status == SubmitStatus::submitting)
        co_return;
    const ImportState before = state();
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_cancel = cancel;
    auto job = std::make_shared<ReadJob>();
    ImportState reading = before;
    reading.reading = true;
    reading.rowsRead = 0;
    emit(std::move(reading));
    const ImportSpec *spec = m_spec;
    QThread *thread = QThread::create([job, cancel, spec, fileName, bytes] {
        try {
            job->read = readAll(bytes, fileName, *spec, [&job, &cancel] {
                if (*cancel)
                    throw ReadCancelled {};
                ++job->rows;
            });
        } catch (const ReadCancelled &) {
            job->cancelled = true;
        } catch (...) {
            job->failed = true;
        }
        job->done = true;
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    // The screen's thread only looks in now and then: the window keeps painting meanwhile.
    while (!job->done) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        if (isClosed()) {
            *cancel = true; // the thread ends on its own and deletes itself
            co_return;
        }
        if (!job->done) {
            ImportState progress = state();
            progress.rowsRead = job->rows;
            emit(std::move(progress));
        }
    }
    m_cancel.reset();
    if (job->cancelled || *cancel) {
        emit(before);
        co_return;
    }
    if (job->failed) {
        ImportState failed = before;
        failed.unreadable = before.unreadable + 1;
        emit(std::move(failed));
        co_return;
    }
    publish(std::move(job->read));
}

void ImportCubit::cancelReading()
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
        next.header = std::move(file.header);
        next.mapping = std::move(file.mapping);
    }
    emit(std::move(next));
}

void ImportCubit::mappingChanged(const QString &label, std::optional<int> position)
{
    if (m_bytes.isEmpty() || state().reading)
        return;
    apply(readMatched(m_bytes, m_fileName, *m_spec, withPosition(state().mapping, label, position)));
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
    // After a done import the rows were created: only another file (or Clear) starts over.
    if (sent.isEmpty() || state().status == SubmitStatus::submitting
        || state().status == SubmitStatus::success)
        co_return;
    ImportState submitting;
    submitting.rows = state().rows;
    submitting.status = SubmitStatus::submitting;
    emit(submitting);

    QJsonArray records;
    for (const ImportRow &row : sent)
        records.append(m_spec->record(row));
    const QJsonObject body {{m_spec->key, records}};
    ApiResult<QJsonValue> answer =
        co_await attempt(request(&ApiClient::post, m_client, m_spec->path, std::optional<QJsonValue>(body)));
    if (isClosed())
        co_return;
    ImportState next;
    next.rows = submitting.rows;
    if (!answer) {
        next.status = SubmitStatus::failure;
        next.importError = answer.message();
        emit(std::move(next));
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
    emit(ImportState {});
}

QString ImportCubit::sampleCsv() const
{
    return m_spec->sampleCsv();
}

} // namespace orvane
