#include "routes/backup_routes.h"

#include "books/document_rules.h"
#include "books/record_links.h"
#include "books/stock_figures.h"
#include "routes/body_checks.h"
#include "routes/collections.h"
#include "routes/expense_routes.h"
#include "routes/journal_routes.h"
#include "routes/payment_routes.h"
#include "http/sent_backup.h"
#include "store/collection_defs.h"
#include "store/firms.h"
#include "store/own_files.h"
#include "store/store.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace orvane::devserver {

namespace {

// The backups kept on the server, beside the firm's records but never part of a backup themselves.
const QString kKept = QStringLiteral("server-backups");
// The content of each kept backup, apart from the list of them so that listing them reads none: a record
// under the kept backup's id whose stored JSON is the backup as it goes out. Backups kept before were stored
// with their content inside, under "backup".
const QString kKeptContent = QStringLiteral("server-backup-contents");
// When the schedule last made an automatic backup, kept apart from the backups themselves: deleting an
// automatic backup does not make the next one due at once.
const QString kRuns = QStringLiteral("server-backup-runs");
const QString kAutoRun = QStringLiteral("auto");
// The backups made by hand kept per company: each holds the whole company, so they are not kept without end.
constexpr qsizetype kManualKept = 10;

} // namespace

void BackupRoutes::dropKept(const QString &firmId, const QString &id)
{
    m_store.deleteRecord(firmId, kKept, id);
    m_store.deleteRecord(firmId, kKeptContent, id);
    // The file goes once the listing is gone for good: a delete taken back keeps a backup whole, and a read
    // that found the listing before the delete finds the backup it lists (or learns that it went).
    if (!m_keptFolder.isEmpty())
        m_store.whenCommitted([file = keptFile(id)] { QFile::remove(file); });
}

void BackupRoutes::dropKeptOf(const QString &firmId)
{
    if (m_keptFolder.isEmpty())
        return;
    QStringList files;
    for (const QJsonObject &kept : m_store.records(firmId, kKept))
        files.append(keptFile(kept.value(QStringLiteral("id")).toString()));
    if (!files.isEmpty())
        m_store.whenCommitted([files] {
            for (const QString &file : files)
                QFile::remove(file);
        });
}

QString BackupRoutes::keptFile(const QString &id) const
{
    return m_keptFolder + QLatin1Char('/') + id + QStringLiteral(".json");
}

std::pair<QStringList, QString> BackupRoutes::dropOldestManual(const QString &firmId)
{
    QList<QJsonObject> manual;
    for (const QJsonObject &backup : m_store.records(firmId, kKept)) {
        if (backup.value(QStringLiteral("kind")).toString() != QLatin1String("auto"))
            manual.append(backup);
    }
    std::stable_sort(manual.begin(), manual.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("createdAt")).toString()
            < b.value(QStringLiteral("createdAt")).toString();
    });
    QStringList dropped;
    for (qsizetype i = 0; i + kManualKept < manual.size(); ++i) {
        dropKept(firmId, manual[i].value(QStringLiteral("id")).toString());
        dropped.append(manual[i].value(QStringLiteral("fileName")).toString());
    }
    return {dropped, manual.isEmpty() ? QString() : manual.last().value(QStringLiteral("id")).toString()};
}

BackupRoutes::BackupRoutes(Store &store, QString driveClientId, std::function<void()> partRead,
                           QString keptFolder)
    : m_store(store)
    , m_driveClientId(std::move(driveClientId))
    , m_partRead(std::move(partRead))
    , m_keptFolder(std::move(keptFolder))
    , m_restore(store)
{ }

void BackupRoutes::requireKeeper(const Caller &caller)
{
    if (caller.master || !caller.isAdmin())
        throwForbidden();
}

Reply BackupRoutes::listKept(const Request &request, const Caller &caller)
{
    requireKeeper(caller);
    runSchedule(caller.firmId, request.readBefore);
    return Reply {200, keptBackups(caller.firmId)};
}

Reply BackupRoutes::keepByHand(const Request &request, const Caller &caller)
{
    requireKeeper(caller);
    keepBackup(caller.firmId, QStringLiteral("manual"), request.readBefore);
    // The answer says which old backups made room: the new one names them.
    const auto [dropped, madeId] = dropOldestManual(caller.firmId);
    QJsonArray kept = keptBackups(caller.firmId);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        QJsonObject made = kept[i].toObject();
        if (made.value(QStringLiteral("id")).toString() != madeId)
            continue;
        made.insert(QStringLiteral("droppedOldest"), QJsonArray::fromStringList(dropped));
        kept.replace(i, made);
    }
    return Reply {201, kept};
}

