#pragma once

#include "http/http_types.h"

#include <optional>

namespace orvane::devserver {

class Collections;
class Store;

// What the generic collections leave to parties: a GSTIN off the pattern is refused (and a good one stored
// in capitals), a party's statement ("/parties/{id}/transactions": the opening balance, then its documents
// and payments with the running balance), and the parties of a renamed or deleted group following it.
class PartyRoutes
{
public:
    PartyRoutes(Store &store, Collections &collections);

    std::optional<Reply> route(const Request &request, const Caller &caller);

private:
    Reply transactions(const Caller &caller, const QString &partyId);
    // Brings the group name of the group's parties up to date; a deleted group leaves them without one.
    void followGroup(const QString &firmId, const QString &groupId);

    Store &m_store;
    Collections &m_collections;
};

} // namespace orvane::devserver
