#pragma once

#include "data/tally/tally_sync.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace orvane {

// A company's sync as it runs: a bar 180 wide, the percentage when known, and the step.
class TallyProgressLine : public QWidget
{
    Q_OBJECT

public:
    explicit TallyProgressLine(const TallySyncProgress &progress, QWidget *parent = nullptr);

    void setProgress(const TallySyncProgress &progress);
    QString text() const; // "42% Uploading vouchers…"

private:
    QProgressBar *m_bar;
    QLabel *m_percent;
    QLabel *m_step;
};

} // namespace orvane
