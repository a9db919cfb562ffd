/*
 * Prepares a whole-company backup as bytes ready to be saved, and makes the texts shown around it.
 * create() moves the state from submitting to failure, or to success with the JSON, a proposed
 * file name and a summary. Nothing is written to disk here: whoever listens to the state saves the
 * bytes and then calls savedAs(), which marks the same state as written. The static helpers use
 * only their arguments, so they also serve backups that did not come from create().
 */
#include "features/utilities/backup_cubit.h"

#include "core/api_result.h"
#include "data/models/firm_settings.h"
#include "data/repositories/utilities_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvane {

BackupCubit::BackupCubit(UtilitiesRepository &repository)
    : Cubit(BackupState {})
    , m_repository(&repository)
{ }

QCoro::Task<> BackupCubit::create(QString firmName)
{
    auto self = selfAs<BackupCubit>();
    if (state().status == SubmitStatus::submitting)
        co_return;
    // Starts from an empty state, so the bytes, name and summary of the backup before are gone
    // while a new one is prepared, and stay gone if it fails.
    BackupState busy;
    busy.status = SubmitStatus::submitting;
    emit(std::move(busy));
    auto pending = request(&UtilitiesRepository::backup, m_repository);
    ApiResult<QJsonObject> backup = co_await attempt(std::move(pending));
    BackupState next;
    if (!backup) {
        next.status = SubmitStatus::failure;
        next.error = backup.message();
        emit(std::move(next));
        co_return;
    }
    next.status = SubmitStatus::success;
    next.fileName = fileNameFor(firmName, QDate::currentDate());
    next.bytes = QJsonDocument(backup.value()).toJson(QJsonDocument::Compact);
    next.summary = summaryOf(backup.value());
    emit(std::move(next));
}

void BackupCubit::savedAs(const QString &name)
{
    // The save can end late: the cubit may be closed by then, or a new backup started, whose state
    // must not be marked as written.
    if (isClosed() || state().status != SubmitStatus::success)
        return;
    // A copy keeps the status at success, so listeners that act on a change of status do not offer
    // the file again.
    BackupState next = state();
    next.fileName = name;
    next.written = true;
    emit(std::move(next));
}

QString BackupCubit::fileNameFor(const QString &firmName, const QDate &day)
{
    static const QRegularExpression others(u"[^A-Za-z0-9]+"_s);
    QString base = firmName.trimmed();
    base.replace(others, u"-"_s);
    // A run at either end has become a hyphen too: "(Blue) Shop!" is "-Blue-Shop-" here and
    // "Blue-Shop" after both loops.
    while (base.startsWith(u'-'))
        base.remove(0, 1);
    while (base.endsWith(u'-'))
        base.chop(1);
    if (base.isEmpty())
        base = u"company"_s;
    return base + u"-backup-"_s + day.toString(u"yyyy-MM-dd"_s) + u".json"_s;
}

QString BackupCubit::summaryOf(const QJsonObject &backup)
{
    static const std::pair<const char16_t *, const char16_t *> kinds[] = {
        {u"parties", u" parties"},   {u"items", u" items"},       {u"invoices", u" documents"},
        {u"payments", u" payments"}, {u"expenses", u" expenses"}, {u"files", u" files"}};
    // A table that is absent or not an array counts as 0, so the text has the same six parts for
    // whatever backup comes in.
    const QJsonObject tables = backup.value(u"tables"_s).toObject();
    QStringList parts;
    for (const auto &[key, word] : kinds)
        parts << QString::number(tables.value(QString::fromUtf16(key)).toArray().size())
                + QString::fromUtf16(word);
    return parts.join(u", "_s);
}

QString BackupCubit::sizeText(qint64 bytes)
{
    constexpr qint64 mb = 1024 * 1024;
    if (bytes >= mb)
        return QString::number(double(bytes) / double(mb), 'f', 1) + u" MB"_s;
    // Adding 1023 before the whole division rounds up: 1 byte gives 1 KB, 1025 bytes give 2 KB,
    // and 1,048,575 bytes still read "1024 KB". A negative size counts as 0.
    return QString::number((std::max<qint64>(bytes, 0) + 1023) / 1024) + u" KB"_s;
}

QString BackupCubit::scheduleLine(const FirmSettings &settings)
{
    if (settings.autoBackup == u"off"_s)
        return u"Automatic backup is off. Turn it on under Settings → Backup, or back up now."_s;
    // A value other than "off" and "daily" reads as weekly.
    return u"A backup is made "_s + (settings.autoBackup == u"daily"_s ? u"every day"_s : u"every week"_s)
        + u" and the latest "_s + QString::number(settings.autoBackupKeep)
        + u" are kept. Backups made by hand are kept until you delete them."_s;
}

} // namespace orvane

#include "moc_backup_cubit.cpp"
