#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace orvane {

// The one error of the server layer: a sentence ready to show, the server's error code when it sent one, and
// whether the server could not be reached at all. Everything a server call, a parser or a holder catches is
// turned into one with `from`.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString message, std::optional<QString> code = std::nullopt, bool offline = false);

    const QString &message() const { return m_message; }
    const std::optional<QString> &code() const { return m_code; }
    bool offline() const { return m_offline; }

    // What the failed exchange carried, for callers that must tell a refusal of the request from a failure
    // of the server or the connection. Not shown to the user.
    const std::optional<int> &status() const { return m_status; }
    bool receiveTimedOut() const { return m_receiveTimedOut; }

    // The server answered and refused this request for a reason of its own (a 4xx status other than the
    // session, permission and rate rows): sending it again unchanged will not help.
    bool refusal() const;
    // The failure says nothing about the request itself: no connection, a lapsed session or missing
    // permission, a server fault or a slow answer.
    bool transient() const;
    // The request may have been carried out though no answer said so: no answer came (the connection was
    // lost, the answer took too long) or the server failed while answering.
    bool mayHaveLanded() const;

    const char *what() const noexcept override { return m_what.constData(); }

    // Turns anything caught into an ApiException; never fails. Pass std::current_exception().
    static ApiException from(std::exception_ptr error);

    ApiException withStatus(std::optional<int> status) const;
    ApiException withReceiveTimeout() const;
    // The same error, counted as a refusal of the request whatever its status.
    ApiException asRefusal() const;

private:
    QString m_message;
    std::optional<QString> m_code;
    bool m_offline = false;
    std::optional<int> m_status;
    bool m_receiveTimedOut = false;
    bool m_refused = false;
    QByteArray m_what;
};

// A point-of-sale bill that could not be sent was kept on this device; thrown only once it is stored.
class QueuedOffline : public ApiException
{
public:
    explicit QueuedOffline(const QString &label);
};

// Malformed input of whatever origin: a number, a date, JSON, XML or an archive that cannot be read.
// `ApiException::from` shows its message.
class FormatError : public std::runtime_error
{
public:
    explicit FormatError(const QString &message);

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace orvane
