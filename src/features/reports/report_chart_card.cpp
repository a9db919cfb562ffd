/*
 * Draws a report's chart as bars, a line or a pie with a legend, and lets the user pick a point.
 * The controls publish a changed ChartChoice to the shared cubit and do not redraw by themselves.
 * The cubit's changed signal, new data and a theme change all lead to render, which derives the
 * spec again and puts a newly built chart in the view. The selection lives in the cubit, so a
 * choice published elsewhere moves the card too. Without data, or when no chart can be derived,
 * the card is hidden.
 */
#include "features/reports/report_chart_card.h"

#include "features/reports/chart_choice_cubit.h"
#include "features/reports/quiet_axis.h"
#include "features/reports/report_chart.h"
#include "shared/app_icons.h"
#include "shared/compact_number.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"
#include "shared/design/theme_follow.h"
#include "shared/reduce_motion.h"
#include "shared/report_cell.h"
#include "shared/smooth_curve.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPropertyAnimation>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

namespace {

const QColor kNegative = AppColors::error();
// As many colours as canPie allows slices, so none repeats within a pie. Slices and legend rows
// both pick theirs by point index and must keep doing so to match.
const QList<QColor> kShares {QColor(0x7C, 0x3A, 0xED), QColor(0x25, 0x63, 0xEB), QColor(0x16, 0xA3, 0x4A),
                             QColor(0xEA, 0x58, 0x0C), QColor(0xDB, 0x27, 0x77), QColor(0x0F, 0x76, 0x6E),
                             QColor(0xCA, 0x8A, 0x04), QColor(0x64, 0x74, 0x8B)};

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QChart *quietChart()
{
    auto *chart = new QChart;
    // The card has a legend of its own, filled by fillLegend, whose rows can be clicked and
    // reached with Tab.
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 8, 8, 0));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);
    return chart;
}

// A category axis keeps one category per label text and drops a repeated one, so two labels cut to the same
// text (GSTR-3B's "4(A)(5) Input tax credit: purchases" and "…: expenses") would leave a bar unlabelled. A
// repeat is told apart by trailing zero-width spaces, which draw nothing.
void appendLabel(QCategoryAxis *axis, QString label, qreal value)
{
    const QStringList taken = axis->categoriesLabels();
    // One space is added per clash, so a third equal label ends with two of them.
    while (taken.contains(label))
        label += QChar(0x200B);
    axis->append(label, value);
}

// The category axis below and the compact value axis on the left, attached to every series.
void addAxes(QChart *chart, const ChartSpec &spec, int step)
{
    auto *x = quietAxis(-1e9);
    // With 15 points and a step of 3, the positions 0, 3, 6, 9 and 12 are labelled. The others
    // keep their place on the axis without a label.
    for (int i = 0; i < spec.points.size(); i += step)
        appendLabel(x, cutChartLabel(spec.points[i].label), i);
    // Half a slot is added at both ends so that the first and last bars are drawn whole: 5 points
    // span -0.5 to 4.5.
    x->setRange(-0.5, spec.points.size() - 0.5);
    const ValueAxis bounds = valueAxisOf(spec.points);
    auto *y = quietAxis(-1e9);
    const int steps = 4;
    // Bounds of -46 and 230 give labels at -46, 23, 92 and 161. They are added in rising order, as
    // a category axis needs. Close values may shorten to the same text, hence appendLabel here
    // too.
    for (int i = 0; i < steps; ++i) {
        // The label that would fall on the top of the axis is not drawn.
        const double v = bounds.min + (bounds.max - bounds.min) * i / steps;
        appendLabel(y, compactNumber(v), v);
    }
    y->setRange(bounds.min, bounds.max);
    // The axes have to belong to the chart before a series can be attached to them. The loop below
    // sees just the series already in the chart, so callers add theirs before calling this.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

// Uses the full label, which the axis may have cut. The index must be valid; the callers check it
// first.
QString tipOf(const ChartSpec &spec, int index)
{
    const ChartPoint &p = spec.points.at(index);
    return p.label + QLatin1Char('\n') + reportCell(p.value, spec.valueColumn.type);
}

} // namespace

