#include "routes/import_routes.h"

#include "routes/books_answers.h"
#include "routes/collections.h"
#include "http/http_types.h"
#include "routes/import_progress.h"
#include "books/record_links.h"
#include "http/sent_backup.h"
#include "store/store.h"

#include <QJsonArray>
#include <QSet>

#include <QDebug>

#include <algorithm>

namespace orvane::devserver {

namespace {

constexpr qsizetype kMaxImportRecords = 100'000;
// Records created in one share of an import: few enough that a write waiting is let in soon.
constexpr qsizetype kRecordsPerShare = 64;

} // namespace

ImportRoutes::ImportRoutes(Store &store, Collections &collections, std::shared_ptr<ImportProgress> progress)
    : m_store(store)
    , m_collections(collections)
    , m_progress(std::move(progress))
{ }

Reply ImportRoutes::progress(const Request &, const Caller &caller)
{
    const std::optional<ImportProgress::Figures> figures =
        m_progress ? m_progress->of(caller.firmId) : std::nullopt;
    return Reply {200,
                  QJsonObject {{s("running"), figures.has_value()},
                               {s("done"), figures ? figures->done : 0},
                               {s("total"), figures ? figures->total : 0}}};
}

QString ImportRoutes::categoryId(const Request &request, const Caller &caller, const QString &name)
{
    for (const QJsonObject &category : m_store.findRecords(caller.firmId, s("categories"), {})) {
        if (category.value(s("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
            return category.value(s("id")).toString();
    }
    Request create = request;
    create.segments = QStringList {s("categories")};
    create.body = QJsonObject {{s("name"), name}};
    const std::optional<Reply> made = m_collections.route(create, caller);
    return made ? made->body.toObject().value(s("id")).toString() : QString();
}

// An import in progress: the names the firm has, read a page at a time, then the records created a share at
// a time.
struct ImportRoutes::Import
{
    ~Import()
    {
        if (progress)
            progress->end(caller.firmId);
    }

    std::shared_ptr<ImportProgress> progress; // told how far the import has come
    Request request; // the import's, without its body: what each record's creation is made from
    Caller caller;
    QString collection;
    // The records as sent, read one at a time (the body is never one tree); or, for a body given as JSON,
    // that list.
    std::shared_ptr<const SentBackup> sent;
    std::optional<SentBackup::Records> rows;
    qsizetype readFrom = 0; // where in the text what is still held of it begins
    QJsonArray records;
    qsizetype total = 0;
    QSet<QString> names;
    QString namesAfter; // the id of the last record whose name was read (none: the first page)
    bool namesRead = false; // once every name the firm had is
    qsizetype next = 0;
    int created = 0;
    QJsonArray errors;
    QString work = Store::newId(); // names its notes of the records stored (work_rows)
    qint64 firstSeq = 0; // the run of seq its last share stored, once noted
    qint64 lastSeq = -1;
    std::optional<TakeBack> takeBack; // once the import is being taken back
};

Steps ImportRoutes::importSteps(const Request &request, const Caller &caller, const QString &collection)
{
    const QString notAList = collection + s(" must be a list.");
    const QString tooMany = s("Send at most 100000 records at a time.");
    auto work = std::make_shared<Import>();
    if (request.sentBackup) {
        // Counted before anything is stored, a record at a time: the whole is never held as one tree.
        const std::optional<SentBackup::Span> list = request.sentBackup->member(collection);
        if (!list || !request.sentBackup->isList(*list))
            throw HttpError(400, notAList, s("invalid_body"));
        SentBackup::Records rows = request.sentBackup->records(*list);
        try {
            while (rows.next()) {
                if (++work->total > kMaxImportRecords)
                    throw HttpError(400, tooMany, s("too_many"));
            }
        } catch (const SentBackup::BadText &) {
            throw HttpError(400, s("The request body is not valid JSON."), s("invalid_json"));
        }
        request.sentBackup->release();
        rows.rewind();
        work->sent = request.sentBackup;
        work->rows = rows;
    } else {
        const QJsonValue list = request.bodyObject().value(collection);
        if (!list.isArray())
            throw HttpError(400, notAList, s("invalid_body"));
        if (list.toArray().size() > kMaxImportRecords)
            throw HttpError(400, tooMany, s("too_many"));
        work->records = list.toArray();
        work->total = work->records.size();
    }

    // The names the firm has are read a page at a time, then the records are created a share at a time.
    work->request = request;
    work->request.body = QJsonValue();
    work->request.sentBackup.reset();
    work->caller = caller;
    work->collection = collection;
    work->request.segments = QStringList {collection};
    work->progress = m_progress;
    if (m_progress)
        m_progress->start(caller.firmId, work->total);
    Steps steps;
    steps.undoShare = [this, work] {
        if (!work->takeBack)
            work->takeBack.emplace(m_store, work->work);
        return work->takeBack->share();
    };
    steps.kept = [work] {
        return work->takeBack ? work->takeBack->kept() : QJsonArray();
    };
    steps.next = [this, work]() -> std::optional<Reply> {
        Import &w = *work;
        if (!w.namesRead) {
            constexpr int kNamesPerPage = 2000;
            const auto names = m_store.namesAfter(w.caller.firmId, w.collection, w.namesAfter, kNamesPerPage);
            for (const auto &[id, name] : names) {
                w.namesAfter = id;
                w.names.insert(name.trimmed().toLower());
            }
            w.namesRead = qsizetype(names.size()) < kNamesPerPage;
            return std::nullopt;
        }
        return importShare(w);
    };
    return steps;
}

ImportRoutes::TakeBack::TakeBack(Store &store, QString work)
    : m_store(store)
    , m_work(std::move(work))
{
    m_runs = m_store.workRuns(m_work);
    // What a taking away cut short by a stop had kept: what those name of the work is kept with them.
    for (const qint64 seq : m_store.workKept(m_work))
        m_keptSeqs.insert(seq);
}

namespace {

// Whether a record of `naming` (not the import's) naming a record of `named` keeps it when an import is taken
// back: by the one list of links, as a delete is refused, unless every link between the two is one a delete
// clears. A name the list does not know keeps it too (what names it is not the list's to clear).
bool keepsWhenTakenBack(const QString &naming, const QString &named)
{
    bool linked = false;
    for (const RecordLink &link : linksInto(named)) {
        if (link.from != naming)
            continue;
        if (link.onDelete != RecordLink::OnDelete::Clear)
            return true;
        linked = true;
    }
    return !linked;
}

} // namespace

bool ImportRoutes::TakeBack::share()
{
    if (m_runs.isEmpty()) {
        m_store.forgetWork(m_work);
        if (!m_kept.isEmpty())
            qInfo().noquote() << "An import taken back kept" << m_kept.size() << "records in use.";
        return true;
    }
    // Few enough that the part of long work it falls in ends soon when a write waits.
    constexpr qint64 kRecordsPerShare = 256;
    Store::WorkRun &run = m_runs.last();
    const qint64 from = std::max(run.first, run.last - kRecordsPerShare + 1);
    // No other write ran within a run, so every record in one is the import's. What is in use is looked at
    // in the transaction that takes the rest away.
    qint64 next = from;
    std::vector<Store::RunRecord> named;
    // A record of the import kept by an earlier share keeps what it names of the import with it.
    const auto holds = [this](qint64 seq, const QString &naming, const QString &named) {
        return m_keptSeqs.contains(seq) || keepsWhenTakenBack(naming, named);
    };
    for (Store::RunRecord &record : m_store.recordsInRun(run.firmId, from, run.last, holds)) {
        if (!record.inUse) {
            if (record.namedElsewhere)
                named.push_back(std::move(record));
            continue;
        }
        m_keptSeqs.insert(record.seq);
        m_store.noteWorkKept(m_work, record.seq);
        m_kept.append(QJsonObject {
            {s("collection"), record.collection}, {s("id"), record.id}, {s("name"), record.name}});
        if (record.seq > next)
            m_store.deleteRecordsBetween(run.firmId, next, record.seq - 1);
        next = record.seq + 1;
    }
    if (next <= run.last)
        m_store.deleteRecordsBetween(run.firmId, next, run.last);
    // Named only by links that a delete clears: cleared as a delete of the record clears them.
    for (const Store::RunRecord &record : named)
        followDelete(m_store, run.firmId, record.collection,
                     QJsonObject {{s("id"), record.id}, {s("name"), record.name}});
    if (from == run.first) {
        m_store.forgetWorkRun(m_work, run.first);
        m_runs.removeLast();
    } else {
        m_store.endWorkRunAt(m_work, run.first, from - 1);
        run.last = from - 1;
    }
    return false;
}

std::vector<CutWork> ImportRoutes::cutImports(Store &store)
{
    std::vector<CutWork> cut;
    for (const QString &work : store.unfinishedWorks()) {
        const QList<Store::WorkRun> runs = store.workRuns(work);
        cut.push_back({runs.isEmpty() ? QString() : runs.first().firmId,
                       [work](Store &on) -> std::function<bool()> {
                           auto back = std::make_shared<TakeBack>(on, work);
                           return [back] { return back->share(); };
                       }});
    }
    return cut;
}

std::optional<Reply> ImportRoutes::importShare(Import &w)
{
    // No other write runs beside a share of long work, so the records it stores take one run of seq.
    const qint64 before = m_store.lastRecordSeq();
    Request &create = w.request;
    // The searched texts go into the text index together when the part of the work is committed.
    m_store.holdTexts();
    for (qsizetype done = 0; done < kRecordsPerShare && w.next < w.total; ++done) {
        const qsizetype i = w.next++;
        QJsonObject record;
        if (w.rows) {
            // Every record was read once when they were counted: it is JSON.
            record = recordOf(*w.rows->next()).value_or(QJsonObject());
        } else {
            record = w.records.at(i).toObject();
        }
        const QString name = record.value(s("name")).toString().trimmed();
        auto refuse = [&](const QString &message) {
            w.errors.append(QJsonObject {{s("row"), int(i + 1)}, {s("name"), name}, {s("message"), message}});
        };
        if (name.isEmpty()) {
            refuse(s("A name is required."));
            continue;
        }
        if (w.names.contains(name.toLower())) {
            refuse(s("A record named \"%1\" already exists.").arg(name));
            continue;
        }
        try {
            if (w.collection == QLatin1String("items")) {
                const QString category = record.take(s("categoryName")).toString().trimmed();
                if (!category.isEmpty())
                    record.insert(s("categoryId"), categoryId(w.request, w.caller, category));
            }
            create.body = record;
            const std::optional<Reply> reply = m_collections.route(create, w.caller);
            if (!reply || reply->status >= 300) {
                refuse(s("Could not be imported."));
                continue;
            }
        } catch (const HttpError &error) {
            refuse(error.message());
            continue;
        } catch (const BooksRefusal &refusal) {
            refuse(refusal.message());
            continue;
        }
        w.names.insert(name.toLower());
        ++w.created;
    }
    const qint64 after = m_store.lastRecordSeq();
    if (after > before) {
        // Noted in the same transaction: the run goes on when nothing was written since the last share.
        if (w.lastSeq == before) {
            m_store.endWorkRunAt(w.work, w.firstSeq, after);
        } else {
            w.firstSeq = before + 1;
            m_store.noteWorkRun(w.work, {w.caller.firmId, w.firstSeq, after});
        }
        w.lastSeq = after;
    }
    if (w.progress)
        w.progress->advance(w.caller.firmId, w.next);
    // What was read of a large body is let go of as it goes, a few MiB at a time.
    constexpr qsizetype kHeldBytes = 8 * 1024 * 1024;
    if (w.rows && w.rows->at() - w.readFrom > kHeldBytes) {
        w.sent->release(w.readFrom, w.rows->at());
        w.readFrom = w.rows->at();
    }
    if (w.next < w.total)
        return std::nullopt;
    // The body goes with the answer, not when the work that holds it goes.
    w.rows.reset();
    w.sent.reset();
    m_store.forgetWork(w.work);
    return Reply {200, QJsonObject {{s("created"), w.created}, {s("errors"), w.errors}}};
}

} // namespace orvane::devserver
