#include "shared/status_badge.h"

#include "shared/design/theme_follow.h"

namespace orvane {

StatusBadge::StatusBadge(const QString &label, BadgeTone tone, QWidget *parent)
    : QLabel(label, parent)
    , m_tone(tone)
{
    setObjectName(QStringLiteral("statusBadge"));
    // The brand tone is the accent's: it follows a new accent.
    followTheme(this, [this] {
        setStyleSheet(QStringLiteral("QLabel#statusBadge { color: %1; background: %2; border-radius: 10px;"
                                     " padding: 2px 8px; font-size: 11px; font-weight: 600; }")
                          .arg(badgeText(m_tone).name(), badgeBackground(m_tone).name()));
    });
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace orvane

#include "moc_status_badge.cpp"