ReportChartCard::ReportChartCard(std::shared_ptr<ChartChoiceCubit> choice, QWidget *parent)
    : QFrame(parent)
    , m_choice(std::move(choice))
{
    setObjectName(QStringLiteral("reportChartCard"));
    AppSurface::set(this, AppSurface::Kind::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto *header = new QHBoxLayout;
    m_title = new QLabel(this);
    AppText::setRole(m_title, AppText::Role::bold);
    header->addWidget(m_title);
    m_value = new QComboBox(this);
    m_value->setFrame(false);
    m_value->setAccessibleName(QStringLiteral("Chart value"));
    header->addWidget(m_value);
    header->addStretch(1);
    // The order of both arrays must follow ChartKind, because the loop index is cast to that enum
    // and kindButton looks buttons up by it.
    const char *icons[3] = {"bar_chart", "show_chart", "pie_chart"};
    const char *tips[3] = {"Bars", "Line", "Share"};
    // Three buttons, each reached with Tab (a button group would leave only the checked one in the Tab
    // chain), marked as the current kind by their checked state.
    for (int i = 0; i < 3; ++i) {
        auto *button = new QToolButton(this);
        button->setIcon(AppIcons::named(QString::fromLatin1(icons[i])));
        button->setToolTip(QString::fromLatin1(tips[i]));
        button->setAccessibleName(QString::fromLatin1(tips[i]));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::StrongFocus);
        AppSurface::set(button, AppSurface::Kind::toggleTool);
        header->addWidget(button);
        m_kinds[i] = button;
        // A checkable button has already flipped itself when `clicked` arrives, so a click on the
        // current kind has just unmarked it. If the choice does not change, no render follows to
        // restore the mark, and it is set by hand. With the kind still automatic, a click on Bars
        // does change the choice, from none to bar, and render sets the marks.
        connect(button, &QToolButton::clicked, this, [this, i, button] {
            ChartChoice next = m_choice->state();
            next.kind = static_cast<ChartKind>(i);
            next.selected.reset();
            if (next == m_choice->state())
                button->setChecked(true); // the kind shown stays marked
            else
                m_choice->set(next);
        });
    }
    column->addLayout(header);
    m_note = new QLabel(this);
    AppText::setRoles(m_note, {AppText::Role::muted, AppText::Role::caption});
    column->addWidget(m_note);

    auto *body = new QHBoxLayout;
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFixedHeight(280);
    m_view->setBackgroundBrush(Qt::white);
    m_view->setFocusPolicy(Qt::NoFocus);
    body->addWidget(m_view, 1);
    m_legend = new QWidget(this);
    m_legend->setFixedWidth(240);
    m_legendRows = new QVBoxLayout(m_legend);
    m_legendRows->setContentsMargins(8, 0, 0, 0);
    body->addWidget(m_legend);
    column->addLayout(body);

    // Under the chart: the hint or the selection line, the change of height animated.
    m_under = new QWidget(this);
    auto *under = new QVBoxLayout(m_under);
    under->setContentsMargins(0, 0, 0, 0);
    m_hint = new QLabel(QStringLiteral("Click a bar, point or slice to see its rows in the table."), m_under);
    AppText::setRoles(m_hint, {AppText::Role::muted, AppText::Role::caption});
    under->addWidget(m_hint);
    m_detail = new QFrame(m_under);
    m_detail->setObjectName(QStringLiteral("chartDetail"));
    auto *detail = new QHBoxLayout(m_detail);
    m_detailText = new QLabel(m_detail);
    AppSurface::set(m_detail, AppSurface::Kind::accentBox);
    AppText::setRole(m_detailText, AppText::Role::accent);
    m_detailText->setWordWrap(true);
    m_clear = new QToolButton(m_detail);
    m_clear->setText(QStringLiteral("Clear"));
    m_clear->setAutoRaise(true);
    m_clear->setAccessibleName(QStringLiteral("Clear"));
    detail->addWidget(m_detailText, 1);
    detail->addWidget(m_clear);
    under->addWidget(m_detail);
    column->addWidget(m_under);
    m_grow = new QPropertyAnimation(m_under, "maximumHeight", this);
    m_grow->setDuration(150);
    m_grow->setEasingCurve(QEasingCurve::Linear);
    // The height limit serves the animation alone. It is lifted at the end so the wrapped text can
    // grow when the card gets narrower.
    connect(m_grow, &QPropertyAnimation::finished, this,
            [this] { m_under->setMaximumHeight(QWIDGETSIZE_MAX); });

    connect(m_clear, &QToolButton::clicked, this, [this] {
        ChartChoice next = m_choice->state();
        next.selected.reset();
        m_choice->set(next);
    });
    // `activated` comes from the user's choice and not from setCurrentIndex, so render can refill
    // the box without ending up here. The pick is dropped with the old column, since its label may
    // have no point under the new one.
    connect(m_value, &QComboBox::activated, this, [this](int index) {
        ChartChoice next = m_choice->state();
        next.valueKey = m_value->itemData(index).toString();
        next.selected.reset();
        m_choice->set(next);
    });
    connect(m_choice.get(), &HolderBase::changed, this, &ReportChartCard::render);
    onThemeChanged(this, [this] { render(); }); // the series are drawn in the accent
    // Hidden until render finds a chart to show, which takes a call of setData first.
    hide();
}

