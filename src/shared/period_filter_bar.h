#pragma once

#include "shared/period_range.h"

#include <QWidget>

#include <functional>
#include <utility>

class QComboBox;
class QPushButton;

namespace orvane {

// "Filter by:" with the period choices and a chip showing the range's dates. It never changes the range
// itself: it calls `onChanged` with a new range and its owner rebuilds it with that range.
class PeriodFilterBar : public QWidget
{
    Q_OBJECT

public:
    using Changed = std::function<void(const PeriodRange &)>;
    // The custom pick: opens the range dialog over the bar and calls `picked` only with an applied range.
    // Tests replace the dialog.
    using Picked = std::function<void(const std::pair<QString, QString> &)>;
    using RangePicker =
        std::function<void(QWidget *context, const QString &from, const QString &to, Picked picked)>;

    PeriodFilterBar(PeriodRange range, Changed onChanged, QWidget *parent = nullptr);

    void setRange(const PeriodRange &range);
    const PeriodRange &range() const { return m_range; }
    void setRangePicker(RangePicker picker) { m_picker = std::move(picker); }

    QComboBox *choiceBox() const { return m_choice; }
    QPushButton *chip() const { return m_chip; }

    // "01/04/2025  To  30/04/2025".
    static QString chipText(const PeriodRange &range);

private:
    void pickCustom();

    PeriodRange m_range;
    Changed m_onChanged;
    RangePicker m_picker;
    QComboBox *m_choice;
    QPushButton *m_chip;
};

} // namespace orvane
