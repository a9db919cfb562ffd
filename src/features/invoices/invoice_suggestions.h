#pragma once

#include "features/invoices/suggestion_keys.h"

#include <QList>
#include <QString>

#include <memory>

namespace orvane {

struct Item;
struct Party;

// The search keys of the held parties: each name in lower case and its phone as it is.
std::shared_ptr<const SuggestionKeys> partySuggestionKeys(const QList<Party> &parties);
// The search keys of the held items: each name and item code in lower case.
std::shared_ptr<const SuggestionKeys> itemSuggestionKeys(const QList<Item> &items);

// The rows of the parties offered for the typed text, in list order: every party for an empty text (after
// trimming), otherwise those whose name in lower case contains the trimmed, lower-cased text, or whose phone
// contains it. `keys` are the parties' keys; the second form makes them on the spot.
QList<int> partySuggestions(const SuggestionKeys &keys, const QString &typed);
QList<int> partySuggestions(const QList<Party> &parties, const QString &typed);

// The rows of the items offered for the typed text, in list order: every item for an empty text, otherwise
// those whose name or item code in lower case contains the trimmed, lower-cased text. `keys` are the items'
// keys; the second form makes them on the spot.
QList<int> itemSuggestions(const SuggestionKeys &keys, const QString &typed);
QList<int> itemSuggestions(const QList<Item> &items, const QString &typed);

} // namespace orvane
