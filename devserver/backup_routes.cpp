/*
 * Writes a firm's data out as one JSON object and reads such an object back as a new firm. Both
 * directions walk the same list of collection names, so what is saved is what is restored.
 * Restoring stores records while it is still checking later ones, and so relies on the transaction
 * ApiServer::handle() opens around a POST to undo everything when it throws.
 */
#include "backup_routes.h"

#include "collection_defs.h"
#include "store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>

namespace orvane::devserver {

namespace {

// Written into each backup and compared on restore: changing the format or the version makes
// earlier backups refused.
const QString kFormat = QStringLiteral("orvane-backup");
const int kVersion = 1;

// Each name must appear once: restore() checks ids per pass, so a repeated name would insert its
// records twice.
QStringList collectionNames()
{
    // Every collection of the generic mechanism, and the stock history kept beside the items.
    QStringList names {QStringLiteral("stock-movements")};
    for (const CollectionDef &def : collectionDefs()) {
        if (!names.contains(def.name))
            names.append(def.name);
    }
    return names;
}

[[noreturn]] void throwNotABackup()
{
    throw HttpError(400, QStringLiteral("That file is not a backup from this app."),
                    QStringLiteral("invalid_backup"));
}

} // namespace

BackupRoutes::BackupRoutes(Store &store)
    : m_store(store)
{ }

// Matches method and segment count exactly; for anything else the empty optional lets
// ApiServer::route() ask the next class.
std::optional<Reply> BackupRoutes::route(const Request &request, const Caller &caller)
{
    const QStringList &s = request.segments;
    if (s.size() == 1 && s[0] == QLatin1String("backup") && request.method == QLatin1String("GET"))
        return backup(caller);
    if (s.size() == 2 && s[0] == QLatin1String("firms") && s[1] == QLatin1String("restore")
        && request.method == QLatin1String("POST"))
        return restore(request, caller);
    return std::nullopt;
}

Reply BackupRoutes::backup(const Caller &caller)
{
    if (caller.master || !caller.isAdmin())
        throwForbidden();
    QJsonObject collections;
    // A collection without records is still written, as an empty array.
    for (const QString &name : collectionNames()) {
        QJsonArray records;
        for (const QJsonObject &record : m_store.records(caller.firmId, name))
            records.append(record);
        collections.insert(name, records);
    }
    return Reply {
        200,
        QJsonObject {{QStringLiteral("format"), kFormat},
                     {QStringLiteral("version"), kVersion},
                     {QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                     {QStringLiteral("firm"), *m_store.firm(caller.firmId)},
                     {QStringLiteral("collections"), collections}}};
}

// Any login but the master may restore, whatever its role in the current firm, since that firm is
// left untouched.
Reply BackupRoutes::restore(const Request &request, const Caller &caller)
{
    if (caller.master)
        throwForbidden();
    const QJsonValue value = request.bodyObject().value(QStringLiteral("backup"));
    if (!value.isObject())
        throwNotABackup();
    const QJsonObject backup = value.toObject();
    // A missing field reads as an empty text or 0, so it fails these comparisons like a wrong one.
    if (backup.value(QStringLiteral("format")).toString() != kFormat
        || backup.value(QStringLiteral("version")).toInt() != kVersion
        || !backup.value(QStringLiteral("firm")).isObject()
        || !backup.value(QStringLiteral("collections")).isObject())
        throwNotABackup();
    QJsonObject firm = backup.value(QStringLiteral("firm")).toObject();
    const QString name = firm.value(QStringLiteral("name")).toString().trimmed();
    if (name.isEmpty())
        throwNotABackup();

    // A new company: a fresh id, the restoring login as its owner, the backup's records as they were.
    const QString firmId = Store::newId();
    // Replaces the id from the backup, so the firm it was taken from is not overwritten.
    firm.insert(QStringLiteral("id"), firmId);
    firm.insert(QStringLiteral("name"), name);
    firm.remove(QStringLiteral("fromTally"));
    // Missing or malformed settings do not refuse the backup; the firm starts with an empty
    // object.
    if (!firm.value(QStringLiteral("settings")).isObject())
        firm.insert(QStringLiteral("settings"), QJsonObject());
    m_store.saveFirm(firm);
    m_store.setRole(firmId, caller.userId, QStringLiteral("owner"));

    const QJsonObject collections = backup.value(QStringLiteral("collections")).toObject();
    for (const QString &collection : collectionNames()) {
        const QJsonValue records = collections.value(collection);
        // An absent collection is skipped, but one that is present and not an array refuses the
        // whole backup.
        if (records.isUndefined() || records.isNull())
            continue;
        if (!records.isArray())
            throwNotABackup();
        // Ids must be unique within a collection; the same id may occur in two different ones.
        QSet<QString> ids;
        for (const QJsonValue &record : records.toArray()) {
            const QString id = record.toObject().value(QStringLiteral("id")).toString();
            if (!record.isObject() || id.isEmpty() || ids.contains(id))
                throwNotABackup();
            ids.insert(id);
            // Records keep their ids, so references between them still hold under the new firm.
            m_store.insertRecord(firmId, collection, record.toObject());
        }
    }
    // The new firm is not the current one: the caller's token still names the firm it was issued
    // for.
    return Reply {201,
                  QJsonObject {{QStringLiteral("id"), firmId},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("role"), QStringLiteral("owner")},
                               {QStringLiteral("current"), false}}};
}

} // namespace orvane::devserver
