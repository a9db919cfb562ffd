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

// One sidebar section: either a link (`path` set, no leaves) or a group of leaves. The title is also the
// section's expansion key.
struct NavSection
{
    QString title;
    QString icon; // the name of the section's icon ("home", "people", ...)
    QString path; // only for a link section
    QList<NavLeaf> leaves;

    bool isLink() const { return leaves.isEmpty(); }
    bool operator==(const NavSection &) const = default;
};

} // namespace orvane
