/*
 * Filters and looks up the loaded parties for the parties screen. setParties stores the list
 * together with lower-cased keys made from it, visibleIndexes reads both to apply the group and
 * the search, and visible turns the indexes into copies of the parties.
 */
#include "features/parties/parties_state.h"

namespace orvane {

void PartiesState::setParties(QList<Party> list)
{
    // Built before `list` is moved away below. Copies of the state share this one list of keys,
    // which is constant once stored.
    auto keys = std::make_shared<QList<PartySearchKeys>>();
    keys->reserve(list.size());
    for (const Party &party : list)
        keys->append({party.name.toLower(), party.phone.value_or(QString()).toLower()});
    parties = std::move(list);
    m_keys = std::move(keys);
}

QList<int> PartiesState::visibleIndexes() const
{
    const QString text = search.trimmed().toLower();
    QList<int> indexes;
    indexes.reserve(parties.size());
    // `parties` can also be assigned directly. When the sizes differ the keys are not used, so
    // m_keys->at(i) stays in range.
    const bool keysFit = m_keys && m_keys->size() == parties.size();
    for (qsizetype i = 0; i < parties.size(); ++i) {
        const Party &party = parties.at(i);
        if (groupId && party.groupId != groupId)
            continue;
        // Typing " Ra " searches for "ra" and finds "Rahul"; blanks alone filter nothing.
        if (!text.isEmpty()) {
            const bool match = keysFit
                ? (m_keys->at(i).name.contains(text) || m_keys->at(i).phone.contains(text))
                : (party.name.toLower().contains(text)
                   || party.phone.value_or(QString()).toLower().contains(text));
            if (!match)
                continue;
        }
        indexes.append(static_cast<int>(i));
    }
    return indexes;
}

QList<Party> PartiesState::visible() const
{
    QList<Party> shown;
    for (int i : visibleIndexes())
        shown.append(parties.at(i));
    return shown;
}

std::optional<Party> PartiesState::selected() const
{
    if (!selectedId)
        return std::nullopt;
    for (const Party &party : parties) {
        if (party.id == *selectedId)
            return party;
    }
    return std::nullopt;
}

bool PartiesState::operator==(const PartiesState &other) const
{
    return status == other.status && parties == other.parties && search == other.search
        && groupId == other.groupId && selectedId == other.selectedId && txnStatus == other.txnStatus
        && txns == other.txns && error == other.error;
}

} // namespace orvane
