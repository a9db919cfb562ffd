#pragma once

#include "core/state/cubit.h"
#include "features/reports/chart_choice.h"

namespace orvane {

// The chart choices of one open report; the chart card and the report table publish changed copies.
class ChartChoiceCubit : public Cubit<ChartChoice>
{
    Q_OBJECT

public:
    explicit ChartChoiceCubit(QObject *parent = nullptr);

    void set(ChartChoice choice);
};

} // namespace orvane
