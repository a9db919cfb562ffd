#pragma once

#include <QWidget>

#include <memory>

namespace orvane {

class ReportCatalogCubit;
class StateSwitcher;

// The resting page of the reports: where to find them. While the firm's report catalogue failed to load it
// shows why with Retry instead, and opening the page tries the catalogue again.
class ReportsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ReportsScreen(std::shared_ptr<ReportCatalogCubit> catalog = {}, QWidget *parent = nullptr);

private:
    void render();

    std::shared_ptr<ReportCatalogCubit> m_catalog;
    StateSwitcher *m_switcher;
};

} // namespace orvane