// The data is kept because render derives the chart from it again on each change of choice. The
// choice itself is not reset: a picked label that the new data lacks is ignored when drawing.
void ReportChartCard::setData(const ReportData &data)
{
    m_data = data;
    render();
}

// Picking the label that is already picked clears it. The redraw comes back through the cubit's
// changed signal, so this must not call render as well.
void ReportChartCard::pick(const QString &label)
{
    m_choice->set(m_choice->state().picked(label));
}

QToolButton *ReportChartCard::kindButton(ChartKind kind) const
{
    return m_kinds[static_cast<int>(kind)];
}

QString ReportChartCard::titleText() const
{
    return m_title->text();
}

QString ReportChartCard::noteText() const
{
    // isHidden looks at the label's own flag, so the answer is right even while the card or its
    // window is not on screen. isVisible would be false then.
    return m_note->isHidden() ? QString() : m_note->text();
}

QString ReportChartCard::detailText() const
{
    return m_detail->isHidden() ? m_hint->text() : m_detailText->text();
}

// Rebuilds the whole card from m_data and the current choice, so the order of earlier changes does
// not matter.
void ReportChartCard::render()
{
    const ChartChoice choice = m_choice->state();
    const std::optional<ChartSpec> derived = m_data ? deriveChart(*m_data, choice.valueKey) : std::nullopt;
    if (!derived) {
        hide();
        return;
    }
    const ChartSpec &spec = *derived;
    show();
    // Without a choice, dates get a line and other labels get bars. The fall back from pie changes
    // what is drawn but not the stored choice, so the pie returns once the values allow it.
    ChartKind kind = choice.kind.value_or(spec.dateAxis ? ChartKind::line : ChartKind::bar);
    if (kind == ChartKind::pie && !spec.canPie())
        kind = ChartKind::bar;
    m_kind = kind;
    // A picked label counts when it has a point in this chart. Passing on a stale one, or one
    // dropped by the cap, would fade the bars with none standing out.
    std::optional<QString> selected;
    std::optional<ChartPoint> selectedPoint;
    for (const ChartPoint &p : spec.points) {
        if (choice.selected && p.label == *choice.selected) {
            selected = p.label;
            selectedPoint = p;
        }
    }

    m_title->setText(spec.valueColumn.label + QStringLiteral(" by ") + spec.labelColumn.label);
    {
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // steps from being signalled. It ends with this scope.
        const QSignalBlocker block(m_value);
        m_value->clear();
        for (const ReportColumn &c : spec.numericColumns)
            m_value->addItem(c.label, c.key);
        m_value->setCurrentIndex(m_value->findData(spec.valueColumn.key));
        m_value->setVisible(spec.numericColumns.size() > 1);
    }
    // setChecked does not emit `clicked`, so marking the buttons here does not publish a new
    // choice.
    for (int i = 0; i < 3; ++i)
        m_kinds[i]->setChecked(i == static_cast<int>(kind));
    QToolButton *share = kindButton(ChartKind::pie);
    share->setEnabled(spec.canPie());
    share->setToolTip(spec.canPie() ? QStringLiteral("Share")
                                    : QStringLiteral("Share (needs 8 or fewer positive values)"));

    // Points are left out only when the cap applied, so the number shown is then exactly the cap:
    // 5 left out reads "15 of 20".
    m_note->setVisible(spec.leftOut >= 1);
    const QString shown = QString::number(kMaxChartPoints);
    const QString all = QString::number(spec.leftOut + kMaxChartPoints);
    m_note->setText(spec.dateAxis ? QStringLiteral("Showing the latest ") + shown + QStringLiteral(" of ")
                            + all + QStringLiteral(" dates.")
                                  : QStringLiteral("Showing the biggest ") + shown + QStringLiteral(" of ")
                            + all + QStringLiteral("."));

    QChart *chart = nullptr;
    // The old bar series goes away with its chart, so the pointer is dropped before anything can
    // resize it. For a line or pie it stays null and fitBars does nothing.
    m_bars = nullptr;
    m_barCount = 0;
    switch (kind) {
    case ChartKind::bar:
        chart = bars(spec, selected);
        break;
    case ChartKind::line:
        chart = line(spec, selected);
        break;
    case ChartKind::pie:
        chart = pie(spec, selected);
        break;
    }
    m_legend->setVisible(kind == ChartKind::pie);
    if (kind == ChartKind::pie)
        fillLegend(spec, selected);
    // The view takes ownership of the new chart but gives up the old one, which would leak if it
    // were not deleted here.
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    if (old)
        old->deleteLater(); // a series of it may be the one whose signal got us here

    if (selectedPoint) {
        // Counted by label through chartLabelOf, so a row whose value cell holds no number counts
        // too, although it added nothing to the sum.
        int rows = 0;
        for (const QJsonObject &row : m_data->rows) {
            if (chartLabelOf(spec, row) == selected)
                ++rows;
        }
        m_detailText->setText(*selected + QStringLiteral("  ·  ") + spec.valueColumn.label + QLatin1Char(' ')
                              + reportCell(selectedPoint->value, spec.valueColumn.type)
                              + QStringLiteral("  ·  ") + QString::number(rows) + QStringLiteral(" row")
                              + (rows == 1 ? QString() : QStringLiteral("s"))
                              + QStringLiteral(" highlighted in the table"));
    }
    // Both are read before the visibility changes below, as the animation starts from the old
    // height. Moving the pick from one point to another keeps the detail line shown and does not
    // animate.
    const bool wasDetail = !m_detail->isHidden();
    const int from = m_under->height();
    m_detail->setVisible(selectedPoint.has_value());
    m_hint->setVisible(!selectedPoint);
    if (wasDetail != selectedPoint.has_value())
        growUnder(from);
}

