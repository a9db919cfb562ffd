#pragma once

// Values to and from the store's SQLite statements: bound as the Qt driver binds them, read back without a
// value made of each row, and the JSON bodies written and read as compact text.

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlError;
struct sqlite3;
struct sqlite3_stmt;

namespace orvane::devserver::storage {

QString toText(const QJsonObject &object);

QJsonObject toObject(const QString &text);

[[noreturn]] void fail(const QString &what, const QSqlError &error);

// Binds positional values to a statement as the Qt driver binds them; a QByteArray is UTF-8 text.
void bindValues(sqlite3 *database, sqlite3_stmt *statement, const QVariantList &values, const QString &sql);

// A text column of the current row.
QString columnText(sqlite3_stmt *statement, int column);

// A column of the current row as the Qt driver reads it: NULL as a null value, numbers as qlonglong or
// double, anything else as text.
QVariant columnValue(sqlite3_stmt *statement, int column);

QByteArray toJsonText(const QJsonObject &object);

QJsonObject objectOf(sqlite3_stmt *statement, int column);

} // namespace orvane::devserver::storage
