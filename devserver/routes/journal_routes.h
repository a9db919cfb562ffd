#pragma once

#include "http/http_types.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvane::devserver {

class Collections;
class Store;

// Journal vouchers and the firm's ledger accounts on top of the generic collections: an entry is checked
// (two lines or more, one side per line, accounts that exist, debits equal to credits to the paisa) and
// stored with its amount (the sum of the debits) and its accounts' names; a ledger account is answered with
// its balance (debits less credits of its journal lines) and cannot be deleted while a line uses it. A line
// on a bank account moves that account's stored balance.
class JournalRoutes
{
public:
    JournalRoutes(Store &store, Collections &collections);

    // "POST /journals": saves a new entry.
    Reply create(const Request &request, const Caller &caller);
    // "PUT /journals/{id}": saves the entry again; none for "next-number", which is no entry's id.
    std::optional<Reply> replace(const Request &request, const Caller &caller);
    // "DELETE /ledger-accounts/{id}": refuses (409) deleting an account a journal line uses.
    Reply removeLedger(const Request &request, const Caller &caller);
    // The collection's answer of the ledger accounts, each with its balance.
    std::optional<Reply> withBalances(const Request &request, const Caller &caller);

private:
    Reply saveJournal(const Request &request, const Caller &caller, const std::optional<QString> &id);
    QJsonObject checkedEntry(const QJsonObject &body, const QString &firmId);
    Reply addBalances(const Caller &caller, Reply reply);

    Store &m_store;
    Collections &m_collections;
};

// A journal entry as it is stored once checked (see JournalRoutes), against the firm's ledger accounts and
// bank accounts, each by id with its name; refuses with 422 what a save refuses.
QJsonObject checkedJournalEntry(const QJsonObject &body, const QHash<QString, QString> &ledgers,
                                const QHash<QString, QString> &banks);

} // namespace orvane::devserver
