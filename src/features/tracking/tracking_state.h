#pragma once

#include <QDateTime>

#include <optional>

namespace orvane {

// In this order: nothing shown, the position is being recorded, tracking is on for the business but this
// device does not share its position.
enum class TrackingStatus { off, active, denied };

// What the shell's tracking indicator shows. Every accepted post is a new state (its `posts` counts them),
// while off and denied are one fixed value each.
struct TrackingState
{
    TrackingStatus status = TrackingStatus::off;
    std::optional<QDateTime> lastRecordedAt; // the local time of the last accepted post; only while active
    quint64 posts = 0;

    static TrackingState off() { return {}; }
    static TrackingState denied() { return {TrackingStatus::denied, std::nullopt, 0}; }

    bool operator==(const TrackingState &) const = default;
};

} // namespace orvane
