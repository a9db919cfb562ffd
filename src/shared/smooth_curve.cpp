/*
 * Turns a polyline into a denser one that follows cubic Bezier curves through the given points.
 * monotoneSlopes gives a tangent for each point; smoothCurve turns the two tangents of a segment
 * into control points and samples the curve between them.
 */
#include "shared/smooth_curve.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// Tangent slopes that keep each segment monotone (Fritsch and Carlson).
QList<double> monotoneSlopes(const QList<QPointF> &p)
{
    const qsizetype n = p.size();
    QList<double> secant(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double dx = p[i + 1].x() - p[i].x();
        secant[i] = dx == 0 ? 0 : (p[i + 1].y() - p[i].y()) / dx;
    }
    QList<double> slope(n);
    slope[0] = secant[0];
    slope[n - 1] = secant[n - 2];
    // A peak, a valley or a flat neighbour gets slope 0; otherwise the mean is taken, so secants 2
    // and 4 give 3.
    for (qsizetype i = 1; i + 1 < n; ++i)
        slope[i] = secant[i - 1] * secant[i] <= 0 ? 0 : (secant[i - 1] + secant[i]) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (secant[i] == 0) {
            slope[i] = slope[i + 1] = 0;
            continue;
        }
        const double a = slope[i] / secant[i];
        const double b = slope[i + 1] / secant[i];
        const double h = a * a + b * b;
        // Too steep a pair is scaled back: with secant 1 and slopes 4 and 3, h is 25 and t is 0.6,
        // giving 2.4 and 1.8.
        if (h > 9) {
            const double t = 3 / std::sqrt(h);
            slope[i] = t * a * secant[i];
            slope[i + 1] = t * b * secant[i];
        }
    }
    return slope;
}

} // namespace

QList<QPointF> smoothCurve(const QList<QPointF> &points, double smoothness, int samples)
{
    if (points.size() <= 2 || samples < 1)
        return points;
    const QList<double> slope = monotoneSlopes(points);
    QList<QPointF> out;
    out.reserve((points.size() - 1) * samples + 1);
    out.append(points.first());
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF a = points[i];
        const QPointF d = points[i + 1];
        const double dx = d.x() - a.x();
        const double lo = std::min(a.y(), d.y());
        const double hi = std::max(a.y(), d.y());
        // Clamping both control points to the segment's y range keeps the sampled curve from
        // overshooting its end points.
        const QPointF b(a.x() + dx * smoothness, std::clamp(a.y() + slope[i] * dx * smoothness, lo, hi));
        const QPointF c(d.x() - dx * smoothness, std::clamp(d.y() - slope[i + 1] * dx * smoothness, lo, hi));
        // k starts at 1 because the segment's start is already in out; 5 points with 10 samples
        // give 41.
        for (int k = 1; k <= samples; ++k) {
            const double t = static_cast<double>(k) / samples;
            const double u = 1 - t;
            out.append(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d);
        }
    }
    return out;
}

} // namespace orvane
