#pragma once

// What the store's files share of its tables: the columns kept beside each record and the tables of the
// searched texts.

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
