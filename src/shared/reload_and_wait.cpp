#include "shared/reload_and_wait.h"

#include "core/state/holder_base.h"

#include <QElapsedTimer>
#include <QTimer>

#include <QCoroSignal>

#include <chrono>

namespace orvane {

QCoro::Task<> reloadAndWait(std::shared_ptr<HolderBase> holder, std::function<void()> trigger)
{
    using namespace std::chrono_literals;
    QElapsedTimer clock;
    clock.start();
    // Listen before triggering, so that a state published at once is caught.
    auto next = qCoro(holder.get(), &HolderBase::changed, 3000ms);
    if (trigger)
        trigger();
    co_await std::move(next);
    const auto left = 500 - clock.elapsed();
    if (left > 0) {
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        timer.start(static_cast<int>(left));
        co_await qCoro(&timer, &QTimer::timeout);
    }
}

} // namespace orvane
