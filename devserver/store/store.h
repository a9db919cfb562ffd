#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orvane::devserver {

// Where the numbers of a series end (18 digits after its prefix): a number typed from here on is refused, one
// kept from before that reaches here does not count toward the next, and the series gives none from here on,
// so that every number it offers is one it takes back when the editor sends it as it stands.
constexpr qint64 kSeriesNumbersBelow = 1'000'000'000'000'000'000LL;

// What a list of records is narrowed to; every condition is answered from indexed columns kept beside the
// record's JSON body, so a list or look-up does not read the whole collection.
struct RecordQuery
{
    QString type; // the record's kind ("sale", "in", "product", ...)
    QString partyId;
    QString parentId; // the record's parent (loan account, item, attachment owner)
    QString from; // business dates, "yyyy-MM-dd", both ends included
    QString to;
    QString createdBy; // only the records this login entered
    // Only the documents and payments this login may see when kept to his own data: those he entered and
    // those of the parties assigned to him.
    QString seenBy;
    QString assignedTo; // only the records assigned to this login
    QStringList excludeTypes; // kinds left out
    QList<QPair<QString, QString>> equal; // other keys whose value, as text, must be this
    bool unpaid = false; // only records whose "balance" is above half a paisa
    bool newestFirst = false; // by business date, then latest written first; otherwise in the order written
    int limit = -1;
};

// The keys of a collection's records that the search looks in (none: the collection is not searched).
const QStringList &searchedKeys(const QString &collection);

// The service's one SQLite file: a connection to it with its transactions, the records of every collection
// (JSON bodies per firm), remembered idempotent answers, the audit log and the service's own keys. The rest
// is kept by parts of their own on the same connection (StoreJob): the logins (Logins), the firms and their
// members (Firms), the books' figures (BooksTables) and the Tally outbox (TallyTables).
class Store
{
public:
    // Opens (and creates when missing) the database at `path`; throws std::runtime_error when it cannot.
    explicit Store(const QString &path);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // How long a connection waits for a lock another holds (the write lock, or the log a checkpoint starts
    // over) before its statement fails as busy.
    struct BusyWait
    {
        int ms = 5000;
        QElapsedTimer since; // the wait under way
    };
    // Makes `database` wait for a lock by trying again every quarter of a millisecond, for at most
    // `wait->ms`, rather than in SQLite's own steps of up to 100 ms: a write held up by a checkpoint goes on
    // as soon as the checkpoint ends, and a checkpoint that waits for the reads under way starts over the log
    // as soon as they end. `wait` must outlive the connection's use of it.
    static void waitBrieflyWhenBusy(sqlite3 *database, BusyWait *wait);

    // How this connection works with the file. For the service's writes: the log is folded in by a thread
    // of its own and cut back to `logBytes` when it starts over, and the cache holds the pages a long write
    // goes over.
    void setUpForWrites(qint64 logBytes);
    // What one statement changes, kept to undo just that statement, stays in memory rather than in a file.
    void keepUndoInMemory();
    // Room in the cache for the pages of a long list read again.
    void setUpForReads();
    // Whether every statement on this connection is refused a write.
    void setQueryOnly(bool only);
    // Gives back to the system what the connection holds in its cache and may read again.
    void shrinkMemory();
    // Takes the snapshot of the read begun (beginRead) at once, as its first statement would.
    void takeSnapshot();

    void begin();
    // One read from one snapshot of the database, ended with rollback().
    void beginRead();
    // Whether a transaction (a write's, or a read's) is under way on this connection.
    bool inTransaction() const { return m_inTransaction; }
    void commit();
    void rollback();
    // A part of the transaction under way that can be taken back alone: several requests written in one
    // transaction, each in a part of its own.
    void beginPart();
    void endPart();
    void takeBackPart();
    // What the transaction under way does beside the database: `committed` runs once it is committed (a
    // file goes only once the listing that names it is gone for good), `takenBack` once it, or the part it
    // was said in, is taken back instead (a file made for a listing that was never stored). Outside a
    // transaction `committed` runs at once. Neither may throw.
    void whenCommitted(std::function<void()> committed, std::function<void()> takenBack = {});

    static QString newId();
    // Rows written (inserted, changed or deleted) on this connection since it opened.
    qint64 changes() const;
    // The seq of the last record written on the database; records written after it get higher ones.
    qint64 lastRecordSeq();
    // Takes away the firm's records whose seq lies from `first` to `last`, with their searched texts.
    void deleteRecordsBetween(const QString &firmId, qint64 first, qint64 last);
    // From holdTexts() on, the searched texts of the records inserted are kept back until writeHeldTexts()
    // or the commit writes them together (the rollback forgets them): the text index then takes a whole run
    // of inserts at once. A statement that may need taking back alone (one with triggers, as every insert of
    // a record is) makes the text index write out what it holds, so writing each record's text after it
    // wrote the index a record at a time. Nothing read before then finds the held records by their text.
    void holdTexts();
    void writeHeldTexts();
    void dropHeldTexts();

