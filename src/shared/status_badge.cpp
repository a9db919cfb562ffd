/*
 * Labels itself and takes its look from the tone through setBadgeLook().
 */
#include "shared/status_badge.h"

namespace orvane {

StatusBadge::StatusBadge(const QString &label, BadgeTone tone, QWidget *parent)
    : QLabel(label, parent)
    , m_tone(tone)
{
    setObjectName(QStringLiteral("statusBadge"));
    setBadgeLook(this, BadgeShape::status, tone);
    // Spare room in a layout does not stretch the box past its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace orvane

#include "moc_status_badge.cpp"
