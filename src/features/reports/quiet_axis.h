#pragma once

#include <QtGlobal>

class QCategoryAxis;

namespace orvane {

// A chart axis that stays in the background: small muted labels on their values, hairline grid lines and
// no axis line. Its first category starts at `startValue`, below any value it is to label.
QCategoryAxis *quietAxis(qreal startValue);

} // namespace orvane