    // Reads what the first requests on a new connection would otherwise read cold: the indexes of the lists
    // and numbers, the parties' entries and the newest documents. Gives the entries of the party with most.
    qint64 warmUp();
    // Writes a document and takes it back, so that the first document a request writes on this connection
    // finds its statements, with the triggers that keep the totals, prepared.
    void warmUpWrites();

    std::optional<QByteArray> meta(const QString &key);
    void setMeta(const QString &key, const QByteArray &value);
    void removeMeta(const QString &key);
    // The keys that begin with `prefix`.
    QStringList metaKeys(const QString &prefix);

    // Deletes up to `count` of the firm's records (with their searched text), so that a large company goes a
    // part at a time; false once it has none left.
    bool deleteFirmRecords(const QString &id, int count);

    QList<QJsonObject> records(const QString &firmId,
                               const QString &collection); // in the order written first
    // The ids of the records of `collection` in every firm.
    QStringList idsInEveryFirm(const QString &collection);
    // The ids of the firm's records of `collection`, without reading a record.
    QStringList idsInFirm(const QString &firmId, const QString &collection);
    QList<QJsonObject> findRecords(const QString &firmId, const QString &collection,
                                   const RecordQuery &query);
    // The same records as a JSON array spliced from the stored bodies, without decoding them.
    QByteArray findRecordsJson(const QString &firmId, const QString &collection, const RecordQuery &query);
    // Records of `collection` that name the record `id` (hold it under a key ending in "Id"), counted from
    // the index of names without reading a record.
    int countNamedBy(const QString &firmId, const QString &id, const QString &collection);
    // Records of `collection` that name the record `id`, found from the index of names, in the order written
    // first.
    QList<QJsonObject> recordsNaming(const QString &firmId, const QString &collection, const QString &id);
    // The firm's records written from seq `first` to `last` (a run of long work's), in that order, each with
    // whether it is in use: edited since it was written, named by a record written before or after the run
    // where `holds(naming seq, naming collection, named collection)` says that name keeps it, or named by one
    // of the run in use. One named from outside the run only by names that do not keep it is
    // `namedElsewhere`.
    struct RunRecord
    {
        qint64 seq;
        QString collection;
        QString id;
        QString name;
        bool inUse;
        bool namedElsewhere = false;
    };
    std::vector<RunRecord>
    recordsInRun(const QString &firmId, qint64 first, qint64 last,
                 const std::function<bool(qint64, const QString &, const QString &)> &holds);
    // The "name" of the firm's records of `collection` whose ids come after `afterId`, at most `limit` of
    // them in the order of their ids, each with its id; a name that is no text reads as the empty text.
    std::vector<std::pair<QString, QString>> namesAfter(const QString &firmId, const QString &collection,
                                                        const QString &afterId, int limit);
    // The runs of seq that long work under way (`work`, its own id) has committed so far, so that work cut
    // short is taken away again, on the next start if need be.
    struct WorkRun
    {
        QString firmId;
        qint64 first;
        qint64 last;
    };
    QList<WorkRun> workRuns(const QString &work); // by their last seq
    void noteWorkRun(const QString &work, const WorkRun &run);
    void endWorkRunAt(const QString &work, qint64 first, qint64 last); // the run from `first` now ends there
    void forgetWorkRun(const QString &work, qint64 first);
    void forgetWork(const QString &work); // its runs and what was kept of it
    // The records (by seq) that taking `work` away has kept so far.
    void noteWorkKept(const QString &work, qint64 seq);
    QList<qint64> workKept(const QString &work);
    QStringList unfinishedWorks(); // the work that has runs noted
    // Records of the collection whose `key` holds `value`, counted without reading them.
    int countRecords(const QString &firmId, const QString &collection, const QString &key,
                     const QString &value);
    // Whether another record of that kind (`type` empty: of any kind) holds a number that reads the same.
    bool numberTaken(const QString &firmId, const QString &collection, const QString &type,
                     const QString &number, const QString &exceptId);
    // The highest whole number written after `prefix` in the numbers of that kind; 0 when there is none.
    // Numbers from kSeriesNumbersBelow on do not count: no series could go on from them.
    qint64 highestNumber(const QString &firmId, const QString &collection, const QString &type,
                         const QString &prefix);
    // Records of a searched collection (searchedKeys) one of whose searched keys holds `text`, ignoring
    // case, in the order written, narrowed by the query's creator and assignee; each found record goes to
    // `accept`, and the first `limit` it accepts are returned.
    QList<QJsonObject> searchRecords(const QString &firmId, const QString &collection, const QString &text,
                                     const RecordQuery &scope,
                                     const std::function<bool(const QJsonObject &)> &accept, int limit);
    std::optional<QJsonObject> record(const QString &firmId, const QString &collection, const QString &id);
    // The same record as its stored JSON, not decoded.
    std::optional<QByteArray> recordJson(const QString &firmId, const QString &collection, const QString &id);
    // `json`, when given, is `body` already written out as compact JSON, so that it is not written out again.
    void insertRecord(const QString &firmId, const QString &collection, const QJsonObject &body,
                      const QByteArray &json = {});
    void updateRecord(const QString &firmId, const QString &collection, const QJsonObject &body,
                      const QByteArray &json = {});
    bool deleteRecord(const QString &firmId, const QString &collection, const QString &id);

