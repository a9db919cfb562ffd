#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// Look-ups the list holders share over entries with an `id` and text fields (accounts, loans, categories,
// documents, payments).

// The entry whose `key` is the value, or none.
template<typename A, typename K>
const A *entryWhere(const QList<A> &entries, K A::*key, const std::optional<K> &value)
{
    if (!value)
        return nullptr;
    for (const A &entry : entries) {
        if (entry.*key == *value)
            return &entry;
    }
    return nullptr;
}

// The entry with the id, or none.
template<typename A>
const A *entryWithId(const QList<A> &entries, const std::optional<QString> &id)
{
    return entryWhere(entries, &A::id, id);
}

// The entries where one of the `texts` holds the trimmed search text, ignoring case, in their order; all of
// them for a blank search.
template<typename A, typename... Texts>
QList<A> entriesMatching(const QList<A> &entries, const QString &search, Texts... texts)
{
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return entries;
    QList<A> shown;
    for (const A &entry : entries) {
        if (((entry.*texts).toLower().contains(query) || ...))
            shown << entry;
    }
    return shown;
}

} // namespace orvane