QJsonObject BackupRoutes::keptRecord(const Request &request, const Caller &caller)
{
    requireKeeper(caller);
    const auto kept = m_store.record(caller.firmId, kKept, request.segments[1]);
    if (!kept)
        throwNotFound();
    return *kept;
}

Reply BackupRoutes::downloadKept(const Request &request, const Caller &caller)
{
    return keptBackup(caller.firmId, keptRecord(request, caller));
}

Reply BackupRoutes::deleteKept(const Request &request, const Caller &caller)
{
    keptRecord(request, caller);
    dropKept(caller.firmId, request.segments[1]);
    return Reply {204, QJsonValue()};
}

Reply BackupRoutes::driveStatus(const Request &, const Caller &caller)
{
    requireKeeper(caller);
    return Reply {200,
                  QJsonObject {{QStringLiteral("configured"), !m_driveClientId.isEmpty()},
                               {QStringLiteral("connected"), false},
                               {QStringLiteral("email"), QJsonValue()}}};
}

Reply BackupRoutes::driveAuthUrl(const Request &, const Caller &caller)
{
    requireKeeper(caller);
    if (m_driveClientId.isEmpty())
        throwBadRequest(QStringLiteral("Google Drive is not set up on this server."));
    QUrl url(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), m_driveClientId);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("https://www.googleapis.com/auth/drive.file"));
    query.addQueryItem(QStringLiteral("state"), caller.firmId);
    url.setQuery(query);
    return Reply {200, QJsonObject {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}}};
}

Reply BackupRoutes::disconnectDrive(const Request &, const Caller &caller)
{
    requireKeeper(caller);
    return Reply {204, QJsonValue()};
}

QJsonArray BackupRoutes::keptBackups(const QString &firmId)
{
    QList<QJsonObject> kept = m_store.records(firmId, kKept);
    std::stable_sort(kept.begin(), kept.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("createdAt")).toString()
            > b.value(QStringLiteral("createdAt")).toString();
    });
    QJsonArray list;
    for (QJsonObject backup : kept) {
        backup.remove(QStringLiteral("backup"));
        list.append(backup);
    }
    return list;
}

Reply BackupRoutes::keptBackup(const QString &firmId, const QJsonObject &kept)
{
    const QJsonValue fileName = kept.value(QStringLiteral("fileName"));
    const QString id = kept.value(QStringLiteral("id")).toString();
    std::optional<QByteArray> content = m_store.recordJson(firmId, kKeptContent, id);
    if (!content && !m_keptFolder.isEmpty()) {
        // Read whole, as large as it was listed: a file cut short is no backup.
        QFile file(keptFile(id));
        const QJsonValue size = kept.value(QStringLiteral("size"));
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray read = file.readAll();
            if (file.error() == QFileDevice::NoError && (!size.isDouble() || read.size() == size.toInteger()))
                content = std::move(read);
        }
    }
    if (!content) {
        // Backups kept by the first versions carry their content in the listing.
        const QJsonValue inListing = kept.value(QStringLiteral("backup"));
        if (inListing.isObject())
            return Reply {
                200,
                QJsonObject {{QStringLiteral("fileName"), fileName}, {QStringLiteral("backup"), inListing}}};
        // Deleted meanwhile (its file goes once the delete is committed), or lost.
        if (!m_store.record(firmId, kKept, id))
            throwNotFound();
        throw HttpError(
            410,
            QStringLiteral("This backup's file is missing or damaged on the server, so it cannot be "
                           "downloaded or restored. Delete it and back up again."),
            QStringLiteral("backup_missing"));
    }
    Reply reply {200, QJsonValue()};
    reply.raw =
        QJsonDocument(QJsonObject {{QStringLiteral("fileName"), fileName}}).toJson(QJsonDocument::Compact);
    reply.raw.chop(1);
    reply.raw += ",\"backup\":" + *content + '}';
    return reply;
}

