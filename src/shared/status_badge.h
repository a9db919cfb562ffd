#pragma once

#include "shared/badge_tone.h"

#include <QLabel>

namespace orvane {

// A label on a rounded box in the colours of its tone.
class StatusBadge : public QLabel
{
    Q_OBJECT

public:
    StatusBadge(const QString &label, BadgeTone tone, QWidget *parent = nullptr);
    BadgeTone tone() const { return m_tone; }

private:
    BadgeTone m_tone;
};

} // namespace orvane
