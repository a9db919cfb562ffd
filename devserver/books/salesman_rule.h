#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orvane::devserver {

class Store;
struct Caller;

// Whether the caller is a salesman of a firm that keeps each salesman to his own data (the firm setting
// "salesmanOwnDataOnly", on unless turned off): he then sees only the parties assigned to him and the
// documents he entered.
bool keepsToOwnData(Store &store, const Caller &caller);
// What a salesman sees, one rule for every list, figure and statement he is shown:
// - never the purchase side: purchases, purchase orders, debit notes and payments out (the collections'
//   restricted kinds);
// - when the firm keeps him to his own data, the parties assigned to him and, of the documents and payments,
//   those he entered and those of the parties assigned to him (the party is his "and its sales").
// A party's balance as he sees it is its opening and the entries he sees of it: all but its purchase side.
//
// Whether the caller may see `record` of the collection stored under `collection` by the second point (the
// restricted kinds are refused apart, as forbidden); what hangs on documents follows them.
bool visibleTo(Store &store, const Caller &caller, const QString &collection, const QJsonObject &record);
// Whether a salesman reads entries of this kind of the collection ("invoices" or "payments").
bool salesmanReads(const QString &collection, const QString &kind);
// The restricted kinds of documents and payments, which a salesman does not read.
QStringList salesmanUnreadKinds();
// The same as an SQL list of texts ("'purchase', ...").
QString salesmanUnreadKindsSql();
// What the entries a salesman does not read moved each party's balance by, by party id; only `partyId`'s
// when one is given.
QHash<QString, double> unreadMovesByParty(Store &store, const QString &firmId, const QString &partyId = {});
// `party` as a salesman sees it: its balance less what the entries he does not read moved it by.
QJsonObject partyAsSalesmanSees(QJsonObject party, const QHash<QString, double> &unreadMoves);

} // namespace orvane::devserver
