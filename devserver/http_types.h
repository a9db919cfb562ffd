#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace orvane::devserver {

// One request after the base path was taken off: "/api/v1/parties/7" arrives as segments {"parties", "7"}.
struct Request
{
    QString method; // "GET", "POST", "PUT", "PATCH", "DELETE"
    QStringList segments;
    QList<QPair<QString, QString>> query; // in the order sent; a bare name has an empty value
    QJsonValue body; // undefined when the request had no body
    QByteArray idempotencyKey;

    // The value of a query parameter, or the empty text when it is absent or bare.
    QString queryValue(const QString &name) const;
    bool hasQuery(const QString &name) const;
    // The body as an object; an absent body gives an empty object, any other kind is refused with 400.
    QJsonObject bodyObject() const;
};

struct Reply
{
    int status = 200;
    QJsonValue body;
    QByteArray raw; // when set, the answer as it goes out, in place of `body` (a list spliced from stored JSON)
};

// A refusal with the status and the error body {"error": {"message", "code"}} the client reads.
class HttpError : public std::runtime_error
{
public:
    HttpError(int status, QString message, QString code = {});

    int status() const { return m_status; }
    const QString &message() const { return m_message; }
    const QString &code() const { return m_code; }
    QJsonObject toJson() const;

private:
    int m_status;
    QString m_message;
    QString m_code;
};

// Who is calling, as the access token and the database say.
struct Caller
{
    QString userId;
    QString email;
    QString fullName;
    QString firmId; // empty for the master administrator
    QString role; // "owner", "admin", "accountant" or "salesman"; empty for the master administrator
    bool master = false;

    bool isAdmin() const { return role == QLatin1String("owner") || role == QLatin1String("admin"); }
    bool isSalesman() const { return role == QLatin1String("salesman"); }
};

// Common refusals.
[[noreturn]] void throwForbidden();
[[noreturn]] void throwNotFound();
[[noreturn]] void throwBadRequest(const QString &message);

// Reads a required text member of a body: trimmed when `trim`, refused with 400 when missing or empty.
QString requiredText(const QJsonObject &body, const QString &key, const QString &label, bool trim = true);

} // namespace orvane::devserver