void BackupRoutes::keepBackup(const QString &firmId, const QString &kind,
                              const std::shared_ptr<const ReadBackup> &read)
{
    const QString id = Store::newId();
    // In its own file when the service keeps them so: only the listing waits for the turn to write, however
    // large the company. Read before, the content is in a file already and only takes its name.
    // The file is whole on the disk under its own name before the listing that names it is stored, and
    // goes again when that is taken back: a stop at any moment leaves no listing without its file (a file
    // without a listing goes on the next start, tidyKeptFiles).
    QByteArray bytes;
    qint64 size = 0;
    if (!m_keptFolder.isEmpty() && read && !read->file.isEmpty()) {
        size = read->size;
    } else {
        bytes = read ? read->content : contentOf(firmId);
        size = bytes.size();
    }
    if (!m_keptFolder.isEmpty()) {
        const QString part = read && !read->file.isEmpty() ? read->file : writtenPart(bytes);
        if (part.isEmpty() || !QFile::rename(part, keptFile(id)) || !syncFolder(m_keptFolder)) {
            QFile::remove(part);
            QFile::remove(keptFile(id));
            throw std::runtime_error("The backup cannot be kept in " + keptFile(id).toStdString());
        }
        m_store.whenCommitted({}, [file = keptFile(id)] { QFile::remove(file); });
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QString base = Firms(m_store).firm(firmId)->value(QStringLiteral("name")).toString();
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    base.remove(QRegularExpression(QStringLiteral("^-+|-+$")));
    if (base.isEmpty())
        base = QStringLiteral("company");
    m_store.insertRecord(
        firmId, kKept,
        QJsonObject {{QStringLiteral("id"), id},
                     {QStringLiteral("fileName"),
                      QString(base + QStringLiteral("-backup-")
                              + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral(".json"))},
                     {QStringLiteral("size"), size},
                     {QStringLiteral("kind"), kind},
                     {QStringLiteral("createdAt"), now.toString(Qt::ISODateWithMs)},
                     {QStringLiteral("onDrive"), false},
                     {QStringLiteral("driveError"), QJsonValue()}});
    if (m_keptFolder.isEmpty())
        m_store.insertRecord(firmId, kKeptContent, QJsonObject {{QStringLiteral("id"), id}}, bytes);
}

QList<QJsonObject> BackupRoutes::automaticBackups(const QString &firmId)
{
    QList<QJsonObject> automatic;
    for (const QJsonObject &backup : m_store.records(firmId, kKept)) {
        if (backup.value(QStringLiteral("kind")).toString() == QLatin1String("auto"))
            automatic.append(backup);
    }
    std::sort(automatic.begin(), automatic.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("createdAt")).toString()
            > b.value(QStringLiteral("createdAt")).toString();
    });
    return automatic;
}

std::optional<BackupRoutes::Schedule> BackupRoutes::scheduleOf(const QString &firmId)
{
    const std::optional<QJsonObject> firm = Firms(m_store).firm(firmId);
    if (!firm)
        return std::nullopt;
    const QJsonObject settings = firm->value(QStringLiteral("settings")).toObject();
    const QString every = settings.value(QStringLiteral("autoBackup")).toString(QStringLiteral("off"));
    if (every == QLatin1String("off"))
        return std::nullopt;
    Schedule schedule;
    schedule.keep = std::max<qint64>(1, settings.value(QStringLiteral("autoBackupKeep")).toInteger(7));
    schedule.automatic = automaticBackups(firmId);
    schedule.run = m_store.record(firmId, kRuns, kAutoRun);
    schedule.lastRun = schedule.run ? schedule.run->value(QStringLiteral("at")).toString()
        : schedule.automatic.isEmpty()
        ? QString()
        : schedule.automatic.first().value(QStringLiteral("createdAt")).toString();
    schedule.due = schedule.lastRun.isEmpty()
        || QDateTime::fromString(schedule.lastRun, Qt::ISODateWithMs)
                .addDays(every == QLatin1String("daily") ? 1 : 7)
            <= QDateTime::currentDateTimeUtc();
    return schedule;
}

