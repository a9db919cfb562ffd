#pragma once

#include "data/models/report.h"
#include "features/reports/chart_choice.h"

#include <QFrame>
#include <QPointer>

#include <memory>

class QAbstractBarSeries;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPropertyAnimation;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class ChartChoiceCubit;
struct ChartSpec;

// The chart above a report's table: bars, a line or shares of the derived chart, a choice of value column
// and kind, and the link to the table (picking a bar, point or slice selects its label). It keeps nothing
// itself: it reads and publishes the screen's chart choice. With no chart it hides and takes no space.
class ReportChartCard : public QFrame
{
    Q_OBJECT

public:
    explicit ReportChartCard(std::shared_ptr<ChartChoiceCubit> choice, QWidget *parent = nullptr);

    void setData(const ReportData &data);

    // The card's selection toggle.
    void pick(const QString &label);

    // What is drawn now (for tests and assistive text).
    ChartKind shownKind() const { return m_kind; }
    QString titleText() const;
    QString noteText() const; // the "Showing the ..." note, empty when hidden
    QString detailText() const; // the hint or the selection line
    QComboBox *valueChoice() const { return m_value; }
    QToolButton *kindButton(ChartKind kind) const;
    QChartView *chartView() const { return m_view; }
    QWidget *legend() const { return m_legend; }
    QToolButton *clearButton() const { return m_clear; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void fitBars();
    void growUnder(int from);
    QChart *bars(const ChartSpec &spec, const std::optional<QString> &selected);
    QChart *line(const ChartSpec &spec, const std::optional<QString> &selected);
    QChart *pie(const ChartSpec &spec, const std::optional<QString> &selected);
    void fillLegend(const ChartSpec &spec, const std::optional<QString> &selected);

    std::shared_ptr<ChartChoiceCubit> m_choice;
    std::optional<ReportData> m_data;
    ChartKind m_kind = ChartKind::bar;
    QLabel *m_title;
    QComboBox *m_value;
    QToolButton *m_kinds[3];
    QLabel *m_note;
    QChartView *m_view;
    QWidget *m_legend;
    QVBoxLayout *m_legendRows;
    QFrame *m_detail;
    QLabel *m_detailText;
    QToolButton *m_clear;
    QLabel *m_hint;
    QWidget *m_under;
    QPropertyAnimation *m_grow;
    QPointer<QAbstractBarSeries> m_bars; // of the bar chart on screen, whose width follows the card's
    int m_barCount = 0;
};

} // namespace orvane
