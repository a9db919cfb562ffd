#pragma once

#include "data/models/company.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// A file attached to a document, payment or expense.
struct Attachment
{
    QString id; // of the attachment link
    QString fileId; // of the stored file
    QString name;
    QString mimeType;
    qint64 size = 0; // bytes

    static Attachment fromJson(const QJsonObject &json);

    bool operator==(const Attachment &) const = default;
};

// A file kept by the server, with its bytes when the answer carries them.
struct StoredFile
{
    QString id;
    QString name;
    QString mimeType;
    qint64 size = 0;
    std::optional<QByteArray> content; // from "dataBase64"; not part of equality

    static StoredFile fromJson(const QJsonObject &json);

    bool operator==(const StoredFile &other) const;
};

// A customer with sale invoices past their due date.
struct PaymentReminder
{
    QString partyId;
    QString name;
    std::optional<QString> phone;
    double balance = 0; // the whole open balance
    double overdueAmount = 0; // the part past due
    qint64 invoices = 0; // sale invoices past due
    QString oldestDue; // yyyy-MM-dd
    qint64 daysOverdue = 0;

    static PaymentReminder fromJson(const QJsonObject &json);

    bool operator==(const PaymentReminder &) const = default;
};

// A service follow-up due on an item sold.
struct ServiceReminder
{
    QString id;
    QString itemName;
    QString invoiceId;
    QString invoiceNumber;
    QString soldOn; // yyyy-MM-dd
    QString partyName;
    std::optional<QString> phone;
    QString dueDate; // yyyy-MM-dd
    qint64 daysLeft = 0; // 0 on the day, negative once overdue

    static ServiceReminder fromJson(const QJsonObject &json);

    bool operator==(const ServiceReminder &) const = default;
};

// One quick-search result as the server sent it; the search screen words it. Which fields a kind fills:
// party: name, phone; item: name, amount (sale price), stock; invoice: number, partyName, date, amount
// (total); payment: number, partyName, date, amount; expense: number, category, date, amount (total),
// description.
struct SearchHit
{
    QString kind; // "party", "item", "invoice", "payment" or "expense"
    QString id;
    std::optional<QString> type; // item: "product"/"service"; document: its type; payment: "in"/"out"
    QString name;
    QString number; // as sent, spaces kept; empty when none
    std::optional<QString> phone;
    QString partyName;
    QDate date;
    std::optional<double> amount;
    std::optional<double> stock;
    QString category;
    QString description;

    bool operator==(const SearchHit &) const = default;
};

// One step of the setup checklist.
struct SetupStep
{
    QString id;
    QString title;
    QString hint;
    QString route; // the page where the step is done
    bool done = false;

    static SetupStep fromJson(const QJsonObject &json);

    bool operator==(const SetupStep &) const = default;
};

// One problem a verification check found.
struct VerifyIssue
{
    QString label; // the record concerned
    QString detail; // what is wrong

    static VerifyIssue fromJson(const QJsonObject &json);

    bool operator==(const VerifyIssue &) const = default;
};

// One data verification check and what it found.
struct VerifyCheck
{
    QString id;
    QString title;
    bool fixable = false; // the server can repair what it finds
    QList<VerifyIssue> issues;

    static VerifyCheck fromJson(const QJsonObject &json);

    bool ok() const { return issues.isEmpty(); }

    bool operator==(const VerifyCheck &) const = default;
};

// The link between the firm's server backups and a Google Drive account.
struct DriveStatus
{
    bool configured = false; // the server can copy backups to Google Drive at all
    bool connected = false; // the firm has linked an account
    std::optional<QString> email;

    static DriveStatus fromJson(const QJsonObject &json);

    bool operator==(const DriveStatus &) const = default;
};

// One backup file kept on the server.
struct ServerBackup
{
    QString id;
    QString fileName;
    qint64 size = 0;
    QString kind; // "auto" for a scheduled backup, anything else one made by hand
    QDateTime createdAt;
    bool onDrive = false;
    std::optional<QString> driveError;

    static ServerBackup fromJson(const QJsonObject &json);

    bool operator==(const ServerBackup &) const = default;
};

// A link of a restored record that named a record the backup did not hold, which the restore left out.
struct DroppedLink
{
    QString table; // the kind of record that held it: "invoices", "firm", …
    QString id; // that record's id
    QString field; // the link's key, within its list when it stood in one ("lines.itemId")
    QString named; // the id it named

    bool operator==(const DroppedLink &) const = default;
};

// The company a backup became, and the links of its records that named records the backup did not hold.
struct RestoredCompany
{
    Company company;
    QList<DroppedLink> dropped;

    bool operator==(const RestoredCompany &) const = default;
};

// The links of a restore's answer that were left out; an answer without a list of them, or with entries
// that are not links, gives none of those (the restore itself went through).
QList<DroppedLink> droppedLinksOf(const QJsonObject &answer);

// What a restore tells of the links it left out: how many went, the first three named, or the empty text
// when none did.
QString droppedLinksNote(const QList<DroppedLink> &dropped);

} // namespace orvane
