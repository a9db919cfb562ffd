#pragma once

#include <QList>
#include <QString>

namespace orvane {

struct Item;
struct Party;

// The rows of `parties` offered for the typed text, in list order: every party for an empty text (after
// trimming), otherwise those whose name in lower case contains the trimmed, lower-cased text, or whose phone
// contains it.
QList<int> partySuggestions(const QList<Party> &parties, const QString &typed);

// The rows of `items` offered for the typed text, in list order: every item for an empty text, otherwise
// those whose name or item code in lower case contains the trimmed, lower-cased text.
QList<int> itemSuggestions(const QList<Item> &items, const QString &typed);

} // namespace orvane
