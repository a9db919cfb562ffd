#pragma once

// What the store's files share of its tables: the columns kept beside each record, the tables of the searched
// texts and the condition that keeps a login to what he sees.

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvane::devserver::storage {

// Columns kept beside each record's body so that lists and look-ups use indexes, in the order of
// kRecordColumns.
extern const QStringList kRecordColumns;

QVariant textOrNull(const QJsonValue &value);

// The searched text of a record: its searched keys' texts, case-folded, one a line.
QString searchedText(const QStringList &keys, const QJsonObject &body);

// The searched collections and the keys searched in each.
const QHash<QString, QStringList> &searchedCollections();

// The table of a searched collection's texts (rowid = the record's seq), so that a search in one collection
// never walks another's texts.
QString textTable(const QString &collection);

} // namespace orvane::devserver::storage

namespace orvane::devserver {

// The condition on a document or payment row of `records` (`row`: its name or alias in the statement) that
// keeps those a login kept to his own data sees: those he entered, and those of the parties assigned to
// him. Its values, in order: the login's id, the firm's id, the login's id.
QString seenByCondition(const QString &row);

} // namespace orvane::devserver
