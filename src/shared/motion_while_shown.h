#pragma once

#include <QObject>

class QVariantAnimation;
class QWidget;

namespace orvane {

// Runs a widget's looping animation only while the widget is shown and motion is not reduced, repainting the
// widget on every frame. Belongs to the widget.
class MotionWhileShown : public QObject
{
public:
    MotionWhileShown(QWidget *widget, QVariantAnimation *animation);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QWidget *m_widget;
    QVariantAnimation *m_animation;
};

} // namespace orvane
