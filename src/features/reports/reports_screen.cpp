/*
 * Shows the reports' landing page according to the state of the catalogue. The constructor
 * connects to the catalogue's changes, retries one that had failed and draws once; each later
 * change runs render() again, which picks failure, loading or the resting text.
 */
#include "features/reports/reports_screen.h"

#include "session/report_catalog_cubit.h"
#include "shared/app_icons.h"
#include "shared/empty_state.h"
#include "shared/error_retry.h"
#include "shared/loading_view.h"
#include "shared/state_switcher.h"

#include <QVBoxLayout>

namespace orvane {

ReportsScreen::ReportsScreen(std::shared_ptr<ReportCatalogCubit> catalog, QWidget *parent)
    : QWidget(parent)
    , m_catalog(std::move(catalog))
    , m_switcher(new StateSwitcher)
{
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_switcher);
    if (m_catalog) {
        // Connected before the retry below, so that its changes reach render(). The explicit
        // render() at the end covers a null catalogue and one that has already loaded.
        connect(m_catalog.get(), &HolderBase::changed, this, &ReportsScreen::render);
        // A catalogue that failed before is asked again on every visit.
        if (m_catalog->state().status == LoadStatus::failure)
            m_catalog->load();
    }
    render();
}

void ReportsScreen::render()
{
    if (m_catalog && m_catalog->state().status == LoadStatus::failure) {
        // Retry shares ownership of the catalogue, so its callback does not depend on this screen.
        std::shared_ptr<ReportCatalogCubit> catalog = m_catalog;
        m_switcher->show(QStringLiteral("failure"),
                         new ErrorRetry(m_catalog->state().error.value_or(QStringLiteral("Could not load")),
                                        [catalog] { catalog->load(); }));
        return;
    }
    // Only a first load shows the loading view; a reload with reports already listed goes on to
    // the resting page.
    if (m_catalog && m_catalog->state().status == LoadStatus::loading
        && m_catalog->state().reports.isEmpty()) {
        if (m_switcher->key() != QLatin1String("loading"))
            m_switcher->show(QStringLiteral("loading"), new LoadingView);
        return;
    }
    // Left as it is once shown, so that a change of the catalogue does not replace the widget
    // holding the keyboard focus.
    if (m_switcher->key() != QLatin1String("rest")) {
        // The page's only content: the keyboard stops on it.
        auto *empty =
            new EmptyState(AppIcons::named(QStringLiteral("bar_chart")), QStringLiteral("Reports"),
                           QStringLiteral("Open Reports in the menu and pick a group, then a report."));
        empty->makeTabStop();
        m_switcher->show(QStringLiteral("rest"), empty);
    }
}

} // namespace orvane

#include "moc_reports_screen.cpp"