// Animates the area under the chart from its earlier height to the one its content now asks for.
// Call it after the labels inside have been shown or hidden.
void ReportChartCard::growUnder(int from)
{
    m_grow->stop();
    const int to = m_under->sizeHint().height();
    // Nothing to animate when the area has no height yet, the height stays the same, the card is
    // not visible or motion is reduced. The limit is still lifted, because stopping a running
    // animation does not emit `finished` and would leave its last limit in place.
    if (from <= 0 || from == to || !isVisible() || reduceMotion(this)) {
        m_under->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    m_grow->setStartValue(from);
    m_grow->setEndValue(to);
    m_grow->start();
}

QChart *ReportChartCard::bars(const ChartSpec &spec, const std::optional<QString> &selected)
{
    QChart *chart = quietChart();
    // One set per colour, stacked, each holding a bar's value only where that bar takes its colour: the
    // drawing facility colours whole sets, not single bars.
    auto *series = new QStackedBarSeries;
    auto *normal = new QBarSet(QStringLiteral("normal"));
    auto *negative = new QBarSet(QStringLiteral("negative"));
    auto *picked = new QBarSet(QStringLiteral("selected"));
    auto *others = new QBarSet(QStringLiteral("others"));
    normal->setColor(AppColors::primary());
    negative->setColor(kNegative);
    picked->setColor(AppColors::primaryDark());
    others->setColor(withAlpha(AppColors::primary(), 0.3));
    for (QBarSet *set : {normal, negative, picked, others})
        set->setBorderColor(Qt::transparent);
    // Each point adds a value to all four sets, mostly zeros, so an index in a set is also the
    // point's index. With nothing picked, 50 goes to `normal` and -20 to `negative`. Once a point
    // is picked, its value goes to `picked` and the rest go to `others`, whatever their sign.
    for (const ChartPoint &p : spec.points) {
        const bool isSelected = selected && p.label == *selected;
        normal->append(!selected && p.value >= 0 ? p.value : 0);
        negative->append(!selected && p.value < 0 ? p.value : 0);
        picked->append(isSelected ? p.value : 0);
        others->append(selected && !isSelected ? p.value : 0);
    }
    series->append({normal, negative, picked, others});
    chart->addSeries(series);
    m_bars = series;
    m_barCount = static_cast<int>(spec.points.size());
    // Needs m_bars and m_barCount, set just above.
    fitBars();
    addAxes(chart, spec, 1);
    // The handlers run long after render's spec is gone, so they capture copies.
    const QList<ChartPoint> points = spec.points;
    connect(series, &QStackedBarSeries::clicked, this, [this, points](int index, QBarSet *) {
        if (index >= 0 && index < points.size())
            pick(points[index].label);
    });
    const ChartSpec copy = spec;
    connect(series, &QStackedBarSeries::hovered, this, [this, copy](bool status, int index, QBarSet *) {
        if (status && index >= 0 && index < copy.points.size())
            QToolTip::showText(QCursor::pos(), tipOf(copy, index), m_view);
        else
            QToolTip::hideText();
    });
    return chart;
}

// Converts the wanted pixel width into the share of a category that Qt expects. A view 660 wide
// with 6 bars leaves 600 for the plot and 100 per slot, so 40 pixels become 0.4. The lower bound
// on the plot width avoids a zero or negative slot in a very narrow view.
void ReportChartCard::fitBars()
{
    if (!m_bars || m_barCount <= 0)
        return;
    // The bar width in pixels, as a share of one category's width on the plot (the value labels take the
    // left of the view).
    const double plotWidth = std::max(1.0, m_view->width() - 60.0);
    const double slot = plotWidth / m_barCount;
    m_bars->setBarWidth(std::clamp(barWidthFor(m_barCount) / slot, 0.02, 1.0));
}

void ReportChartCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The share depends on the view's width, so it is computed again to keep the bars at their
    // pixel width.
    fitBars();
}

