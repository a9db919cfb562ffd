#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace orvane {

// A failed HTTP exchange as the REST client saw it: how it failed, and the answer's status and body when
// an answer arrived. `ApiException::from` turns it into a message.
class HttpFailure : public std::exception
{
public:
    enum class Kind {
        BadStatus, // an answer arrived with a status outside 200..299
        Connection, // refused, reset, host not found, dropped before any answer
        ConnectTimeout, // no connection within the connect time-out
        SendTimeout,
        ReceiveTimeout, // connected, but the answer did not come within the receive time-out
        Cancelled,
        BadCertificate,
        Unknown,
    };

    HttpFailure(Kind kind, std::optional<int> status, QByteArray body, QString detail = {});

    Kind kind() const { return m_kind; }
    const std::optional<int> &status() const { return m_status; }
    const QByteArray &body() const { return m_body; }
    const QString &detail() const { return m_detail; }
    bool hasAnswer() const { return m_status.has_value(); }

    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    std::optional<int> m_status;
    QByteArray m_body;
    QString m_detail;
    QByteArray m_what;
};

} // namespace orvane
