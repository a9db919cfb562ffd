/*
 * Holds the fixed table of settings groups, looks ids up in it by linear search, and decides which
 * audience a section is built for. The page registration walks the same table, so a new row also
 * becomes a sidebar entry.
 */
#include "features/settings/settings_groups.h"

#include "data/models/app_user.h"

namespace orvane {

const QList<SettingsGroupInfo> &settingsGroups()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const QList<SettingsGroupInfo> groups = {
        {QStringLiteral("general"), QStringLiteral("General")},
        {QStringLiteral("transaction"), QStringLiteral("Transaction")},
        {QStringLiteral("print"), QStringLiteral("Print")},
        {QStringLiteral("tax"), QStringLiteral("Taxes & GST")},
        {QStringLiteral("message"), QStringLiteral("Transaction message")},
        {QStringLiteral("party"), QStringLiteral("Party")},
        {QStringLiteral("item"), QStringLiteral("Item")},
        {QStringLiteral("service"), QStringLiteral("Service reminders")},
        {QStringLiteral("accounting"), QStringLiteral("Accounting")},
        {QStringLiteral("currency"), QStringLiteral("Multi currency")},
        {QStringLiteral("tally"), QStringLiteral("Tally Connector")},
        {QStringLiteral("keyboard"), QStringLiteral("Keyboard")},
        {QStringLiteral("theme"), QStringLiteral("Theme")},
    };
    return groups;
}

QString settingsGroupFor(const QString &tab)
{
    // The match is exact and case-sensitive: "print" stays "print", while "Print" and an empty tab
    // both give "general".
    for (const SettingsGroupInfo &group : settingsGroups()) {
        if (group.id == tab)
            return tab;
    }
    return QStringLiteral("general");
}

QString settingsGroupTitle(const QString &id)
{
    for (const SettingsGroupInfo &group : settingsGroups()) {
        if (group.id == id)
            return group.title;
    }
    // An id outside the table gets a null string, not the title of "general".
    return QString();
}

bool sectionShownTo(SectionAudience audience, const AppUser *user)
{
    switch (audience) {
    case SectionAudience::everyone:
        return true;
    case SectionAudience::notSalesman:
        return !user || !user->isSalesman();
    case SectionAudience::admins:
        return user && user->isAdmin();
    }
    // Reached only by a value outside the enumerators, which is then shown to nobody.
    return false;
}

} // namespace orvane