QChart *ReportChartCard::line(const ChartSpec &spec, const std::optional<QString> &selected)
{
    QChart *chart = quietChart();
    QList<QPointF> points;
    for (int i = 0; i < spec.points.size(); ++i)
        points.append(QPointF(i, spec.points[i].value));
    auto *curve = new QLineSeries;
    // Two points are joined by a straight line; smoothing starts at three.
    curve->append(points.size() >= 3 ? smoothCurve(points, 0.35) : points);
    QPen pen(AppColors::primary());
    pen.setWidthF(2);
    curve->setPen(pen);
    auto *area = new QAreaSeries(curve);
    area->setBrush(withAlpha(AppColors::primary(), 0.12));
    area->setPen(Qt::NoPen);
    auto *dots = new QScatterSeries;
    auto *chosen = new QScatterSeries;
    dots->setMarkerSize(7);
    dots->setColor(AppColors::primary());
    chosen->setMarkerSize(12);
    chosen->setColor(AppColors::primaryDark());
    for (QScatterSeries *s : {dots, chosen}) {
        s->setBorderColor(Qt::white);
        QPen rim(Qt::white);
        rim.setWidthF(2);
        s->setPen(rim);
    }
    // A point goes into exactly one of the two series, so the picked one is not also drawn as a
    // small dot.
    for (int i = 0; i < spec.points.size(); ++i)
        (selected && spec.points[i].label == *selected ? chosen : dots)->append(points[i]);
    // Later series are drawn over earlier ones: the fill lies lowest and the picked dot on top.
    chart->addSeries(area);
    chart->addSeries(curve);
    chart->addSeries(dots);
    chart->addSeries(chosen);
    addAxes(chart, spec, lineLabelStep(static_cast<int>(spec.points.size())));
    const ChartSpec copy = spec;
    for (QScatterSeries *s : {dots, chosen}) {
        connect(s, &QScatterSeries::clicked, this, [this, copy](const QPointF &point) {
            // Qt passes the point's coordinates, not its index. x was set to the index in
            // spec.points, so rounding it gives the right point for both series, even though the
            // picked dot is the first entry of its own.
            const int i = static_cast<int>(std::lround(point.x()));
            if (i >= 0 && i < copy.points.size())
                pick(copy.points[i].label);
        });
        connect(s, &QScatterSeries::hovered, this, [this, copy](const QPointF &point, bool state) {
            const int i = static_cast<int>(std::lround(point.x()));
            if (state && i >= 0 && i < copy.points.size())
                QToolTip::showText(QCursor::pos(), tipOf(copy, i), m_view);
            else
                QToolTip::hideText();
        });
    }
    return chart;
}

