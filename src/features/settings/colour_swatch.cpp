/*
 * Paints a round, checkable colour button by hand in place of the tool button's own look. The
 * constructor sets size, name and focus; paintEvent draws focus ring, spot and tick in that order.
 */
#include "features/settings/colour_swatch.h"

#include "shared/design/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace orvane {

ColourSwatch::ColourSwatch(const QColor &colour, const QString &name, QWidget *parent)
    : QToolButton(parent)
    , m_colour(colour)
{
    setCheckable(true);
    setFixedSize(36, 36);
    setToolTip(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) {
        // The 2 px pen runs along radius 17 and covers 16 to 18, from the spot's rim to the
        // widget's edge.
        p.setPen(QPen(AppColors::ink(), 2));
        p.drawEllipse(QRectF(1, 1, 34, 34));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(m_colour);
    p.drawEllipse(QRectF(2, 2, 32, 32));
    if (isChecked()) {
        QPen pen(Qt::white, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(11, 18);
        tick.lineTo(16, 23);
        tick.lineTo(25, 13);
        p.drawPath(tick);
    }
}

} // namespace orvane

#include "moc_colour_swatch.cpp"
