/*
 * Shows a running sync as a bar, a percentage and a step text. The constructor lays out the three
 * and then fills them through setProgress, which later updates use as well, so both take the same
 * path.
 */
#include "features/tally/tally_progress_line.h"

#include "features/tally/tally_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <cmath>

namespace orvane {

TallyProgressLine::TallyProgressLine(const TallySyncProgress &progress, QWidget *parent)
    : QWidget(parent)
    , m_bar(new QProgressBar(this))
    , m_percent(new QLabel(this))
    , m_step(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_bar->setFixedWidth(180);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(6);
    layout->addWidget(m_bar);
    layout->addWidget(m_percent);
    layout->addWidget(m_step, 1);
    setProgress(progress);
}

void TallyProgressLine::setProgress(const TallySyncProgress &progress)
{
    if (progress.fraction) {
        m_bar->setRange(0, 1000);
        // The bar counts in thousandths, so 0.42 sets 420; the clamp keeps the value inside the
        // range, as QProgressBar ignores one outside it.
        m_bar->setValue(int(std::round(std::clamp(*progress.fraction, 0.0, 1.0) * 1000)));
        m_percent->setText(TallyTexts::percent(*progress.fraction));
        m_percent->show();
    } else {
        // Equal ends make QProgressBar show a busy bar; the other branch sets the range again when
        // a fraction arrives.
        m_bar->setRange(0, 0); // running, no fraction
        m_percent->hide();
    }
    m_step->setText(progress.step + QStringLiteral("…"));
    // Comes last because text() reads the labels set above.
    m_bar->setAccessibleName(text());
}

QString TallyProgressLine::text() const
{
    // isHidden() tells whether the label itself was hidden, so the text is right even before the
    // line is on screen.
    return m_percent->isHidden() ? m_step->text() : m_percent->text() + QLatin1Char(' ') + m_step->text();
}

} // namespace orvane

#include "moc_tally_progress_line.cpp"
