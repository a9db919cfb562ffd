/*
 * Shows a company's waiting and refused entries as two badges on one flat button. The button makes
 * its own cubit, loads the entries once and redraws whenever the state changes; a click hands the
 * same cubit to the dialog.
 */
#include "features/tally/tally_waiting_badges.h"

#include "features/tally/tally_texts.h"
#include "features/tally/tally_waiting_dialog.h"
#include "shared/open_dialog.h"
#include "shared/status_badge.h"

#include <QHBoxLayout>

namespace orvane {

TallyWaitingBadges::TallyWaitingBadges(TallyRepository &repository, const QString &companyId, QWidget *parent)
    : QPushButton(parent)
    , m_cubit(std::make_shared<TallyWaitingCubit>(repository, companyId))
    , m_waiting(new StatusBadge(QString(), BadgeTone::info, this))
    , m_refused(new StatusBadge(QString(), BadgeTone::danger, this))
{
    setObjectName(QStringLiteral("tallyWaitingBadges"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_waiting);
    layout->addWidget(m_refused);
    layout->addStretch(1);
    connect(this, &QPushButton::clicked, this, &TallyWaitingBadges::openDialog);
    // Bound before load(), so that the loaded rows reach render(). Until then the button is drawn
    // from the cubit's first state.
    m_cubit.bind(this, &TallyWaitingBadges::render);
    render(m_cubit->state());
    m_cubit->load();
}

QStringList TallyWaitingBadges::texts() const
{
    QStringList out;
    for (StatusBadge *badge : {m_waiting, m_refused}) {
        if (!badge->isHidden())
            out.append(badge->text());
    }
    return out;
}

void TallyWaitingBadges::render(const TallyWaitingState &state)
{
    const TallyTexts::WaitingBadges badges = TallyTexts::waitingBadges(state.rows);
    m_waiting->setText(badges.waiting.value_or(QString()));
    m_waiting->setVisible(badges.waiting.has_value());
    m_refused->setText(badges.refused.value_or(QString()));
    m_refused->setVisible(badges.refused.has_value());
    // With no rows the whole button goes, not just its badges.
    setVisible(!state.rows.isEmpty());
    // Has to come after the badges are set, because texts() reads them.
    setAccessibleName(texts().join(QStringLiteral(", ")));
    // A push button works out its size from its own text and icon, not from a layout inside it, so
    // the height is taken from the layout.
    setMinimumHeight(layout()->sizeHint().height());
}

void TallyWaitingBadges::openDialog()
{
    // The prefix is needed: inside the class, the plain name means this method.
    orvane::openDialog(new TallyWaitingDialog(m_cubit.shared(), window()), this);
}

} // namespace orvane

#include "moc_tally_waiting_badges.cpp"
