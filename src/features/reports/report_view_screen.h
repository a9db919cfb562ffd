#pragma once

#include "shared/pdf/rendered_pdf.h"

#include <QCoroTask>

#include "features/reports/report_cubit.h"
#include "shared/bound_holder.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QComboBox;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace orvane {

class ChartChoiceCubit;
class ElidedLabel;
class FileDialogs;
class FlowLayout;
class PeriodFilterBar;
class ReportChartCard;
class ReportTable;
class StateSwitcher;

// One server-defined report: its selector and period, the summary figures, the chart and the table, with
// export to a workbook and printing.
class ReportViewScreen : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        FileDialogs &dialogs;
        std::function<void(const QString &)> go;
        std::function<QString()> firmName; // printed at the head of every page
        // Opens the print preview over the window with a title, a close path and the printout's maker;
        // none: Print is hidden.
        std::function<void(QString title, QString backPath, std::function<QCoro::Task<RenderedPdf>()> render)>
            preview = {};
    };

    ReportViewScreen(std::shared_ptr<ReportCubit> cubit, Services services, QWidget *parent = nullptr);
    ~ReportViewScreen() override;

    ReportCubit &cubit() const { return *m_cubit; }
    ChartChoiceCubit &choice() const { return *m_choice; }
    StateSwitcher *switcher() const { return m_switcher; }
    StateSwitcher *body() const { return m_body; }
    ElidedLabel *titleLabel() const { return m_title; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *printButton() const { return m_print; }
    QComboBox *selector() const { return m_selector; }
    PeriodFilterBar *periodBar() const { return m_period; }
    ReportChartCard *chartCard() const { return m_chart; }
    ReportTable *table() const { return m_table; }
    QStringList summaryTexts() const; // "label: value" of each figure card
    double resultOpacity() const;
    bool headerWrapped() const; // the buttons stand on a line of their own under the title

    void exportToExcel();
    void print();

private:
    void build();
    void render();
    void renderSelector(const ReportState &s);
    void renderResult(const ReportData &data);

    BoundHolder<ReportCubit> m_cubit;
    BoundHolder<ChartChoiceCubit> m_choice;
    Services m_services;
    StateSwitcher *m_switcher;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_header;
    ElidedLabel *m_title = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_print = nullptr;
    QWidget *m_selectorCard = nullptr;
    QLabel *m_selectorLabel = nullptr;
    QComboBox *m_selector = nullptr;
    QString m_selectorKey;
    PeriodFilterBar *m_period = nullptr;
    StateSwitcher *m_body = nullptr;
    QPointer<QWidget> m_result;
    QWidget *m_summary = nullptr;
    FlowLayout *m_summaryRow = nullptr;
    ReportChartCard *m_chart = nullptr;
    ReportTable *m_table = nullptr;
    QGraphicsOpacityEffect *m_dim = nullptr;
    std::optional<ReportData> m_shown;
};

} // namespace orvane
