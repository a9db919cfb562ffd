#pragma once

#include <QString>

#include <exception>

namespace orvane {

// A failure to reach or feed a receipt printer; the message is one or more sentences ready to show.
class PrinterException : public std::exception
{
public:
    explicit PrinterException(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    { }

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace orvane
