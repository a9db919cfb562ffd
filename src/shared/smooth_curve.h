#pragma once

#include <QList>
#include <QPointF>

namespace orvane {

// The points of a smooth line through `points` (x rising), sampled `samples` times per segment, for a
// chart series to draw as straight pieces. Each segment is a cubic curve whose control points lie
// `smoothness` of the segment's width away along monotone tangents, so the curve never rises above or dips
// below its two end points: a run of equal values stays flat. Two points or fewer come back unchanged.
QList<QPointF> smoothCurve(const QList<QPointF> &points, double smoothness = 0.35, int samples = 12);

} // namespace orvane