QChart *ReportChartCard::pie(const ChartSpec &spec, const std::optional<QString> &selected)
{
    QChart *chart = quietChart();
    auto *series = new QPieSeries;
    series->setHoleSize(54.0 / 124.0);
    series->setPieSize(0.9);
    // render draws a pie only when canPie holds, so the values are positive and the total is above
    // 0.
    double total = 0;
    for (const ChartPoint &p : spec.points)
        total += p.value;
    for (int i = 0; i < spec.points.size(); ++i) {
        const ChartPoint &p = spec.points[i];
        // The slice shows its share; the name is found in the legend and the tooltip.
        auto *slice = series->append(sharePercent(p.value, total), p.value);
        slice->setColor(kShares[i % kShares.size()]);
        slice->setBorderColor(Qt::white);
        slice->setBorderWidth(2);
        slice->setLabelVisible(true);
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelColor(Qt::white);
        if (selected && p.label == *selected) {
            // The picked slice stands out: 62 against the others' 52.
            slice->setExploded(true);
            slice->setExplodeDistanceFactor(10.0 / 62.0);
        }
        // `p` refers to the spec, which is gone by the time of a click, so the handlers keep their
        // own texts.
        const QString label = p.label;
        connect(slice, &QPieSlice::clicked, this, [this, label] { pick(label); });
        const QString tip = p.label + QLatin1Char('\n') + reportCell(p.value, spec.valueColumn.type);
        connect(slice, &QPieSlice::hovered, this, [this, tip](bool state) {
            if (state)
                QToolTip::showText(QCursor::pos(), tip, m_view);
            else
                QToolTip::hideText();
        });
    }
    chart->addSeries(series);
    return chart;
}

void ReportChartCard::fillLegend(const ChartSpec &spec, const std::optional<QString> &selected)
{
    // A row picked from the keyboard is made again: the new row of the same point takes the focus back.
    QWidget *focused = QApplication::focusWidget();
    // Read before the old rows are hidden, since hiding the focused row takes the focus from it.
    // Empty when the focus is outside the legend.
    const QString focusedLabel =
        focused && m_legend->isAncestorOf(focused) ? focused->property("label").toString() : QString();
    // takeAt hands over the layout item, which has to be deleted separately from its widget. The
    // stretch at the end is an item without a widget. Rows are deleted later because a click on
    // one of them may have led here.
    while (QLayoutItem *item = m_legendRows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *previous = kindButton(ChartKind::pie);
    for (int i = 0; i < spec.points.size(); ++i) {
        const ChartPoint &p = spec.points[i];
        auto *row = new QToolButton(m_legend);
        row->setObjectName(QStringLiteral("legendRow"));
        row->setAutoRaise(true);
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QPixmap dot(10, 10);
        dot.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixmap is made into an icon.
            QPainter painter(&dot);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(kShares[i % kShares.size()]);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(0, 0, 10, 10);
        }
        row->setIcon(QIcon(dot));
        const QString value = reportCell(p.value, spec.valueColumn.type);
        // Shortened to 120 pixels for display; the accessible name and the click handler use the
        // full label.
        const QString label = fontMetrics().elidedText(p.label, Qt::ElideRight, 120);
        row->setText(label + QStringLiteral("  ") + value);
        row->setAccessibleName(p.label + QLatin1Char(' ') + value);
        QFont font = row->font();
        font.setBold(selected && p.label == *selected);
        row->setFont(font);
        const QString full = p.label;
        // Read back as the focused label the next time the legend is filled.
        row->setProperty("label", full);
        connect(row, &QToolButton::clicked, this, [this, full] { pick(full); });
        m_legendRows->addWidget(row);
        row->show(); // at once, not on the next turn of the event loop: the focus may move to it now
        // Made after the rest of the page: Tab reaches the rows right after the kind buttons.
        QWidget::setTabOrder(previous, row);
        previous = row;
        // Labels are unique within a spec, so at most one row matches. If the label has gone, the
        // focus is not given to another row.
        if (!focusedLabel.isEmpty() && full == focusedLabel)
            row->setFocus(Qt::OtherFocusReason);
    }
    // Keeps the rows together at the top; the next fill takes it out along with them.
    m_legendRows->addStretch(1);
}

} // namespace orvane

#include "moc_report_chart_card.cpp"
