/*
 * Finds which rows of a party or item list to offer for typed text. A caller that keeps the built
 * keys avoids lower-casing the whole list again on each search, while the list overloads build the
 * keys anew on every call.
 */
#include "features/invoices/invoice_suggestions.h"

#include "data/models/item.h"
#include "data/models/party.h"

namespace orvane {

std::shared_ptr<const SuggestionKeys> partySuggestionKeys(const QList<Party> &parties)
{
    auto keys = std::make_shared<SuggestionKeys>();
    // A party without a phone still gets a key, with an empty second text, so positions in the
    // keys stay equal to rows in the list.
    for (const Party &party : parties)
        keys->append({party.name.toLower(), party.phone ? QStringView(*party.phone) : QStringView()});
    return keys;
}

std::shared_ptr<const SuggestionKeys> itemSuggestionKeys(const QList<Item> &items)
{
    auto keys = std::make_shared<SuggestionKeys>();
    for (const Item &item : items)
        keys->append({item.name.toLower(), item.itemCode ? item.itemCode->toLower() : QString()});
    return keys;
}

QList<int> partySuggestions(const SuggestionKeys &keys, const QString &typed)
{
    return keys.matching(typed.trimmed().toLower());
}

QList<int> partySuggestions(const QList<Party> &parties, const QString &typed)
{
    return partySuggestions(*partySuggestionKeys(parties), typed);
}

QList<int> itemSuggestions(const SuggestionKeys &keys, const QString &typed)
{
    return keys.matching(typed.trimmed().toLower());
}

QList<int> itemSuggestions(const QList<Item> &items, const QString &typed)
{
    return itemSuggestions(*itemSuggestionKeys(items), typed);
}

} // namespace orvane
