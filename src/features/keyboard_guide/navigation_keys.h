#pragma once

#include <QList>
#include <QString>

namespace orvane {

// One fixed key that no preference changes: the keys as labels carry them ("Shift + Tab") and what they do.
struct NavigationKey
{
    QString keys;
    QString description;
};

// The seven fixed navigation keys, in the order they are taught and listed.
const QList<NavigationKey> &navigationKeys();

} // namespace orvane
