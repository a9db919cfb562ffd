/*
 * Lays out the connector's set-up guide and its company list as one scrolling page, each under a
 * title. Both parts work on the same cubit from the services passed in, and the page itself only
 * arranges them.
 */
#include "features/tally/tally_settings_page.h"

#include "features/tally/tally_companies_list.h"
#include "features/tally/tally_setup_guide.h"
#include "shared/form_keys.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {

namespace {

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    return label;
}

} // namespace

TallySettingsPage::TallySettingsPage(TallyCompanyRow::Services services, std::function<QString()> email,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tallySettingsPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // Lets the content follow the width of the view; otherwise it would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(sectionTitle(QStringLiteral("Set up the connector"), content));
    // Must come before the list is made, which moves services and the cubit in it away.
    m_guide = new TallySetupGuide(services.cubit, std::move(email), content);
    layout->addWidget(m_guide);
    layout->addWidget(sectionTitle(QStringLiteral("Tally companies"), content));
    m_list = new TallyCompaniesList(std::move(services), content);
    layout->addWidget(m_list);
    // Takes up spare height, so the sections stay at the top of a tall window.
    layout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Focus given to the page lands on the guide's check button.
    setFocusProxy(m_guide->checkButton());
}

} // namespace orvane
