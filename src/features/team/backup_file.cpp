#include "features/team/backup_file.h"

#include "shared/file_dialogs.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace orvane {

QString notBackupMessage()
{
    return u"That file is not a backup from this app."_s;
}

void pickBackupFile(FileDialogs &dialogs, QWidget *context, std::function<void(const BackupPick &)> picked)
{
    dialogs.openFile({u"json"_s}, context, [picked = std::move(picked)](const QString &path) {
        if (picked)
            picked(readBackupFile(path));
    });
}

BackupPick readBackupFile(const QString &path)
{
    const BackupPick notBackup {BackupPick::Outcome::notBackup, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return notBackup;
    // The size is checked on what is read too: a file that grows meanwhile, or a device without a size,
    // never makes us read more than the limit.
    if (file.size() > kMaxBackupFileBytes)
        return notBackup;
    const QByteArray bytes = file.read(kMaxBackupFileBytes + 1);
    if (bytes.size() > kMaxBackupFileBytes || file.error() != QFileDevice::NoError)
        return notBackup;
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return notBackup;
    return {BackupPick::Outcome::backup, doc.object()};
}

} // namespace orvane
