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

    // "GET /parties/{id}/transactions": the party's statement.
    Reply transactions(const Request &request, const Caller &caller);
    // "POST /parties" and "PATCH /parties/{id}": the collection's write of a body whose GSTIN is checked;
    // none for a body that is not an object, which the collection answers.
    std::optional<Reply> checkedWrite(const Request &request, const Caller &caller);
    // "PATCH" and "DELETE /party-groups/{id}": the collection's write, which the group's parties follow.
    std::optional<Reply> groupChanged(const Request &request, const Caller &caller);

private:
    // Brings the group name of the group's parties up to date; a deleted group leaves them without one.
    void followGroup(const QString &firmId, const QString &groupId);

    Store &m_store;
    Collections &m_collections;
};

} // namespace orvane::devserver
