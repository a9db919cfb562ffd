#pragma once

#include "data/models/tally_records.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace orvane {

// How a company's last sync went: when, how many vouchers, whether this PC syncs it, whether it is open in
// Tally, whether the balances match, the counts of the mirror and the last failure.
class TallyStatusLine : public QWidget
{
    Q_OBJECT

public:
    struct Input
    {
        std::optional<TallyCompany> linked;
        bool open = false;
        bool excluded = false;
        std::optional<QString> error;
        QDateTime now;
    };

    explicit TallyStatusLine(QWidget *parent = nullptr);

    void setInput(const Input &input);
    // Every text shown, top to bottom, badges included (tests and assistive technology).
    QStringList texts() const;

private:
    QWidget *m_labels;
    QHBoxLayout *m_labelsLayout;
    QLabel *m_counts;
    QLabel *m_error;
};

} // namespace orvane
