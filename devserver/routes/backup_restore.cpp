#include "routes/backup_restore.h"

#include "books/document_rules.h"
#include "books/record_links.h"
#include "books/stock_figures.h"
#include "http/sent_backup.h"
#include "routes/body_checks.h"
#include "routes/books_answers.h"
#include "store/collection_defs.h"
#include "routes/collections.h"
#include "routes/expense_routes.h"
#include "routes/journal_routes.h"
#include "routes/payment_routes.h"
#include "store/firms.h"
#include "store/store.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane::devserver {

namespace {

// The company a restore is storing, while it does; empty otherwise.
const QString kRestoring = QStringLiteral("restoring-firm");

// The fields a record of `collection` is checked for on restore; none for what the service keeps itself.
QList<FieldRule> fieldsOf(const QString &collection)
{
    for (const CollectionDef &def : collectionDefs()) {
        if (def.name == collection)
            return def.fields;
        if (!def.numbered.isEmpty() && deletedNumbersOf(def) == collection)
            return deletedNumberFields(def);
    }
    return {};
}

// A restored file is held to what an upload may be (5 MiB), and its record to that in Base64 with room for
// its other fields.
constexpr qsizetype kMaxRestoredFileBytes = 5 * 1024 * 1024;
constexpr qsizetype kMaxRestoredFileRecordBytes = (kMaxRestoredFileBytes + 2) / 3 * 4 + 64 * 1024;

// The bytes that `base64` stands for, from its length.
qsizetype decodedSize(const QString &base64)
{
    const qsizetype padding = base64.endsWith(QLatin1String("==")) ? 2
        : base64.endsWith(QLatin1Char('='))                        ? 1
                                                                   : 0;
    return base64.size() / 4 * 3 + (base64.size() % 4) * 3 / 4 - padding;
}

[[noreturn]] void refuseLargeFile(const QString &collection, qsizetype row)
{
    throw HttpError(400,
                    QStringLiteral("%1[%2]: The file is too large (at most 5 MB).").arg(collection).arg(row),
                    QStringLiteral("invalid_body"));
}

[[noreturn]] void throwNotABackup()
{
    throw HttpError(400, QStringLiteral("That file is not a backup from this app."),
                    QStringLiteral("invalid_backup"));
}

} // namespace

BackupRestore::BackupRestore(Store &store)
    : m_store(store)
{ }

QString BackupRestore::format()
{
    return QStringLiteral("orvane-backup");
}

int BackupRestore::version()
{
    return 1;
}

QStringList BackupRestore::tables()
{
    // Every collection of the generic mechanism, and what the books keep beside them: the stock history
    // and stock by godown, batches and serial numbers, cheque deposits, e-invoice states, the team's
    // positions and the numbers of deleted documents, which the company's series never give out again.
    QStringList names {QStringLiteral("stock-movements"), QStringLiteral("godown-stock"),
                       QStringLiteral("item-batches"),    QStringLiteral("item-serials"),
                       QStringLiteral("cheque-deposits"), QStringLiteral("einvoice-states"),
                       QStringLiteral("locations")};
    for (const CollectionDef &def : collectionDefs()) {
        if (!names.contains(def.name))
            names.append(def.name);
    }
    for (const CollectionDef &def : collectionDefs()) {
        if (!def.numbered.isEmpty())
            names.append(deletedNumbersOf(def));
    }
    return names;
}

// A restore in progress: the new company, and where the checking, the storing or the checking against the
// stored records has come to. The records are read from the text as sent, one at a time.
struct BackupRestore::Restore
{
    enum class Phase {
        Checking, // each record as a write of it is checked, before anything is stored
        Storing,
        Verifying, // what a record names, and the figures of documents and expenses, against the stored ones
    };
    std::shared_ptr<const SentBackup> sent;
    QJsonObject firm;
    QString firmId;
    QString name; // the company's own name, and once stored the restored copy's
    QString ownerId;
    QStringList names = tables();
    Phase phase = Phase::Checking;
    bool noted = false; // the restore is marked as under way, so that a stop leaves nothing behind
    qsizetype collection = -1; // in `names`
    std::optional<SentBackup::Records> rows; // of that collection
    qsizetype readFrom = 0; // where in the text the part of it still held by this pass begins
    qsizetype row = -1; // the record at hand, counted from 0 in its table
    QList<FieldRule> fields; // of that collection's records
    QList<QByteArray> linkKeys; // the keys of its links, quoted as its text holds them
    // The links that named a record the backup lacks and moved no figures, taken away: [{table, id, field,
    // named}], in the answer.
    QJsonArray dropped;
    QSet<QString> found; // "collection/id" of the records a link was found to name, once all are stored
    // The backup's ledger and bank accounts, by id with their names, once a journal needs them.
    std::optional<std::pair<QHash<QString, QString>, QHash<QString, QString>>> accounts;
};

