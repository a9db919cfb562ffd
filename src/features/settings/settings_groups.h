#pragma once

#include <QList>
#include <QString>

namespace orvane {

struct AppUser;

// One group of the settings screen: the id that "/settings?tab=" names, and its title.
struct SettingsGroupInfo
{
    QString id; // "general"
    QString title; // "General"
};

// The thirteen groups in the order the screen and the sidebar list them.
const QList<SettingsGroupInfo> &settingsGroups();

// `tab` when it names a group, else "general".
QString settingsGroupFor(const QString &tab);
// The title of group `id`.
QString settingsGroupTitle(const QString &id);

// Who sees a section of the settings screen.
enum class SectionAudience {
    everyone,
    notSalesman, // every role but "salesman"; a missing user counts as not a salesman
    admins, // owners and admins only; a missing user is neither
};

// Whether a section for `audience` is built for `user` (none: nobody signed in).
bool sectionShownTo(SectionAudience audience, const AppUser *user);

} // namespace orvane
