#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>

namespace orvane {

// Opens once, with an error text or none; a coroutine awaits it with a time-out. Lets a send wait for
// whichever of a Bluetooth object's several signals comes first.
class SignalLatch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void open(const QString &error = QString());
    bool isOpen() const { return m_open; }
    const QString &error() const { return m_error; }

    // True when opened within `timeout`.
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout);

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
    QString m_error;
};

} // namespace orvane
