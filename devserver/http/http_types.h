#pragma once

#include "store/caller.h"
#include "store/own_text.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace orvane::devserver {

struct PasswordWork;
class SentBackup;

// Extra answer headers, e.g. {"Retry-After", "4"}.
using ReplyHeaders = QList<QPair<QByteArray, QByteArray>>;

// The content of a backup a request keeps, read before the request was handled (BackupRoutes): in memory, or
// where the service keeps backups in files, in `file`, which goes with this unless the request kept it
// under a name of its own.
struct ReadBackup
{
    ReadBackup() = default;
    ReadBackup(const ReadBackup &) = delete;
    ReadBackup &operator=(const ReadBackup &) = delete;
    ~ReadBackup();

    QByteArray content;
    QString file;
    qint64 size = 0;
};

// One request after the base path was taken off: "/api/v1/parties/7" arrives as segments {"parties", "7"}.
struct Request
{
    QString method; // "GET", "POST", "PUT", "PATCH", "DELETE"
    QStringList segments;
    QList<QPair<QString, QString>> query; // in the order sent; a bare name has an empty value
    QJsonValue body; // undefined when the request had no body
    QByteArray idempotencyKey;
    QString clientAddress; // the address the request came from
    // Password hashing this request needs, done on a worker thread before it was handled; none when the
    // request needs none or is handled directly (the routes then do the work themselves).
    std::shared_ptr<const PasswordWork> passwords;
    // What a reader read for this request before it was handled (the content of a backup it keeps, read from
    // one snapshot); none when nothing was.
    std::shared_ptr<const ReadBackup> readBefore;
    // A restore's body, read in place as it was sent rather than into `body` (which stays undefined).
    std::shared_ptr<const SentBackup> sentBackup;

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
    ReplyHeaders headers;
    QByteArray
        raw; // when set, the answer as it goes out, in place of `body` (a list spliced from stored JSON)

    // The answer as JSON, read back from `raw` when that is what goes out.
    QJsonValue json() const;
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
    const ReplyHeaders &headers() const { return m_headers; }
    void setHeader(const QByteArray &name, const QByteArray &value) { m_headers.append({name, value}); }

private:
    int m_status;
    QString m_message;
    QString m_code;
    ReplyHeaders m_headers;
};

// Common refusals.
[[noreturn]] void throwForbidden();
// 422 "invalid" with the message.
[[noreturn]] void throwInvalid(const QString &message);
// 403 unless the caller is the firm's owner or an admin.
void requireAdmin(const Caller &caller);
[[noreturn]] void throwNotFound();
[[noreturn]] void throwBadRequest(const QString &message);
// 429 with "Retry-After" of that many seconds.
[[noreturn]] void throwTooManyRequests(int retryAfterSeconds);

// Reads a required text member of a body: trimmed when `trim`, refused with 400 when missing or empty.
QString requiredText(const QJsonObject &body, const QString &key, const QString &label, bool trim = true);

} // namespace orvane::devserver
