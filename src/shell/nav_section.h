#pragma once

#include <QList>
#include <QString>

namespace orvane {

// One entry under a sidebar section: a title and the location it opens (possibly with a "tab" query).
struct NavLeaf
{
    QString title;
    QString path;

    bool operator==(const NavLeaf &) const = default;
};

// A group of leaves inside a section (the report groups of "Reports"); its expansion key is the section's
// title, "/" and the group's title.
struct NavGroup
{
    QString title;
    QList<NavLeaf> leaves;

    bool operator==(const NavGroup &) const = default;
};

// One sidebar section: either a link (`path` set, no leaves or groups) or leaves and groups. The title is
// also the section's expansion key.
struct NavSection
{
    QString title;
    QString icon; // the name of the section's icon ("home", "people", ...)
    QString path; // only for a link section
    QList<NavLeaf> leaves;
    QList<NavGroup> groups; // after the leaves

    bool isLink() const { return leaves.isEmpty() && groups.isEmpty(); }
    // Every leaf, those of the groups included, in order.
    QList<NavLeaf> allLeaves() const
    {
        QList<NavLeaf> out = leaves;
        for (const NavGroup &group : groups)
            out += group.leaves;
        return out;
    }
    bool operator==(const NavSection &) const = default;
};

} // namespace orvane
