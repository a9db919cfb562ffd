#pragma once

#include <QString>

namespace orvane::devserver {

// Who is calling, as the access token and the database say. The books and the store read it to keep a
// caller to what his role may see; the routes get it from the request.
struct Caller
{
    QString userId;
    QString email;
    QString fullName;
    QString firmId; // empty for the master administrator
    QString role; // "owner", "admin", "accountant" or "salesman"; empty for the master administrator
    bool master = false;
    QString tokenId; // the "jti" of the access token the request came with

    bool isAdmin() const { return role == QLatin1String("owner") || role == QLatin1String("admin"); }
    bool isSalesman() const { return role == QLatin1String("salesman"); }
};

} // namespace orvane::devserver
