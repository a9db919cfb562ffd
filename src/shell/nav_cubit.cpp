/*
 * Keeps the set of open sidebar keys: it is seeded from the starting location, and each change
 * edits a copy of the state and emits that.
 */
#include "shell/nav_cubit.h"

#include "shell/nav_for.h"

namespace orvane {

namespace {

QSet<QString> openFor(const QString &location, const QList<NavSection> &sections)
{
    QSet<QString> open;
    for (const NavSection &section : sections) {
        for (const NavLeaf &leaf : section.leaves) {
            // The break ends only this leaf loop, so several sections can start open.
            if (navActive(location, leaf.path)) {
                open.insert(section.title);
                break;
            }
        }
        for (const NavGroup &group : section.groups) {
            for (const NavLeaf &leaf : group.leaves) {
                if (navActive(location, leaf.path)) {
                    open.insert(section.title);
                    // An active leaf in group "Sales" of "Reports" opens both "Reports" and
                    // "Reports/Sales".
                    open.insert(section.title + QLatin1Char('/') + group.title);
                    break;
                }
            }
        }
    }
    return open;
}

} // namespace

NavCubit::NavCubit(const QString &location, const QList<NavSection> &sections, QObject *parent)
    : Cubit(openFor(location, sections), parent)
{ }

void NavCubit::toggle(const QString &key)
{
    QSet<QString> next = state();
    if (!next.remove(key))
        next.insert(key);
    emit(std::move(next));
}

void NavCubit::reveal(const QString &location, const QStringList &keys)
{
    // Only the latest location is remembered, so going from A to B and back to A reveals again.
    if (m_revealed == location)
        return;
    m_revealed = location;
    QSet<QString> next = state();
    for (const QString &key : keys)
        next.insert(key);
    emit(std::move(next));
}

} // namespace orvane

#include "moc_nav_cubit.cpp"