Steps BackupRestore::steps(const Request &request, const Caller &caller)
{
    if (!mayRestore(caller))
        throwForbidden();
    std::shared_ptr<const SentBackup> sent = request.sentBackup;
    if (!sent) {
        // Handed over as a tree rather than over HTTP: read as its text would be.
        QByteArray text;
        if (request.body.isObject())
            text = QJsonDocument(request.body.toObject()).toJson(QJsonDocument::Compact);
        else if (request.body.isArray())
            text = QJsonDocument(request.body.toArray()).toJson(QJsonDocument::Compact);
        sent = SentBackup::read(text);
    }
    const QJsonObject &head = sent->head();
    if (!sent->isObject() || head.value(QStringLiteral("format")).toString() != format()
        || head.value(QStringLiteral("version")).toInt() != version()
        || !head.value(QStringLiteral("firm")).isObject() || !sent->hasTables())
        throwNotABackup();
    QJsonObject firm = head.value(QStringLiteral("firm")).toObject();
    QString name = firm.value(QStringLiteral("name")).toString().trimmed();
    const QJsonValue settings = firm.value(QStringLiteral("settings"));
    if (name.isEmpty() || name.size() > 200
        || !(settings.isObject() || settings.isUndefined() || settings.isNull()))
        throwNotABackup();
    if (!settings.isObject())
        firm.insert(QStringLiteral("settings"), QJsonObject());
    // Told apart from the company it was taken from by the day it came back; a restored company restored
    // again is named after the company it first came from. The whole name is settled when the company is
    // stored, so that two restores running at once do not take the same one.
    static const QRegularExpression restoredMark(
        QStringLiteral("\\s*\\(restored \\d{2}/\\d{2}/\\d{4}(, \\d+)?\\)$"));
    if (const QString base = QString(name).remove(restoredMark); !base.isEmpty())
        name = base;

    // A new company: a fresh id, the restoring login as its owner, the backup's records as they were.
    const QString firmId = Store::newId();
    firm.insert(QStringLiteral("id"), firmId);
    firm.remove(QStringLiteral("fromTally"));
    firm.remove(QStringLiteral("tallyCompanyId"));

    // Every record is checked as a write of it would be before anything is stored; then the records are
    // stored, and what needs the company's other records (what a record names, a document's figures) is
    // checked against the stored ones, a refusal taking the whole company away. Each goes a share of rows at
    // a time, and the long work commits what is stored a part at a time (ApiServer::runLongWork), so that the
    // other writes have their turn in between; a refused company is taken away a share at a time too. The
    // company and its owner come last: until then nobody sees its records, and a restore cut short is taken
    // away again (here, or on the next start).
    auto work = std::make_shared<Restore>();
    work->sent = std::move(sent);
    work->firm = firm;
    work->firmId = firmId;
    work->name = name;
    work->ownerId = caller.userId;
    Steps steps;
    steps.next = [this, work] {
        try {
            return restoreShare(*work);
        } catch (const SentBackup::BadText &) {
            throw HttpError(400, QStringLiteral("The request body is not valid JSON."),
                            QStringLiteral("invalid_json"));
        }
    };
    steps.undoShare = [this, work] {
        if (!work->noted)
            return true;
        constexpr int kRecordsPerShare = 2000;
        if (m_store.deleteFirmRecords(work->firmId, kRecordsPerShare))
            return false;
        Firms(m_store).deleteFirm(work->firmId);
        m_store.removeMeta(restoringKey(work->firmId));
        return true;
    };
    return steps;
}