    // A successful answer kept under its idempotency key, with the login that had it and the digest of the
    // request it answered.
    struct Remembered
    {
        int status;
        QByteArray answer;
        QString userId; // empty for an answer kept before logins were noted
        QByteArray digest;
    };
    std::optional<Remembered> remembered(const QString &firmId, const QByteArray &key);
    void remember(const QString &firmId, const QByteArray &key, const Remembered &answer);

    void audit(const QString &actor, const QString &action, const QString &firmId, const QString &firmName,
               const QString &target, const QJsonObject &details = {});
    // Newest first; all firms when `firmId` is empty.
    QJsonArray auditEntries(const QString &firmId, int limit);

private:
    friend class StoreJob;
    friend class Firms; // keeps m_firmsRead
    // Runs one statement with positional values; throws std::runtime_error when it fails.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // Runs a statement, prepared once and kept, with positional values bound as the Qt driver binds them,
    // except that a QByteArray is bound as UTF-8 text; `row` reads each row straight from the statement, with
    // no value made of each column. The statement is let go of before this returns. Throws
    // std::runtime_error when it fails.
    void runStatement(const QString &sql, const QVariantList &values,
                      const std::function<void(sqlite3_stmt *)> &row = {});
    // Runs one of the store's own statements, prepared once and kept for the next time; `read` reads its rows
    // (it must not run the same statement again), and the statement is let go of before this returns, so
    // that no read stays open on the database. Throws std::runtime_error when it fails.
    void runKept(const QString &sql, const QVariantList &values,
                 const std::function<void(QSqlQuery &)> &read = {});
    void createSchema();
    // The statement that reads a collection's records as `query` narrows and orders them, with its values.
    struct Select
    {
        QString sql;
        QVariantList values;
    };
    static Select selectSql(const QString &what, const QString &firmId, const QString &collection,
                            const RecordQuery &query);
    QSqlQuery selectRecords(const QString &what, const QString &firmId, const QString &collection,
                            const RecordQuery &query);
    // A statement prepared once straight on the database and kept, for reading rows without a value made of
    // each; the caller resets it when done.
    sqlite3_stmt *keptStatement(const QString &sql);
    void indexRecords(); // fills the indexed columns of records written before they existed
    // Which record names which (record_names), kept by triggers on every write; filled from the records when
    // made.
    void createNames(bool refill);
    QVariantList recordColumns(const QString &collection, const QJsonObject &body) const;
    void writeText(qint64 seq, const QString &collection, const QJsonObject &body); // the searched text
    void dropText(const QString &firmId, const QString &collection, const QString &id);

    // Runs the `takenBack` of what was said after the first `from` of m_besides, newest first, and forgets
    // them.
    void takeBackBesides(size_t from);

    QString m_connection;
    bool m_inTransaction = false;
    struct Beside
    {
        std::function<void()> committed;
        std::function<void()> takenBack;
    };
    std::vector<Beside> m_besides; // said in the transaction under way (whenCommitted)
    std::vector<size_t> m_partsBegun; // how many of m_besides were said as each open part began
    // The firms read in the transaction under way, by id (none: there is no such firm): what the transaction
    // reads cannot change but by its own writes, which let them go.
    QHash<QString, std::optional<QJsonObject>> m_firmsRead;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_kept; // by their SQL
    sqlite3 *m_database = nullptr; // the connection's own handle
    BusyWait m_busyWait;
    QHash<QString, sqlite3_stmt *> m_statements; // by their SQL
    bool m_holdingTexts = false;
    struct HeldText
    {
        qint64 seq;
        QString collection;
        QString text;
    };
    std::vector<HeldText> m_heldTexts; // written by writeHeldTexts()
};

// A part of the store kept to one job (the books' figures, the Tally outbox, ...): its own statements on the
// store's connection, in the store's transaction.
class StoreJob
{
public:
    explicit StoreJob(Store &store)
        : m_store(store)
    { }

protected:
    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) { return m_store.exec(sql, values); }
    void runStatement(const QString &sql, const QVariantList &values,
                      const std::function<void(sqlite3_stmt *)> &row = {})
    {
        m_store.runStatement(sql, values, row);
    }
    void runKept(const QString &sql, const QVariantList &values,
                 const std::function<void(QSqlQuery &)> &read = {})
    {
        m_store.runKept(sql, values, read);
    }

    Store &m_store;
};

} // namespace orvane::devserver
