#include "store/sql_binding.h"

#include <QJsonDocument>
#include <QSqlError>

#include <stdexcept>

#include <sqlite3.h>

namespace orvane::devserver {

namespace storage {

QString toText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject toObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw std::runtime_error(QString(what + QStringLiteral(": ") + error.text()).toStdString());
}

// Binds positional values to a statement as the Qt driver binds them; a QByteArray is UTF-8 text.
void bindValues(sqlite3 *database, sqlite3_stmt *statement, const QVariantList &values, const QString &sql)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values[i];
        const int at = static_cast<int>(i) + 1;
        int bound = SQLITE_OK;
        // Nothing and a null text are NULL, as the Qt driver binds them.
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
            bound = sqlite3_bind_null(statement, at);
        } else if (value.typeId() == QMetaType::Double) {
            bound = sqlite3_bind_double(statement, at, value.toDouble());
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                   || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong) {
            bound = sqlite3_bind_int64(statement, at, value.toLongLong());
        } else if (value.typeId() == QMetaType::Bool) {
            bound = sqlite3_bind_int(statement, at, value.toBool() ? 1 : 0);
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray text = value.toByteArray();
            bound = sqlite3_bind_text(statement, at, text.constData(), static_cast<int>(text.size()),
                                      SQLITE_TRANSIENT);
        } else {
            const QString text = value.toString();
            bound = sqlite3_bind_text16(statement, at, text.utf16(), static_cast<int>(text.size() * 2),
                                        SQLITE_TRANSIENT);
        }
        if (bound != SQLITE_OK)
            throw std::runtime_error("Cannot bind a value of " + sql.toStdString() + ": "
                                     + sqlite3_errmsg(database));
    }
}

// A text column of the current row.
QString columnText(sqlite3_stmt *statement, int column)
{
    return QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// A column of the current row as the Qt driver reads it: NULL as a null value, numbers as qlonglong or
// double, anything else as text.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    default:
        return QVariant(storage::columnText(statement, column));
    }
}

QByteArray toJsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject objectOf(sqlite3_stmt *statement, int column)
{
    return QJsonDocument::fromJson(
               QByteArray::fromRawData(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                                       sqlite3_column_bytes(statement, column)))
        .object();
}

} // namespace storage

} // namespace orvane::devserver