QString BackupRestore::restoringKey(const QString &firmId)
{
    return kRestoring + QLatin1Char(':') + firmId;
}

bool BackupRestore::nextTable(Restore &w)
{
    // The next collection with records, or the next phase.
    if (++w.collection >= w.names.size()) {
        w.sent->release();
        if (w.phase == Restore::Phase::Verifying)
            return false;
        if (w.phase == Restore::Phase::Checking) {
            // Noted first, so that a restore cut short by a stop is taken away on the next start.
            m_store.setMeta(restoringKey(w.firmId), w.firmId.toUtf8());
            w.noted = true;
        }
        w.phase = w.phase == Restore::Phase::Checking ? Restore::Phase::Storing : Restore::Phase::Verifying;
        w.collection = 0;
    }
    const QString &collection = w.names[w.collection];
    w.rows.reset();
    w.row = -1;
    const std::optional<SentBackup::Span> records = w.sent->table(collection);
    if (!records || w.sent->isNull(*records)
        || (w.phase == Restore::Phase::Verifying && !checkedWhenStored(collection)))
        return true;
    if (!w.sent->isList(*records))
        throwNotABackup();
    w.rows = w.sent->records(*records);
    w.fields = fieldsOf(collection);
    w.linkKeys.clear();
    for (const RecordLink &link : linksOutOf(collection))
        w.linkKeys.append('"' + link.key.toUtf8() + '"');
    return true;
}

std::optional<Reply> BackupRestore::restoreShare(Restore &w)
{
    constexpr qsizetype kRowsPerShare = 16;
    qsizetype done = 0;
    while (done < kRowsPerShare) {
        const std::optional<QByteArrayView> text = w.rows ? w.rows->next() : std::nullopt;
        if (!text) {
            if (!nextTable(w))
                return finishRestore(w);
            continue;
        }
        ++w.row;
        ++done;
        // What this pass has read of a large body is let go of as it goes, a few MiB at a time.
        constexpr qsizetype kHeldBytes = 8 * 1024 * 1024;
        if (w.rows->at() - w.readFrom > kHeldBytes || w.rows->at() < w.readFrom) {
            if (w.rows->at() > w.readFrom)
                w.sent->release(w.readFrom, w.rows->at());
            w.readFrom = w.rows->at();
        }
        const QString &collection = w.names[w.collection];
        // A record whose figures are not checked again is looked at again only when it holds a link.
        if (w.phase == Restore::Phase::Verifying && !figuresCheckedWhenStored(collection)
            && std::none_of(w.linkKeys.cbegin(), w.linkKeys.cend(),
                            [&text](const QByteArray &key) { return text->contains(key); }))
            continue;
        // A file is held to what an upload may be before it is read at all.
        const bool file = w.phase == Restore::Phase::Checking && collection == QLatin1String("files");
        if (file && text->size() > kMaxRestoredFileRecordBytes)
            refuseLargeFile(collection, w.row);
        const std::optional<QJsonObject> record = recordOf(*text);
        if (!record)
            throwNotABackup();
        const QString id = record->value(QStringLiteral("id")).toString();
        if (file
            && decodedSize(record->value(QStringLiteral("dataBase64")).toString()) > kMaxRestoredFileBytes)
            refuseLargeFile(collection, w.row);
        switch (w.phase) {
        case Restore::Phase::Checking:
            if (id.isEmpty() || id.size() > 64)
                throwNotABackup();
            checkFields(w.fields, *record,
                        collection + QLatin1Char('[') + QString::number(w.row) + QStringLiteral("]."));
            // Written out again only when its text as sent comes near the limit.
            if (collection != QLatin1String("files") && text->size() > kMaxRecordBytes / 2)
                checkRecordSize(*record);
            if (collection == QLatin1String("journals"))
                checkJournal(w, *record);
            break;
        case Restore::Phase::Storing:
            // Two records of a kind under one id are no backup this service wrote.
            if (m_store.recordJson(w.firmId, collection, id))
                throwNotABackup();
            m_store.insertRecord(w.firmId, collection, *record);
            break;
        case Restore::Phase::Verifying:
            checkAsSaved(w, collection, *record);
            break;
        }
    }
    return std::nullopt;
}

