#include "shared/reload_and_wait.h"

#include "core/state/holder_base.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

#include <QCoroTimer>

namespace orvane {

QCoro::Task<> reloadAndWait(std::shared_ptr<HolderBase> holder, std::function<void()> trigger)
{
    QElapsedTimer clock;
    clock.start();
    // One timer ends both waits. The coroutine resumes from its timeout and may end right there, so the timer
    // is deleted later, never inside its own signal. (Awaiting the timeout as a plain signal would bind its
    // private-signal tag to a null reference.)
    auto *wake = new QTimer;
    const auto release = qScopeGuard([wake] { wake->deleteLater(); });
    wake->setTimerType(Qt::PreciseTimer);
    wake->setSingleShot(true);
    wake->start(3000);
    // Listening before the trigger runs: a state published at once ends the wait too.
    QObject::connect(holder.get(), &HolderBase::changed, wake, [wake] { wake->start(0); });
    if (trigger)
        trigger();
    co_await *wake;
    QObject::disconnect(holder.get(), nullptr, wake, nullptr);
    const auto left = 500 - clock.elapsed();
    if (left > 0) {
        wake->start(static_cast<int>(left));
        co_await *wake;
    }
}

QCoro::Task<> reloadIfAlive(std::weak_ptr<HolderBase> holder, std::function<void()> trigger)
{
    std::shared_ptr<HolderBase> alive = holder.lock();
    if (!alive || !trigger)
        co_return;
    co_await reloadAndWait(std::move(alive), std::move(trigger));
}

} // namespace orvane
