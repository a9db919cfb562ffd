#pragma once

#include "data/models/integrations.h"

#include <QFrame>

namespace orvane {

class IntegrationsScreen;

// One service on the integrations screen: its status, its help and the buttons its kind offers.
class IntegrationCard : public QFrame
{
    Q_OBJECT

public:
    IntegrationCard(Integration integration, IntegrationsScreen &screen, QWidget *parent = nullptr);

    const Integration &integration() const { return m_integration; }

private:
    Integration m_integration;
};

} // namespace orvane
