#pragma once

#include "core/prefs_store.h"

#include <QHash>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

class QObject;
struct sqlite3;
struct sqlite3_stmt;

namespace orvane {

// The device's preference store: one SQLite table of key → text in the user's app-data folder, in WAL mode,
// with an in-memory copy that answers reads at once. Commits run one after another on a writer thread of
// the store, each synced to the disk (synchronous=FULL) before the write finishes, so a value that was
// acknowledged survives the program being killed and the power going off; the UI loop never waits for the
// disk. A value is seen by readers from the moment it is written; a write that fails is taken back.
// The folder is created for the owner only (0700), the database and its log files 0600; opening puts
// looser modes right.
class SqlitePrefsStore : public PrefsStore
{
public:
    // Opens (creating when needed) the store at `path`. Throws std::runtime_error when it cannot.
    static QCoro::Task<std::unique_ptr<SqlitePrefsStore>> open(QString path);
    static std::unique_ptr<SqlitePrefsStore> openNow(const QString &path);
    // "prefs.sqlite" in the user's app-data folder.
    static QString defaultPath();

    // Waits for every write handed to the writer to be committed.
    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore &) = delete;
    SqlitePrefsStore &operator=(const SqlitePrefsStore &) = delete;

    std::optional<QString> read(const QString &key) const override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QStringList keys() const override;
    QCoro::Task<> apply(Changes changes) override;
    std::optional<QByteArray> readUtf8(const QString &key) const override;
    QCoro::Task<> applyUtf8(Utf8Changes changes) override;

    const QString &path() const { return m_path; }

private:
    // How one commit ended, as the owner's thread learns it; the write waiting for it resumes from there.
    struct Outcome
    {
        std::coroutine_handle<> waiting;
        std::exception_ptr failure;
        bool known = false;
    };
    class Committed; // awaits an Outcome
    class Answer; // the writer's answer on its way to the owner's thread
    struct Job
    {
        Utf8Changes changes;
        std::shared_ptr<Outcome> outcome;
    };
    // Keys with writes not yet settled: how many, and the value last committed.
    struct Unsettled
    {
        int writes = 0;
        std::optional<QByteArray> committed;
    };

    explicit SqlitePrefsStore(QString path);
    static void secureModes(const QString &path);
    std::shared_ptr<Outcome> submit(Utf8Changes changes);
    void settle(const Utf8Changes &changes, bool committed);
    void runWriter();
    void commit(const Utf8Changes &changes);
    void step(sqlite3_stmt *statement, const char *what);
    void exec(const char *sql);
    [[noreturn]] void fail(const char *what);

    QString m_path;
    sqlite3 *m_db = nullptr;
    struct Statements;
    std::unique_ptr<Statements> m_statements;
    QHash<QString, QByteArray> m_mirror; // UTF-8, as in the file
    QHash<QString, Unsettled> m_unsettled;
    std::unique_ptr<QObject> m_context; // receives the writer's answers on the owner's thread

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_writer;
};

} // namespace orvane
