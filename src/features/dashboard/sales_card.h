#pragma once

#include "data/models/dashboard.h"

#include <QFrame>

class QChartView;
class QLabel;
class QLineSeries;

namespace orvane {

// The month's sales: the total and a smooth line of the daily amounts.
class SalesCard : public QFrame
{
    Q_OBJECT

public:
    explicit SalesCard(QWidget *parent = nullptr);

    void setSummary(const DashboardSummary &summary);

    QString totalText() const;
    // The daily points as handed to the chart (before smoothing) and the date labels under it.
    const QList<QPointF> &points() const { return m_points; }
    QStringList dateLabels() const;
    QChartView *chartView() const { return m_view; }

private:
    QLabel *m_total;
    QChartView *m_view;
    QList<QPointF> m_points;
    std::optional<DashboardSummary> m_shown;
};

} // namespace orvane
