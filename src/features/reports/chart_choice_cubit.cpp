/*
 * Starts with no choices made and publishes whole replacement choices through the base cubit.
 */
#include "features/reports/chart_choice_cubit.h"

namespace orvane {

ChartChoiceCubit::ChartChoiceCubit(QObject *parent)
    : Cubit(ChartChoice {}, parent)
{ }

void ChartChoiceCubit::set(ChartChoice choice)
{
    emit(std::move(choice));
}

} // namespace orvane

#include "moc_chart_choice_cubit.cpp"
