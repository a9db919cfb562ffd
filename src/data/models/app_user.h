#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orvane {

// The roles a user can hold in a firm, in the order pickers list them: "owner", "admin", "accountant",
// "salesman".
const QStringList &userRoles();

// The signed-in user with the firm the current access token belongs to.
struct AppUser
{
    QString id;
    QString email; // sign-in e-mail
    QString fullName;
    QString firmId; // empty when the user object has no firm (the master administrator)
    QString firmName = QStringLiteral("Master admin");
    // The user's role in the firm. A user object without a role reads with the empty role, which grants
    // neither administration nor anything else beyond an ordinary login: rights are never assumed.
    QString role;
    bool master = false; // the service's master administrator
    bool fromTally = false; // the firm mirrors a Tally company

    static AppUser fromJson(const QJsonObject &json);

    // An owner or an admin (exact comparison: "Admin" is neither).
    bool isAdmin() const;
    bool isSalesman() const;

    // The same user with the firm renamed.
    AppUser copyWith(const QString &newFirmName) const;

    bool operator==(const AppUser &) const = default;
};

} // namespace orvane
