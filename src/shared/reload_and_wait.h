#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

namespace orvane {

class HolderBase;

// Runs `trigger` and completes once the holder has published its next state (or after 3 s at the most) and
// at least 500 ms have passed, so a refresh spinner neither flickers nor hangs.
QCoro::Task<> reloadAndWait(std::shared_ptr<HolderBase> holder, std::function<void()> trigger);
// The same for a holder the caller does not keep alive: nothing happens once it is gone or without a trigger.
QCoro::Task<> reloadIfAlive(std::weak_ptr<HolderBase> holder, std::function<void()> trigger);

} // namespace orvane