void BackupRoutes::runSchedule(const QString &firmId, const std::shared_ptr<const ReadBackup> &read)
{
    std::optional<Schedule> schedule = scheduleOf(firmId);
    if (!schedule)
        return;
    if (!schedule->run && !schedule->due) // automatic backups made before the runs were noted: the newest one
                                          // is the last run
        m_store.insertRecord(
            firmId, kRuns,
            QJsonObject {{QStringLiteral("id"), kAutoRun}, {QStringLiteral("at"), schedule->lastRun}});
    if (schedule->due) {
        keepBackup(firmId, QStringLiteral("auto"), read);
        const QJsonObject ran {
            {QStringLiteral("id"), kAutoRun},
            {QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
        if (schedule->run)
            m_store.updateRecord(firmId, kRuns, ran);
        else
            m_store.insertRecord(firmId, kRuns, ran);
        schedule->automatic = automaticBackups(firmId);
    }
    for (qsizetype i = schedule->keep; i < schedule->automatic.size(); ++i)
        dropKept(firmId, schedule->automatic.at(i).value(QStringLiteral("id")).toString());
}

std::shared_ptr<const ReadBackup> BackupRoutes::readBeforeKeeping(const Request &request,
                                                                  const Caller &caller)
{
    if (request.segments != QStringList {QStringLiteral("backups")} || caller.master || !caller.isAdmin())
        return {};
    const bool byHand = request.method == QLatin1String("POST");
    m_store.beginRead();
    const auto endRead = qScopeGuard([this] { m_store.rollback(); });
    if (!byHand) {
        const std::optional<Schedule> schedule = scheduleOf(caller.firmId);
        if (!schedule || !schedule->due)
            return {};
    }
    auto read = std::make_shared<ReadBackup>();
    read->content = contentOf(caller.firmId);
    read->size = read->content.size();
    // Written out here, beside the writes, and only named when the request keeps it.
    if (!m_keptFolder.isEmpty()) {
        read->file = writtenPart(read->content);
        if (!read->file.isEmpty())
            read->content = QByteArray();
    }
    return read;
}

QString BackupRoutes::writtenPart(const QByteArray &content) const
{
    const QString part = m_keptFolder + QLatin1Char('/') + Store::newId() + QStringLiteral(".part");
    QFile file(part);
    if (openOwnFile(file) && file.write(content) == content.size() && syncToDisk(file))
        return part;
    file.close();
    QFile::remove(part);
    return {};
}

void BackupRoutes::tidyKeptFiles(Store &store, const QString &keptFolder)
{
    if (keptFolder.isEmpty())
        return;
    QDir folder(keptFolder);
    if (!makeOwnFolder(keptFolder))
        throw std::runtime_error("Cannot make the folder " + keptFolder.toStdString());
    QSet<QString> kept;
    for (const QString &id : store.idsInEveryFirm(kKept))
        kept.insert(id + QStringLiteral(".json"));
    for (const QString &name :
         folder.entryList({QStringLiteral("*.part"), QStringLiteral("*.json")}, QDir::Files)) {
        if (!kept.contains(name))
            folder.remove(name);
        else
            keepToOwner(folder.filePath(name));
    }
}

Reply BackupRoutes::backup(const Request &, const Caller &caller)
{
    requireKeeper(caller);
    // Read from one snapshot of the database, which writes meanwhile do not change: a reader's connection
    // answers it, beside the writes, in the read of the request.
    const bool ownRead = !m_store.inTransaction();
    if (ownRead)
        m_store.beginRead();
    const auto endRead = qScopeGuard([this, ownRead] {
        if (ownRead)
            m_store.rollback();
    });
    Reply reply {200, QJsonValue()};
    reply.raw = contentOf(caller.firmId);
    return reply;
}

QByteArray BackupRoutes::contentOf(const QString &firmId)
{
    const std::optional<QJsonObject> firm = Firms(m_store).firm(firmId);
    if (!firm)
        throwNotFound();
    const QJsonObject head {
        {QStringLiteral("format"), BackupRestore::format()},
        {QStringLiteral("version"), BackupRestore::version()},
        {QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("firm"), *firm}};
    // The records spliced from their stored JSON as a list is.
    QByteArray json = QJsonDocument(head).toJson(QJsonDocument::Compact);
    json.chop(1); // the closing brace; the tables follow
    json += ",\"tables\":{";
    const QStringList names = BackupRestore::tables();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            json += ',';
        json += QJsonDocument(QJsonArray {names[i]}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        json += ':';
        json += m_store.findRecordsJson(firmId, names[i], {});
        if (i == 0 && m_partRead)
            m_partRead();
    }
    json += "}}";
    return json;
}

} // namespace orvane::devserver
