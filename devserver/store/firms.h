#pragma once

// The firms on the service and their members. A firm read in a transaction is kept until the transaction
// ends or a firm is written, so that the requests of one transaction read each firm once.

#include "store/store.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvane::devserver {

struct MemberRow
{
    QString firmId;
    QString userId;
    QString role;
};

class Firms : public StoreJob
{
public:
    using StoreJob::StoreJob;

    std::optional<QJsonObject> firm(const QString &id);
    QList<QJsonObject> firms();
    // "<base> (<mark>)", or with ", 2", ", 3"… inside the brackets, whichever no firm on the service is named
    // yet (letter case aside), so that companies made for the user are told apart in every list.
    QString unusedFirmName(const QString &base, const QString &mark);
    // The same among the companies of `userId` alone, so that the name tells nothing of other businesses.
    QString unusedFirmName(const QString &base, const QString &mark, const QString &userId);
    void saveFirm(const QJsonObject &firm); // inserts or replaces by "id"
    void deleteFirm(const QString &id); // with its members, records and remembered answers
    // Takes the firm out of the list of firms and its members away, leaving its records to deleteFirmRecords.
    void leaveFirm(const QString &id);

    std::optional<QString> role(const QString &firmId, const QString &userId);
    void setRole(const QString &firmId, const QString &userId, const QString &role); // adds the member if new
    void removeMember(const QString &firmId, const QString &userId);
    QList<MemberRow> membersOf(const QString &firmId); // in the order they joined
    QList<MemberRow> firmsOf(const QString &userId); // in the order they joined
};

} // namespace orvane::devserver
