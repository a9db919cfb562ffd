#pragma once

#include <QJsonObject>
#include <QString>

namespace orvane {

// One firm the signed-in user may open.
struct Company
{
    QString id;
    QString name;
    QString role = QStringLiteral("owner"); // the user's role in that firm
    bool current = false; // the firm the current access token belongs to

    static Company fromJson(const QJsonObject &json);

    bool operator==(const Company &) const = default;
};

// One login of the current firm.
struct Member
{
    QString id; // the login's user id
    QString fullName;
    QString email;
    QString role;

    static Member fromJson(const QJsonObject &json);

    bool operator==(const Member &) const = default;
};

} // namespace orvane
