#pragma once

#include "core/state/cubit.h"
#include "features/utilities/backup_state.h"

#include <QDate>
#include <QJsonObject>

#include <QCoroTask>

namespace orvane {

struct FirmSettings;
class UtilitiesRepository;

// Prepares the firm's whole backup for saving on this PC.
class BackupCubit : public Cubit<BackupState>
{
    Q_OBJECT

public:
    explicit BackupCubit(UtilitiesRepository &repository);

    // Fetches the backup and names it after the firm and today; ignored while one is being prepared.
    QCoro::Task<> create(QString firmName);
    // The backup was written under `name`, which the user may have chosen instead of the one offered; only
    // now is it the last download.
    void savedAs(const QString &name);

    // "<firm name with every run of other than A-Z, a-z and 0-9 as one hyphen>-backup-<yyyy-MM-dd>.json";
    // "company" stands for a name with nothing left.
    static QString fileNameFor(const QString &firmName, const QDate &day);
    // "<n> parties, <n> items, <n> documents, <n> payments, <n> expenses, <n> files" from "tables".
    static QString summaryOf(const QJsonObject &backup);
    // "1.0 MB" from 1,048,576 bytes up, else whole KB rounded up ("0 KB" for nothing).
    static QString sizeText(qint64 bytes);
    // The line about automatic backups under the firm's settings.
    static QString scheduleLine(const FirmSettings &settings);

private:
    UtilitiesRepository *m_repository;
};

} // namespace orvane
