/*
 * Draws one titled card that shows or hides itself as the shown group changes. Controls go into an
 * inner layout below the title, and follow ties the card to the group holder above it.
 */
#include "features/settings/settings_section.h"

#include "features/settings/settings_group.h"
#include "shared/design/app_surface.h"
#include "shared/design/app_text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvane {

SettingsSection::SettingsSection(const QString &title, QString group, QWidget *parent)
    : QFrame(parent)
    , m_title(title)
    , m_group(std::move(group))
{
    setObjectName(QStringLiteral("settingsSection"));
    setAccessibleName(title);
    AppSurface::set(this, AppSurface::Kind::card);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    AppText::setRoles(heading, {AppText::Role::heading, AppText::Role::strong});
    layout->addWidget(heading);
    m_body = new QVBoxLayout;
    m_body->setSpacing(10);
    layout->addLayout(m_body);
}

void SettingsSection::add(QWidget *control)
{
    control->setParent(this);
    m_body->addWidget(control); // full width: wrapped texts take the height they need
}

bool SettingsSection::isEmpty() const
{
    // The title sits in the outer layout, so it does not count.
    return m_body->count() == 0;
}

void SettingsSection::follow()
{
    // Each call connects once more, so call it once per card. The signal tells only of later
    // changes; showFor below sets the first visibility.
    if (SettingsGroup *group = SettingsGroup::find(this))
        connect(group, &SettingsGroup::groupChanged, this, &SettingsSection::showFor);
    showFor(SettingsGroup::of(this));
}

void SettingsSection::showFor(const QString &shown)
{
    // A hidden widget gets no room in a layout, so cards of different groups can share one column.
    setVisible(shown == m_group);
}

} // namespace orvane

#include "moc_settings_section.cpp"
