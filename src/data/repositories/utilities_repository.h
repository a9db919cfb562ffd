#pragma once

#include "data/models/company.h"
#include "data/models/utilities.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;
class ChangeBus;

// A backup kept on the server, read for saving or restoring. `fileName` is already a safe base name.
struct ServerBackupFile
{
    QString fileName;
    QJsonObject backup;

    bool operator==(const ServerBackupFile &) const = default;
};

// Housekeeping: quick search, payment and service reminders, the setup checklist, data verification and
// repair, closing the books and a new financial year, and backups (with their copy to Google Drive).
// Closing the books announces firm; a repair announces items, invoices, payments and parties.
class UtilitiesRepository
{
public:
    UtilitiesRepository(ApiClient &api, ChangeBus &bus);

    // Parties, then items, documents, payments and expenses, each in the server's order.
    QCoro::Task<QList<SearchHit>> search(QString text);
    QCoro::Task<QList<PaymentReminder>> paymentReminders();
    QCoro::Task<QList<ServiceReminder>> serviceReminders();
    QCoro::Task<> markServiceDone(QString id);
    QCoro::Task<QList<SetupStep>> setup();
    QCoro::Task<QList<VerifyCheck>> verify();
    QCoro::Task<QList<VerifyCheck>> fix();
    // Closes the books up to `date` (yyyy-MM-dd); none re-opens them.
    QCoro::Task<> closeBooks(std::optional<QString> date);
    // Makes a new company for the year that starts on `startDate`.
    QCoro::Task<Company> startNewYear(QString name, QString startDate);
    // The firm's whole backup as the server sent it.
    QCoro::Task<QJsonObject> backup();
    // Makes a new company of a backup.
    QCoro::Task<RestoredCompany> restore(QJsonObject backup);
    QCoro::Task<QList<ServerBackup>> serverBackups();
    // Answers the whole list of server backups.
    QCoro::Task<QList<ServerBackup>> createServerBackup();
    QCoro::Task<> deleteServerBackup(QString id);
    QCoro::Task<ServerBackupFile> readServerBackup(QString id);
    QCoro::Task<DriveStatus> driveStatus();
    // The Google page where the user allows the Drive copy.
    QCoro::Task<QString> driveAuthUrl();
    QCoro::Task<> driveDisconnect();

private:
    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
