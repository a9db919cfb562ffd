#include "features/reports/reports_screen.h"

#include "shared/app_icons.h"
#include "shared/empty_state.h"

#include <QVBoxLayout>

namespace orvane {

ReportsScreen::ReportsScreen(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->addWidget(
        new EmptyState(AppIcons::named(QStringLiteral("bar_chart")), QStringLiteral("Reports"),
                       QStringLiteral("Open Reports in the menu and pick a group, then a report.")));
}

} // namespace orvane

#include "moc_reports_screen.cpp"
