/*
 * Builds the cubit, the group holder and the view, then starts the load; a change of tab only
 * passes a group id to the holder.
 */
#include "features/settings/settings_screen.h"

#include "features/settings/settings_cubit.h"
#include "features/settings/settings_group.h"
#include "features/settings/settings_groups.h"
#include "features/settings/settings_view.h"
#include "shared/confirm_delete.h"

#include <QVBoxLayout>

namespace orvane {

SettingsScreen::SettingsScreen(const QString &tab, SettingsServices services, QWidget *parent)
    : QWidget(parent)
    , m_cubit(std::make_shared<SettingsCubit>(*services.firm))
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_group = new SettingsGroup(settingsGroupFor(tab), this);
    layout->addWidget(m_group);
    // The holder is the parent from the start because the view's constructor already climbs to
    // find it. `services` is moved only after the cubit took its repository, which must not be
    // null.
    m_view = new SettingsView(m_cubit.shared(), std::move(services), m_group);
    m_group->setChild(m_view);
    // Comes last, so the view is already connected when the answer is emitted.
    m_cubit->load();
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::setTab(const QString &tab)
{
    m_group->setGroup(settingsGroupFor(tab));
}

QString SettingsScreen::group() const
{
    return m_group->group();
}

void SettingsScreen::leave(std::function<void()> then)
{
    if (!m_cubit->dirty()) {
        then();
        return;
    }
    confirmDiscard(this, std::move(then));
}

} // namespace orvane

#include "moc_settings_screen.cpp"
