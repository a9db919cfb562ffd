#include "shared/status_badge.h"

namespace orvane {

StatusBadge::StatusBadge(const QString &label, BadgeTone tone, QWidget *parent)
    : QLabel(label, parent)
    , m_tone(tone)
{
    setObjectName(QStringLiteral("statusBadge"));
    setStyleSheet(QStringLiteral("QLabel#statusBadge { color: %1; background: %2; border-radius: 10px;"
                                 " padding: 2px 8px; font-size: 11px; font-weight: 600; }")
                      .arg(badgeText(tone).name(), badgeBackground(tone).name()));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace orvane
