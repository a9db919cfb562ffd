/*
 * The first open wins and keeps its error text; wait returns at once when already open, so a
 * signal that fired before the wait is not lost.
 */
#include "features/printing/thermal/qt_bluetooth/signal_latch.h"

#include <QCoroSignal>

namespace orvane {

void SignalLatch::open(const QString &error)
{
    if (m_open)
        return;
    m_open = true;
    m_error = error;
    Q_EMIT opened();
}

QCoro::Task<bool> SignalLatch::wait(std::chrono::milliseconds timeout)
{
    if (m_open)
        co_return true;
    const auto fired = co_await qCoro(this, &SignalLatch::opened, timeout);
    co_return static_cast<bool>(fired) || m_open;
}

} // namespace orvane

#include "moc_signal_latch.cpp"
