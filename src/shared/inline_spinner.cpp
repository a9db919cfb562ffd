/*
 * Draws an arc whose start angle a timer advances, each tick asking for a repaint. The timer runs
 * between showEvent and hideEvent, so a hidden spinner costs no wake-ups.
 */
#include "shared/inline_spinner.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "shared/design/app_colors.h"

#include <QPainter>
#include <QTimer>

namespace orvane {

InlineSpinner::InlineSpinner(QColor color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_timer(new QTimer(this))
{
    setFixedSize(16, 16);
    setAccessibleName(QStringLiteral("Loading"));
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A step of 30 degrees every 50 ms makes a full turn in 12 ticks, or 600 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void InlineSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_color.isValid() ? m_color : AppColors::primary(), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign turns the arc
    // clockwise; 270 degrees leave a quarter open.
    p.drawArc(QRectF(2, 2, 12, 12), -m_angle * 16, 270 * 16);
}

void InlineSpinner::showEvent(QShowEvent *)
{
    m_timer->start();
}

void InlineSpinner::hideEvent(QHideEvent *)
{
    m_timer->stop();
}

InlineSpinner *spinnerInside(QPushButton *button)
{
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new InlineSpinner(Qt::white, button);
    spinner->hide();
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return spinner;
}

} // namespace orvane

#include "moc_inline_spinner.cpp"
