#include "features/invoices/invoice_suggestions.h"

#include "data/models/item.h"
#include "data/models/party.h"

namespace orvane {

QList<int> partySuggestions(const QList<Party> &parties, const QString &typed)
{
    const QString needle = typed.trimmed().toLower();
    QList<int> out;
    out.reserve(parties.size());
    for (int i = 0; i < parties.size(); ++i) {
        const Party &party = parties.at(i);
        if (needle.isEmpty() || party.name.toLower().contains(needle)
            || (party.phone && party.phone->contains(needle)))
            out.append(i);
    }
    return out;
}

QList<int> itemSuggestions(const QList<Item> &items, const QString &typed)
{
    const QString needle = typed.trimmed().toLower();
    QList<int> out;
    out.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        if (needle.isEmpty() || item.name.contains(needle, Qt::CaseInsensitive)
            || (item.itemCode && item.itemCode->contains(needle, Qt::CaseInsensitive)))
            out.append(i);
    }
    return out;
}

} // namespace orvane
