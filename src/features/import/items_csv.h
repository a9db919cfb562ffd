#pragma once

#include "data/models/item.h"

#include <QList>
#include <QString>

namespace orvane {

// The items in the item import's columns, as CSV that the item import reads back unchanged. A product's
// "Opening Stock" holds its current stock; a service's is empty.
QString itemsCsv(const QList<Item> &items);

} // namespace orvane
