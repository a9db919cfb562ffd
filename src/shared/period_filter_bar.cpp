/*
 * Shows the chosen period in a drop-down and its dates on a button, and reports a wish for another
 * period through the callback given at construction. A fixed period goes straight to the callback;
 * the custom choice and a click on the dates both go through pickCustom and the picker function
 * first. setRange replaces the range held and brings both controls in line with it.
 */
#include "shared/period_filter_bar.h"

#include "shared/app_icons.h"
#include "shared/compact_range_picker.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_surface.h"
#include "shared/format.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orvane {

PeriodFilterBar::PeriodFilterBar(PeriodRange range, Changed onChanged, QWidget *parent)
    : QWidget(parent)
    , m_range(std::move(range))
    , m_onChanged(std::move(onChanged))
    , m_picker([](QWidget *context, const QString &from, const QString &to, Picked picked) {
        showCompactRangePicker(context, from, to, std::move(picked));
    })
{
    setObjectName(QStringLiteral("periodFilterBar"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    AppSurface::set(this, AppSurface::Kind::mediumCard);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    auto *label = new QLabel(QStringLiteral("Filter by:"), this);
    m_choice = new QComboBox(this);
    for (Period p : allPeriods())
        m_choice->addItem(periodLabel(p), static_cast<int>(p));
    m_choice->setAccessibleName(QStringLiteral("Filter by"));
    label->setBuddy(m_choice);
    m_chip = new QPushButton(this);
    m_chip->setIcon(AppIcons::calendar(AppColors::muted()));
    layout->addWidget(label);
    layout->addWidget(m_choice);
    layout->addWidget(m_chip);
    layout->addStretch();

    // activated fires for the user's choices and not for setCurrentIndex, so showing a range in
    // setRange or pickCustom does not come back as a change.
    connect(m_choice, &QComboBox::activated, this, [this](int index) {
        const auto period = static_cast<Period>(m_choice->itemData(index).toInt());
        if (period == Period::custom) {
            pickCustom();
            return;
        }
        if (m_onChanged)
            m_onChanged(PeriodRange::of(period));
    });
    connect(m_chip, &QPushButton::clicked, this, &PeriodFilterBar::pickCustom);
    setRange(m_range);
}

QString PeriodFilterBar::chipText(const PeriodRange &range)
{
    return displayDateOr(range.from) + QStringLiteral("  To  ") + displayDateOr(range.to);
}

void PeriodFilterBar::setRange(const PeriodRange &range)
{
    m_range = range;
    // The period's number serves as the row, which holds only while allPeriods() lists the periods
    // in the order of their values, starting at 0.
    m_choice->setCurrentIndex(static_cast<int>(range.period));
    m_chip->setText(chipText(range));
}

void PeriodFilterBar::pickCustom()
{
    // The drop-down goes on showing the range it was given until its owner hands it a new one.
    m_choice->setCurrentIndex(static_cast<int>(m_range.period));
    if (!m_picker)
        return;
    m_picker(this, m_range.from, m_range.to, [this](const std::pair<QString, QString> &picked) {
        if (m_onChanged)
            m_onChanged(PeriodRange {Period::custom, picked.first, picked.second});
    });
}

} // namespace orvane

#include "moc_period_filter_bar.cpp"
