#pragma once

#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

namespace orvane::devserver {

// Folds the write-ahead log into the database now and then on a connection of its own, so that no write
// waits for that (after a restore, the log holds the whole company), and starts the log over once it passes
// its bound.
class WalCheckpointer : public QThread
{
public:
    // Starts at once. `longReads`: how many whole backups are being read; the log is not started over
    // meanwhile.
    WalCheckpointer(QString databasePath, qint64 walBytes, std::shared_ptr<const std::atomic<int>> longReads);
    ~WalCheckpointer() override;

protected:
    void run() override;

private:
    QString m_databasePath;
    qint64 m_walBytes;
    std::shared_ptr<const std::atomic<int>> m_longReads;
    QSemaphore m_stop;
};

} // namespace orvane::devserver
