#pragma once

#include <QWidget>

class QVariantAnimation;

namespace orvane {

// A thin bar for work in progress: a coloured segment sweeping across a grey track every 1.4 s, standing
// still in the middle when motion is reduced. Announced as "Loading".
class GradientProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit GradientProgressBar(int height = 3, QWidget *parent = nullptr);

    // Left edge of the segment as a fraction of the width (-0.4 .. 1).
    double segmentLeft() const;
    bool animating() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_animation;
};

} // namespace orvane
