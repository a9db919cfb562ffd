#pragma once

#include <QWidget>

class QVariantAnimation;

namespace orvane {

// Brings a list entry in once: after 30 ms per position before it (at most 300 ms) it fades in over 250 ms
// while sliding up from 6% of its height below its place. Shown at once when motion is reduced.
class FadeSlideIn : public QWidget
{
    Q_OBJECT

public:
    FadeSlideIn(int index, QWidget *child, QWidget *parent = nullptr);

    static int delayFor(int index);
    QWidget *child() const { return m_child; }
    bool played() const { return m_played; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setProgress(double t);

    int m_index;
    QWidget *m_child;
    bool m_played = false;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace orvane