Reply BackupRestore::finishRestore(Restore &w)
{
    w.name = Firms(m_store).unusedFirmName(
        w.name, QStringLiteral("restored ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    w.firm.insert(QStringLiteral("name"), w.name);
    // The company's own links (its logo and signature) move no figures: one naming a file the backup lacks
    // is dropped.
    for (const RecordLink &link : linksOutOf(QStringLiteral("firm"))) {
        for (const QString &named : link.ids(w.firm)) {
            if (m_store.recordJson(w.firmId, link.named(w.firm), named))
                continue;
            link.clear(w.firm, named);
            w.dropped.append(QJsonObject {{QStringLiteral("table"), QStringLiteral("firm")},
                                          {QStringLiteral("id"), w.firmId},
                                          {QStringLiteral("field"), link.key},
                                          {QStringLiteral("named"), named}});
        }
    }
    Firms(m_store).saveFirm(w.firm);
    Firms(m_store).setRole(w.firmId, w.ownerId, QStringLiteral("owner"));
    m_store.removeMeta(restoringKey(w.firmId));
    return Reply {201,
                  QJsonObject {{QStringLiteral("id"), w.firmId},
                               {QStringLiteral("name"), w.name},
                               {QStringLiteral("role"), QStringLiteral("owner")},
                               {QStringLiteral("current"), false},
                               {QStringLiteral("dropped"), w.dropped}}};
}

void BackupRestore::checkJournal(Restore &w, const QJsonObject &entry)
{
    // An entry is checked as a save checks it, against the accounts the backup itself holds: one that does
    // not balance would put the restored company's books out by its difference.
    if (!w.accounts) {
        const auto namesIn = [&w](const QString &collection) {
            QHash<QString, QString> names;
            const std::optional<SentBackup::Span> table = w.sent->table(collection);
            if (!table || !w.sent->isList(*table))
                return names;
            SentBackup::Records records = w.sent->records(*table);
            while (const std::optional<QByteArrayView> text = records.next()) {
                const QJsonObject record = recordOf(*text).value_or(QJsonObject());
                names.insert(record[QStringLiteral("id")].toString(),
                             record[QStringLiteral("name")].toString());
            }
            return names;
        };
        w.accounts.emplace(namesIn(QStringLiteral("ledger-accounts")),
                           namesIn(QStringLiteral("bank-accounts")));
    }
    refuseAsRecord(w, QStringLiteral("journals"),
                   [&] { checkedJournalEntry(entry, w.accounts->first, w.accounts->second); });
}

bool BackupRestore::figuresCheckedWhenStored(const QString &collection)
{
    return collection == QLatin1String("invoices") || collection == QLatin1String("payments")
        || collection == QLatin1String("expenses");
}

bool BackupRestore::checkedWhenStored(const QString &collection)
{
    return figuresCheckedWhenStored(collection) || !linksOutOf(collection).isEmpty();
}

void BackupRestore::checkAsSaved(Restore &w, const QString &collection, const QJsonObject &record)
{
    // A restore takes the records with their figures as they were stored, by whichever rules the service
    // then had, and refuses only what would put the books out: a link that moves figures naming a record the
    // backup lacks, and figures that are not what the record's own lines come to beyond their rounding. A
    // link that moves none and names nothing (left by a delete of an earlier version) is dropped, and listed.
    refuseAsRecord(w, collection, [&] {
        QJsonObject kept = record;
        bool cleared = false;
        for (const RecordLink &link : linksOutOf(collection)) {
            for (const QString &named : link.ids(kept)) {
                // Many lines name one item, many entries one store: each is looked up once.
                const QString seen = link.named(kept) + QLatin1Char('/') + named;
                if (w.found.contains(seen))
                    continue;
                if (m_store.recordJson(w.firmId, link.named(kept), named)) {
                    w.found.insert(seen);
                    continue;
                }
                if (link.dead == RecordLink::Dead::Refuse)
                    throwBadRequest(link.key == QLatin1String("godownId")
                                        ? QStringLiteral("That store does not exist.")
                                        : QStringLiteral("The ")
                                            + (link.to == QLatin1String("expense-categories")
                                                   ? QStringLiteral("expense category")
                                                   : link.what)
                                            + QStringLiteral(" does not exist."));
                w.dropped.append(
                    QJsonObject {{QStringLiteral("table"), collection},
                                 {QStringLiteral("id"), record.value(QStringLiteral("id"))},
                                 {QStringLiteral("field"),
                                  link.list.isEmpty() ? link.key : link.list + QLatin1Char('.') + link.key},
                                 {QStringLiteral("named"), named}});
                if (link.dead == RecordLink::Dead::DropRecord) {
                    m_store.deleteRecord(w.firmId, collection, record.value(QStringLiteral("id")).toString());
                    return;
                }
                link.clear(kept, named);
                cleared = true;
            }
        }
        if (cleared)
            m_store.updateRecord(w.firmId, collection, kept);
        if (collection == QLatin1String("invoices")) {
            DocumentRules(m_store, w.firm).checkWorkedOut(w.firmId, kept);
        } else if (collection == QLatin1String("payments")) {
            PaymentRoutes::checkMoney(m_store, w.firmId, kept, true);
        } else if (collection == QLatin1String("expenses")) {
            checkExpenseFigures(kept);
        }
    });
}

void BackupRestore::checkExpenseFigures(const QJsonObject &expense)
{
    // The expense's tax and total against its own stored lines: each line's figures are kept as they were
    // worked out when it was saved, and only the sums can disagree with them.
    const QJsonArray lines = expense.value(QStringLiteral("lines")).toArray();
    double tax = 0, amount = 0;
    for (const QJsonValue &line : lines) {
        tax += line[QStringLiteral("tax")].toDouble();
        amount += line[QStringLiteral("amount")].toDouble();
    }
    const double roundOff = expense.value(QStringLiteral("roundOff")).toDouble();
    const double slack = 0.005 * double(lines.size() + 1);
    const auto require = [slack](const char *key, double kept, double due) {
        if (std::abs(kept - due) > slack)
            throwBadRequest(QLatin1String(key) + QStringLiteral(" is ") + QString::number(kept, 'f', 2)
                            + QStringLiteral(" where the lines come to ") + QString::number(due, 'f', 2)
                            + QLatin1Char('.'));
    };
    if (expense.contains(QStringLiteral("taxAmount")))
        require("taxAmount", expense.value(QStringLiteral("taxAmount")).toDouble(), tax);
    require("total", expense.value(QStringLiteral("total")).toDouble(), amount + roundOff);
}

void BackupRestore::refuseAsRecord(const Restore &w, const QString &collection,
                                   const std::function<void()> &check)
{
    try {
        answeringBooks(check);
    } catch (const HttpError &refused) {
        throw HttpError(400,
                        collection + QLatin1Char('[') + QString::number(w.row) + QStringLiteral("]: ")
                            + refused.message(),
                        QStringLiteral("invalid_backup"));
    }
}

bool BackupRestore::mayRestore(const Caller &caller)
{
    // A restore makes a company the caller owns: only a role that may own one restores.
    return !caller.master && caller.isAdmin();
}

std::vector<CutWork> BackupRestore::cutRestores(Store &store)
{
    // Each restore under way is marked by a key of its own; a database from before kept one for the service.
    // The company a restore stores is saved only at its end: until then its records belong to no company
    // anyone sees, and they go a share at a time beside the requests.
    std::vector<CutWork> cut;
    for (const QString &key : store.metaKeys(kRestoring)) {
        const std::optional<QByteArray> stored = store.meta(key);
        const QString firmId = stored ? QString::fromUtf8(*stored) : QString();
        cut.push_back({firmId, [key, firmId](Store &on) -> std::function<bool()> {
                           return [&on, key, firmId] {
                               constexpr int kRecordsPerShare = 2000;
                               if (!firmId.isEmpty() && on.deleteFirmRecords(firmId, kRecordsPerShare))
                                   return false;
                               if (!firmId.isEmpty())
                                   Firms(on).deleteFirm(firmId);
                               on.removeMeta(key);
                               return true;
                           };
                       }});
    }
    return cut;
}

} // namespace orvane::devserver
