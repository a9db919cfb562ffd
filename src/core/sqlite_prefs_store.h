#pragma once

#include "core/prefs_store.h"

#include <QHash>

#include <memory>

struct sqlite3;

namespace orvane {

// The device's preference store: one SQLite table of key → text in the user's app-data folder, in WAL mode,
// with an in-memory copy that answers reads at once. A write or removal finishes once its transaction is
// committed, so a value that was acknowledged survives the program being killed.
class SqlitePrefsStore : public PrefsStore
{
public:
    // Opens (creating when needed) the store at `path`. Throws std::runtime_error when it cannot.
    static QCoro::Task<std::unique_ptr<SqlitePrefsStore>> open(QString path);
    static std::unique_ptr<SqlitePrefsStore> openNow(const QString &path);
    // "prefs.sqlite" in the user's app-data folder.
    static QString defaultPath();

    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore &) = delete;
    SqlitePrefsStore &operator=(const SqlitePrefsStore &) = delete;

    std::optional<QString> read(const QString &key) const override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    QStringList keys() const override;
    QCoro::Task<> apply(Changes changes) override;

    const QString &path() const { return m_path; }

private:
    explicit SqlitePrefsStore(QString path);
    void commit(const Changes &changes);
    void exec(const char *sql);
    [[noreturn]] void fail(const char *what);

    QString m_path;
    sqlite3 *m_db = nullptr;
    struct Statements;
    std::unique_ptr<Statements> m_statements;
    QHash<QString, QString> m_mirror;
};

} // namespace orvane
