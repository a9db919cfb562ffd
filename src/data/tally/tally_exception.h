#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace orvane {

// The one error of the Tally side: a message ready to show as it stands.
class TallyException : public std::exception
{
public:
    explicit TallyException(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace orvane
