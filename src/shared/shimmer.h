#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace orvane {

// A container whose placeholder blocks (SkeletonBox) are painted with a light band that sweeps from left to
// right every 1.4 s; still when motion is reduced.
class Shimmer : public QWidget
{
    Q_OBJECT

public:
    explicit Shimmer(QWidget *child = nullptr, QWidget *parent = nullptr);

    bool animating() const;
    // The sweep position t (0..1), or none when still.
    std::optional<double> phase() const;

    // The nearest shimmer around a widget, or none.
    static const Shimmer *of(const QWidget *widget);

private:
    QVariantAnimation *m_animation;
};

} // namespace orvane
