/*
 * Builds a styled category axis that has no parent yet; the caller adds its categories and range,
 * then adds it to a chart, which takes ownership.
 */
#include "features/reports/quiet_axis.h"

#include "shared/design/app_colors.h"

#include <QCategoryAxis>

namespace orvane {

QCategoryAxis *quietAxis(qreal startValue)
{
    auto *axis = new QCategoryAxis;
    axis->setStartValue(startValue);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setLabelsColor(AppColors::muted());
    QFont font = axis->labelsFont();
    font.setPointSizeF(8);
    axis->setLabelsFont(font);
    axis->setGridLineColor(AppColors::hairline());
    axis->setLineVisible(false);
    return axis;
}

} // namespace orvane
