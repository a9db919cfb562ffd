/*
 * Shows the outcome of a company's last sync as a row of labels and badges, with a line of counts
 * and a line for the error below. setInput() throws the row away and builds it again for each
 * input, while the two lines stay and are only refilled or hidden. texts() reads the words back
 * from the widgets, so it tells what the last setInput() left there.
 */
#include "features/tally/tally_status_line.h"

#include "features/tally/tally_texts.h"
#include "shared/design/app_colors.h"
#include "shared/design/app_text.h"
#include "shared/status_badge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

namespace {

QLabel *smallLabel(const QString &text, AppText::Role tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppText::setRoles(label, {tone, AppText::Role::caption});
    return label;
}

} // namespace

TallyStatusLine::TallyStatusLine(QWidget *parent)
    : QWidget(parent)
    , m_labels(new QWidget(this))
    , m_labelsLayout(new QHBoxLayout(m_labels))
    , m_counts(smallLabel(QString(), AppText::Role::muted, this))
    , m_error(smallLabel(QString(), AppText::Role::negative, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_labelsLayout->setContentsMargins(0, 0, 0, 0);
    m_labelsLayout->setSpacing(6);
    m_counts->setObjectName(QStringLiteral("counts"));
    m_error->setObjectName(QStringLiteral("lastSyncError"));
    m_error->setWordWrap(true);
    layout->addWidget(m_labels);
    layout->addWidget(m_counts);
    layout->addWidget(m_error);
}

void TallyStatusLine::setInput(const Input &in)
{
    // Deleting a layout item does not delete its widget, so both are deleted. The stretch at the
    // end has no widget, and deleting null does nothing. Pointers to earlier labels are invalid
    // after this.
    while (QLayoutItem *item = m_labelsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Points into the input, so it is good only during this call.
    const TallyCompany *linked = in.linked ? &*in.linked : nullptr;
    // A company that is not linked and one that is linked but never synced read the same.
    if (!linked || !linked->lastSyncAt) {
        m_labelsLayout->addWidget(
            smallLabel(QStringLiteral("Not synced yet"), AppText::Role::muted, m_labels));
    } else {
        m_labelsLayout->addWidget(smallLabel(
            QStringLiteral("Synced ") + TallyTexts::syncedAgo(linked->lastSyncAt->toLocalTime(), in.now)
                + QStringLiteral(" · ") + QString::number(linked->voucherCount) + QStringLiteral(" vouchers"),
            AppText::Role::positive, m_labels));
    }
    if (in.excluded)
        m_labelsLayout->addWidget(
            new StatusBadge(QStringLiteral("Sync off on this PC"), BadgeTone::warning, m_labels));
    // For a company switched off on this PC, being closed in Tally is not mentioned; the badge
    // above is enough.
    if (!in.open && !in.excluded)
        m_labelsLayout->addWidget(
            new StatusBadge(QStringLiteral("Not open in Tally"), BadgeTone::neutral, m_labels));
    // The report does not depend on lastSyncAt: if there is one, its badge and counts show even
    // beside "Not synced yet".
    const TallyMirrorReport *report = linked && linked->mirrorReport ? &*linked->mirrorReport : nullptr;
    if (report) {
        if (const std::optional<QString> differ = TallyTexts::mismatchBadge(*report)) {
            auto *badge = new StatusBadge(*differ, BadgeTone::warning, m_labels);
            badge->setObjectName(QStringLiteral("mismatches"));
            badge->setToolTip(TallyTexts::mismatchTooltip(*report));
            m_labelsLayout->addWidget(badge);
        } else {
            m_labelsLayout->addWidget(
                new StatusBadge(QStringLiteral("Balances match Tally"), BadgeTone::success, m_labels));
        }
    }
    // Takes up the spare width, so the labels keep to the left.
    m_labelsLayout->addStretch(1);
    m_counts->setText(report ? TallyTexts::mirrorCounts(*report) : QString());
    m_counts->setVisible(report != nullptr);
    m_error->setText(in.error ? QStringLiteral("Last sync failed: ") + *in.error : QString());
    m_error->setVisible(in.error.has_value());
}

QStringList TallyStatusLine::texts() const
{
    QStringList out;
    for (int i = 0; i < m_labelsLayout->count(); ++i) {
        // The stretch has no widget; the cast then gives null and the item is passed over.
        if (auto *label = qobject_cast<QLabel *>(m_labelsLayout->itemAt(i)->widget()))
            out.append(label->text());
    }
    for (QLabel *label : {m_counts, m_error}) {
        // The row is rebuilt with only what applies, but these two lines always exist, so a hidden
        // one must be left out here.
        if (!label->isHidden())
            out.append(label->text());
    }
    return out;
}

} // namespace orvane

#include "moc_tally_status_line.cpp"
