/*
 * Shows the month's total above a smoothed line chart of the daily sales. Each new summary is
 * turned into a series by salesSeriesOf() and drawn as a whole new chart, which replaces the old
 * one in the view. The summary on show is remembered, both to skip equal ones and to draw again
 * when the theme changes.
 */
#include "features/dashboard/sales_card.h"

#include "features/dashboard/dashboard_layout.h"
#include "features/reports/quiet_axis.h"
#include "shared/compact_number.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_follow.h"
#include "shared/format.h"
#include "shared/smooth_curve.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QToolTip>
#include <QVBoxLayout>

#include <utility>

namespace orvane {

SalesCard::SalesCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("salesCard"));
    AppSurface::set(this, AppSurface::Kind::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Total Sale"), this);
    AppText::setRole(title, AppText::Role::bold);
    auto *chip = new QLabel(QStringLiteral("This Month"), this);
    AppSurface::set(chip, AppSurface::Kind::accentChip);
    header->addWidget(title);
    header->addWidget(chip);
    header->addStretch(1);
    column->addLayout(header);
    m_total = new QLabel(this);
    AppText::setRole(m_total, AppText::Role::headline);
    column->addWidget(m_total);
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFixedHeight(260);
    m_view->setBackgroundBrush(Qt::white);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setAccessibleName(QStringLiteral("Daily sales"));
    // The curve is drawn in the accent: a new accent draws it again.
    onThemeChanged(this, [this] {
        // Emptying m_shown first is what makes the redraw happen, as setSummary() returns early
        // for a summary equal to it. The local copy also keeps the argument valid while m_shown is
        // assigned.
        if (const std::optional<DashboardSummary> shown = std::exchange(m_shown, std::nullopt))
            setSummary(*shown);
    });
    column->addWidget(m_view);
}

QString SalesCard::totalText() const
{
    return m_total->text();
}

QStringList SalesCard::dateLabels() const
{
    QStringList out;
    // Before the first summary the chart has no axes, and the result is an empty list.
    const QList<QAbstractAxis *> axes = m_view->chart()->axes(Qt::Horizontal);
    if (auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis *>(axes.first()))
        out = axis->categoriesLabels();
    return out;
}

void SalesCard::setSummary(const DashboardSummary &summary)
{
    m_total->setText(money(summary.total));
    // An equal summary keeps the present chart, so a reload without news does not rebuild it.
    if (m_shown == summary)
        return;
    m_shown = summary;
    const SalesSeries sales = salesSeriesOf(summary);
    m_points.clear();
    // The x value is the day's position in the series, with 0 for the first day, and not a date.
    // Labels and tooltips rely on the same numbering.
    for (int i = 0; i < sales.amounts.size(); ++i)
        m_points.append(QPointF(i, sales.amounts[i]));

    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 8, 8, 0));
    chart->setAnimationOptions(QChart::NoAnimation);

    auto *line = new QLineSeries;
    line->append(smoothCurve(m_points));
    QPen pen(AppColors::primary());
    pen.setWidthF(2);
    line->setPen(pen);
    auto *area = new QAreaSeries(line);
    QColor fill = AppColors::primary();
    fill.setAlphaF(0.12);
    area->setBrush(fill);
    area->setPen(Qt::NoPen);
    chart->addSeries(area);
    chart->addSeries(line);

    auto *x = quietAxis(-1);
    // Every third day gets a label so that they fit: 31 days give eleven, at positions 0, 3 and so
    // on up to 30.
    for (int i = 0; i < sales.days.size(); i += 3)
        x->append(sales.days[i].toString(QStringLiteral("d MMM")), i);
    // A series of one day or none would give a range of zero width, so the end is at least 1.
    x->setRange(0, std::max<qsizetype>(1, sales.days.size() - 1));
    auto *y = quietAxis(-1);
    const int steps = 4;
    // With an axis top of 600 the labels stand at 0, 150, 300 and 450.
    for (int i = 0; i < steps; ++i) {
        // The label at the top of the axis is left out.
        const double v = sales.axisTop * i / steps;
        y->append(compactNumber(v), v);
    }
    y->setRange(0, sales.axisTop);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Series and axes must already belong to the chart before they can be attached to each other.
    for (QAbstractSeries *s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }

    // Copied into the handler, which runs long after the local series is gone.
    const QList<QDate> days = sales.days;
    const QList<double> amounts = sales.amounts;
    connect(line, &QLineSeries::hovered, this, [this, days, amounts](const QPointF &point, bool state) {
        if (!state || days.isEmpty()) {
            QToolTip::hideText();
            return;
        }
        // Between two points the nearest day counts, so x = 4.6 shows the day at position 5. The
        // clamp keeps the index valid at both ends of the curve.
        const int i =
            std::clamp(static_cast<int>(std::lround(point.x())), 0, static_cast<int>(days.size()) - 1);
        QToolTip::showText(QCursor::pos(),
                           days[i].toString(QStringLiteral("d MMM")) + QLatin1Char('\n') + money(amounts[i]),
                           m_view);
    });

    QChart *old = m_view->chart();
    // The view gives up the previous chart here, so it has to be deleted by hand.
    m_view->setChart(chart);
    if (old)
        old->deleteLater(); // a series of it may be the one whose signal got us here
}

} // namespace orvane

#include "moc_sales_card.cpp"
