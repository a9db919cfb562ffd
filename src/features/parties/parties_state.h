#pragma once

#include "core/change_bus.h"
#include "data/models/party.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

// The lower-cased search keys of one party, made once per load.
struct PartySearchKeys
{
    QString name;
    QString phone;
};

// The parties screen: the list, its search and group filter, the selected party and its transactions.
struct PartiesState
{
    LoadStatus status = LoadStatus::initial;
    QList<Party> parties; // as the server sent them, in its order
    QString search; // as typed
    std::optional<QString> groupId; // none: all parties
    std::optional<QString> selectedId;
    LoadStatus txnStatus = LoadStatus::initial;
    QList<PartyTxn> txns;
    std::optional<QString> error;

    // Sets the parties and their search keys together.
    void setParties(QList<Party> list);

    // Indexes into `parties` of those in the group filter that match the search (trimmed, lower-cased;
    // the name or the phone contains it), in the server's order.
    QList<int> visibleIndexes() const;
    QList<Party> visible() const;
    // The selected party, when the list holds it.
    std::optional<Party> selected() const;

    // Compared over the eight fields above; the keys follow the parties.
    bool operator==(const PartiesState &other) const;

private:
    std::shared_ptr<const QList<PartySearchKeys>> m_keys;
};

} // namespace orvane
