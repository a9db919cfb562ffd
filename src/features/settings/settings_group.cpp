/*
 * Stores the shown group's id in a widget; those below it look it up by climbing their parents and
 * follow later changes through a signal.
 */
#include "features/settings/settings_group.h"

#include <QVBoxLayout>

namespace orvane {

SettingsGroup::SettingsGroup(QString group, QWidget *parent)
    : QWidget(parent)
    , m_group(std::move(group))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void SettingsGroup::setGroup(const QString &group)
{
    if (group == m_group)
        return;
    // Stored before the signal goes out, so a slot that asks `of` already gets the new group.
    m_group = group;
    Q_EMIT groupChanged(m_group);
}

void SettingsGroup::setChild(QWidget *child)
{
    layout()->addWidget(child);
}

SettingsGroup *SettingsGroup::find(const QWidget *widget)
{
    // Starts at the parent, so a holder never finds itself.
    for (QWidget *at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget()) {
        if (auto *group = qobject_cast<SettingsGroup *>(at))
            return group;
    }
    return nullptr;
}

QString SettingsGroup::of(const QWidget *widget)
{
    const SettingsGroup *group = find(widget);
    return group ? group->group() : QStringLiteral("general");
}

} // namespace orvane

#include "moc_settings_group.cpp"
