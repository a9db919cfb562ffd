#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QWidget;

namespace orvane {

class FileDialogs;

// The largest backup file read for a restore. A bigger file is not a backup of this app's making.
constexpr qint64 kMaxBackupFileBytes = 64LL * 1024 * 1024;

// A backup file picked for restoring as a new company.
struct BackupPick
{
    enum class Outcome {
        cancelled, // nothing was read
        notBackup, // unreadable, too big, not JSON, or JSON that is not an object
        backup,
    };

    Outcome outcome = Outcome::cancelled;
    QJsonObject backup;
};

// The message for a file that is not a backup: "That file is not a backup from this app."
QString notBackupMessage();

// Lets the user pick a .json file over `context` and hands what reading it as a backup object made of it
// (UTF-8, malformed bytes replaced) to `picked`; nothing when the user cancels or `context` goes.
void pickBackupFile(FileDialogs &dialogs, QWidget *context, std::function<void(const BackupPick &)> picked);

// Reads the file at `path` as a backup object; `notBackup` for anything else.
BackupPick readBackupFile(const QString &path);

} // namespace orvane
