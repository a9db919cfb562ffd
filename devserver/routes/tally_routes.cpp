/*
 * Answers the requests that link a Tally company to a firm, upload its masters and vouchers, and
 * hand queued vouchers back for sending. A request passes through linker(), which refuses salesmen
 * and moves the caller to the account's firm, and then, where the path names a company or job,
 * through linked() or job(), which end in a 404 before anything is changed. Uploads are only
 * stored; the mirror firm is built from the stored masters when a sync is reported done, so
 * masters must arrive before that call. An outbox job is claimed first and reported afterwards,
 * and only a failed one can be retried. State lives in the store, not in the object, which holds
 * just the store reference and the limits.
 */
#include "routes/tally_routes.h"

#include "routes/tally_outbox_feed.h"
#include "store/collection_defs.h"
#include "store/firms.h"
#include "store/store.h"
#include "store/tally_tables.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace orvane::devserver {

namespace {

// A missing key, a null and a non-string value all come back as an empty string. Callers use that
// as "none", for instance for a `mirrorFirmId` that is still null.
QString text(const QJsonObject &body, const char *key)
{
    return body.value(QLatin1String(key)).toString();
}

// Keeps an optional field either text or null: a number, an object or a missing key becomes null,
// while an empty string stays an empty string.
QJsonValue jsonTextOrNull(const QJsonValue &value)
{
    return value.isString() ? value : QJsonValue(QJsonValue::Null);
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Fills what creating the record through its collection would have filled, so that the mirror firm's
// parties and items read like any others.
void fillDefaults(QJsonObject &record, const QString &collection)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QJsonObject &defaults = collectionDef(collection).defaults;
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        // A null counts as missing here. A phone that mirror() has just set to null therefore
        // takes the collection's default if there is one, while a real value such as 0 or an empty
        // string is kept.
        if (!record.contains(it.key()) || record.value(it.key()).isNull())
            record.insert(it.key(),
                          it.value() == QJsonValue(QStringLiteral("$today")) ? QJsonValue(today)
                                                                             : it.value());
    }
}

// A voucher's total as the outbox list shows it: its debits.
double totalOf(const QJsonObject &voucher)
{
    // Credits are negative amounts and are left out, since summing both sides of a balanced
    // voucher would give 0. Entries of 1180, -1000 and -180 give a total of 1180. A missing or
    // non-numeric amount counts as 0.
    double total = 0;
    for (const QJsonValue &entry : voucher.value(QStringLiteral("entries")).toArray()) {
        const double amount = entry.toObject().value(QStringLiteral("amount")).toDouble();
        if (amount > 0)
            total += amount;
    }
    return total;
}

// Absent optionals are written as null, so the keys are there for every job. claimJobs() relies on
// this when it tests `targetGuid` for null.
QJsonObject jobJson(const TallyTables::Job &job)
{
    return QJsonObject {
        {QStringLiteral("id"), job.id},
        {QStringLiteral("action"), job.action},
        {QStringLiteral("status"), job.status},
        {QStringLiteral("voucher"), job.voucher},
        {QStringLiteral("targetGuid"), job.targetGuid ? QJsonValue(*job.targetGuid) : QJsonValue()},
        {QStringLiteral("marker"), job.marker},
        {QStringLiteral("attempts"), job.attempts},
        {QStringLiteral("error"), job.error ? QJsonValue(*job.error) : QJsonValue()},
        {QStringLiteral("createdAt"), job.createdAt}};
}

} // namespace

// Creates the tables up front, so the routes can use them without checking. The static methods
// work on a store directly and do not create them.
TallyRoutes::TallyRoutes(Store &store, TallyLimits limits)
    : m_store(store)
    , m_limits(limits)
{
    TallyTables(m_store).create();
}

void TallyRoutes::forgetFirm(Store &store, const QString &firmId)
{
    TallyTables(store).forgetCompaniesOf(firmId);
}

// Companies whose mirror firm has not been made yet are skipped, and so is `firmId` itself, so
// that a caller who deletes the returned firms never gets the starting firm back. Read this list
// before forgetFirm(), which removes the companies it is taken from.
QStringList TallyRoutes::mirrorFirmsOf(Store &store, const QString &firmId)
{
    QStringList mirrors;
    for (const QJsonObject &company : TallyTables(store).companiesOf(firmId)) {
        const QString mirror = text(company, "mirrorFirmId");
        if (!mirror.isEmpty() && mirror != firmId)
            mirrors.append(mirror);
    }
    return mirrors;
}

// The role is tested as signed in, before the firm is switched. Only `firmId` changes in the copy;
// the user stays the same, which link() needs to look through that user's memberships.
Caller TallyRoutes::linker(const Caller &signedIn)
{
    if (signedIn.isSalesman())
        throwForbidden();
    // The linked companies belong to the account: signed in to a company's mirror firm, the caller sees and
    // syncs the same list as in the firm that linked it, never a second link of the same company.
    Caller caller = signedIn;
    caller.firmId = accountFirmOf(signedIn.firmId);
    return caller;
}

// The order matters: the company is looked up with the caller linker() returned, not with the
// signed-in one, or a request made from a mirror firm would find nothing. For
// "/tally/companies/abc/outbox" the segments are "tally", "companies", "abc" and "outbox", so
// index 2 is the id.
TallyRoutes::Linked TallyRoutes::linked(const Request &request, const Caller &signedIn)
{
    Linked found {linker(signedIn), {}, {}};
    found.company = company(found.caller, request.segments[2]);
    found.id = text(found.company, "id");
    return found;
}

Reply TallyRoutes::companies(const Request &, const Caller &signedIn)
{
    const Caller caller = linker(signedIn);
    QJsonArray out;
    for (const QJsonObject &company : TallyTables(m_store).linkedCompanies(caller.firmId))
        out.append(withCounts(company));
    return Reply {200, out};
}

Reply TallyRoutes::linkCompany(const Request &request, const Caller &signedIn)
{
    return link(request, linker(signedIn));
}

// If firm M is marked `fromTally` and names company C, which firm F linked, M gives F. An unknown
// firm, an ordinary one, or one whose company is no longer linked gives `firmId` back, so the
// result is never empty for a non-empty input.
QString TallyRoutes::accountFirmOf(const QString &firmId)
{
    const auto firm = Firms(m_store).firm(firmId);
    if (!firm || !firm->value(QStringLiteral("fromTally")).toBool())
        return firmId;
    return TallyTables(m_store)
        .firmOfCompany(firm->value(QStringLiteral("tallyCompanyId")).toString())
        .value_or(firmId);
}

// The lookup takes the firm as well as the id, so a company linked by another account gives the
// same 404 as an id that does not exist.
QJsonObject TallyRoutes::company(const Caller &caller, const QString &id)
{
    const std::optional<QJsonObject> found = TallyTables(m_store).company(caller.firmId, id);
    if (!found)
        throwNotFound();
    return *found;
}

qint64 TallyRoutes::voucherCount(const QString &companyId)
{
    return TallyTables(m_store).voucherCount(companyId);
}

// Takes the company by value because the counts belong to the reply only. Callers save their own
// object, without them, so stored counts cannot go stale. With no masters stored, the ledger and
// item counts are 0.
QJsonObject TallyRoutes::withCounts(QJsonObject company)
{
    const QString id = text(company, "id");
    company.insert(QStringLiteral("voucherCount"), voucherCount(id));
    const QJsonObject body = TallyTables(m_store).masters(id);
    company.insert(QStringLiteral("ledgerCount"), body.value(QStringLiteral("ledgers")).toArray().size());
    company.insert(QStringLiteral("stockItemCount"),
                   body.value(QStringLiteral("stockItems")).toArray().size());
    return company;
}

void TallyRoutes::saveCompany(const QJsonObject &company)
{
    TallyTables(m_store).saveCompany(company);
}

// Linking a GUID the account already has is an update: the id, the sync counters and the mirror
// firm are kept, the descriptive fields are replaced, and the reply is 200 instead of 201.
Reply TallyRoutes::link(const Request &request, const Caller &caller)
{
    const QJsonObject body = request.bodyObject();
    const QString guid = requiredText(body, QStringLiteral("guid"), QStringLiteral("The company's GUID"));
    const QString name = requiredText(body, QStringLiteral("name"), QStringLiteral("The company's name"));
    const std::optional<QJsonObject> linked = TallyTables(m_store).companyByGuid(caller.firmId, guid);
    QJsonObject company;
    const bool known = linked.has_value();
    if (known) {
        company = *linked;
    } else {
        // One Tally company is kept by one of a login's companies: a restored copy of the company that links
        // it, or another of the login's companies, would mirror it a second time and post the same vouchers
        // into Tally twice. Another business's link of it neither stops it nor shows through it.
        for (const MemberRow &membership : Firms(m_store).firmsOf(caller.userId)) {
            // The caller's own firm is passed over because the lookup above has already found no
            // link there. Only the other firms this user belongs to can raise the conflict.
            if (membership.firmId == caller.firmId
                || !TallyTables(m_store).companyByGuid(membership.firmId, guid))
                continue;
            const auto keeper = Firms(m_store).firm(membership.firmId);
            throw HttpError(
                409,
                QStringLiteral("This Tally company is already synced into the company \"%1\". Open that "
                               "company to sync it, or stop showing it from Tally there first.")
                    .arg(keeper ? text(*keeper, "name") : membership.firmId),
                QStringLiteral("tally_linked_elsewhere"));
        }
        // The counters start at 0 and `mirrorFirmId` at null, which makes the first completed sync
        // create the mirror firm.
        company = QJsonObject {{QStringLiteral("id"), Store::newId()},
                               {QStringLiteral("guid"), guid},
                               {QStringLiteral("altMstId"), 0},
                               {QStringLiteral("altVchId"), 0},
                               {QStringLiteral("syncedAlterId"), 0},
                               {QStringLiteral("lastSyncAt"), QJsonValue::Null},
                               {QStringLiteral("lastSyncError"), QJsonValue::Null},
                               {QStringLiteral("mirrorFirmId"), QJsonValue::Null}};
    }
    company.insert(QStringLiteral("name"), name);
    // These three fields are overwritten on a repeated link too, so leaving one out of the request
    // clears it to null. syncDone() differs: it leaves `tallyVersion` alone when the key is
    // absent.
    company.insert(QStringLiteral("dataPath"), jsonTextOrNull(body.value(QStringLiteral("dataPath"))));
    company.insert(QStringLiteral("booksFrom"), jsonTextOrNull(body.value(QStringLiteral("booksFrom"))));
    company.insert(QStringLiteral("tallyVersion"),
                   jsonTextOrNull(body.value(QStringLiteral("tallyVersion"))));
    // The company object holds no linking firm, so a first insert has to be given the firm and the
    // GUID separately.
    if (known)
        saveCompany(company);
    else
        TallyTables(m_store).insertCompany(caller.firmId, guid, company);
    return Reply {known ? 200 : 201, withCounts(company)};
}

Reply TallyRoutes::unlink(const Request &request, const Caller &signedIn)
{
    const Linked linked = this->linked(request, signedIn);
    // The mirror firm stays as an ordinary company: no longer from Tally, nothing more goes there.
    if (auto firm = Firms(m_store).firm(text(linked.company, "mirrorFirmId"))) {
        // Both marks must go. Without `fromTally`, accountFirmOf() treats the firm as its own
        // account, so it can link Tally companies itself. Its parties and items are not touched
        // and keep their own `fromTally` flag.
        firm->remove(QStringLiteral("fromTally"));
        firm->remove(QStringLiteral("tallyCompanyId"));
        Firms(m_store).saveFirm(*firm);
    }
    TallyTables(m_store).deleteCompany(linked.id);
    return Reply {200, QJsonObject {{QStringLiteral("ok"), true}}};
}

// The three lists are checked before anything is stored, so a bad request leaves the earlier
// masters in place. An empty list is accepted, a missing one is not. The mirror firm does not
// change until syncDone() reads what is stored here.
Reply TallyRoutes::putMasters(const Request &request, const Caller &signedIn)
{
    const Linked linked = this->linked(request, signedIn);
    const QJsonObject body = request.bodyObject();
    for (const char *key : {"ledgers", "stockItems", "stockValues"}) {
        if (!body.value(QLatin1String(key)).isArray())
            throwBadRequest(QStringLiteral("%1 must be a list.").arg(QLatin1String(key)));
    }
    TallyTables(m_store).setMasters(linked.id, body);
    return Reply {200, QJsonObject {{QStringLiteral("ok"), true}}};
}

// Vouchers go in one at a time under their GUID, so a large upload can be split over several
// requests. The reply carries the count over the whole company, not over this batch; a missing
// list stores nothing and just returns that count.
Reply TallyRoutes::putVouchers(const Request &request, const Caller &signedIn)
{
    const Linked linked = this->linked(request, signedIn);
    const QJsonArray vouchers = request.bodyObject().value(QStringLiteral("vouchers")).toArray();
    for (const QJsonValue &value : vouchers) {
        const QJsonObject voucher = value.toObject();
        const QString guid = text(voucher, "guid");
        if (guid.isEmpty())
            throwBadRequest(QStringLiteral("Every voucher needs its GUID."));
        TallyTables(m_store).putVoucher(linked.id, guid, voucher);
    }
    return Reply {200, QJsonObject {{QStringLiteral("voucherCount"), voucherCount(linked.id)}}};
}

// `keep` is built from this request alone, so the caller has to send the GUIDs of all vouchers
// that should stay, not just those of the latest upload. Duplicates collapse in the set.
Reply TallyRoutes::pruneVouchers(const Request &request, const Caller &signedIn)
{
    const Linked linked = this->linked(request, signedIn);
    QSet<QString> keep;
    for (const QJsonValue &guid : request.bodyObject().value(QStringLiteral("keep")).toArray())
        keep.insert(guid.toString());
    TallyTables(m_store).pruneVouchers(linked.id, keep);
    return Reply {200, QJsonObject {{QStringLiteral("voucherCount"), voucherCount(linked.id)}}};
}

Reply TallyRoutes::syncDone(const Request &request, const Caller &signedIn)
{
    Linked linked = this->linked(request, signedIn);
    QJsonObject &company = linked.company;
    const QJsonObject body = request.bodyObject();
    // The values go into the local copy, so a bad third key throws while the stored company still
    // has all its old counters.
    for (const char *key : {"altMstId", "altVchId", "syncedAlterId"}) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (!value.isDouble())
            throwBadRequest(QStringLiteral("%1 must be a number.").arg(QLatin1String(key)));
        company.insert(QLatin1String(key), value.toInteger());
    }
    if (body.contains(QStringLiteral("tallyVersion")))
        company.insert(QStringLiteral("tallyVersion"),
                       jsonTextOrNull(body.value(QStringLiteral("tallyVersion"))));
    company.insert(QStringLiteral("lastSyncAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    company.insert(QStringLiteral("lastSyncError"), QJsonValue::Null);
    // mirror() has to run before the save, as it writes `mirrorFirmId` and `mirrorReport` into
    // this object. Saved the other way round, the new firm's id would be lost and the next sync
    // would create another mirror firm.
    mirror(linked.caller, company);
    saveCompany(company);
    return Reply {200, withCounts(company)};
}

// Only the error text changes. `lastSyncAt` and the counters still describe the last sync that
// succeeded, and the next syncDone() sets the error back to null. The text is cut to 1000
// characters.
Reply TallyRoutes::syncFailed(const Request &request, const Caller &signedIn)
{
    Linked linked = this->linked(request, signedIn);
    linked.company.insert(QStringLiteral("lastSyncError"),
                          request.bodyObject().value(QStringLiteral("error")).toString().left(1000));
    saveCompany(linked.company);
    return Reply {200, QJsonObject {{QStringLiteral("ok"), true}}};
}

Reply TallyRoutes::outbox(const Request &request, const Caller &signedIn)
{
    const Linked linked = this->linked(request, signedIn);
    // "unsent": everything not yet in Tally; the only view the connector asks for.
    QJsonArray out;
    for (const TallyTables::Job &unsent : TallyTables(m_store).unsentJobs(linked.id)) {
        QJsonObject job = jobJson(unsent);
        // The total is computed on reading and added only in this view; the jobs claimJobs()
        // returns do not carry it.
        job.insert(QStringLiteral("total"), totalOf(job.value(QStringLiteral("voucher")).toObject()));
        out.append(job);
    }
    return Reply {200, out};
}

Reply TallyRoutes::claimJobs(const Request &request, const Caller &signedIn)
{
    const Linked linked = this->linked(request, signedIn);
    TallyTables tally(m_store);
    const qint64 now = nowMs();
    QJsonArray out;
    QStringList claimed;
    // The cutoff is the present time less the reclaim period: with `now` at 1000000 and a period
    // of 60000 it is 940000, and a job being sent since before that may be handed out again. One
    // claim takes at most 500 jobs.
    for (const TallyTables::Job &claimable :
         tally.claimableJobs(linked.id, now - m_limits.reclaimAfterMs, 500)) {
        QJsonObject job = jobJson(claimable);
        // A change made in the mirror firm alters the voucher Tally took for the same record.
        if (text(job, "action") == QLatin1String("alter")
            && job.value(QStringLiteral("targetGuid")).isNull()) {
            // The target is looked up at claim time because the GUID may not have been known when
            // the job was queued. What is found goes into the reply but is not written to the job.
            // If it is still unknown, the job goes out with a null target.
            const QString target = tallyTargetOf(m_store, linked.id, text(job, "id"));
            if (!target.isEmpty())
                job.insert(QStringLiteral("targetGuid"), target);
        }
        // The job was read before it is marked, so the reply is moved on by hand to the state
        // markSending() stands for: a job read with 0 attempts goes out with 1, as "sending".
        // Change the two together.
        job.insert(QStringLiteral("attempts"), job.value(QStringLiteral("attempts")).toInteger() + 1);
        job.insert(QStringLiteral("status"), QStringLiteral("sending"));
        claimed.append(text(job, "id"));
        out.append(job);
    }
    // Marked with the same `now` the cutoff was taken from, so the whole batch becomes claimable
    // again at one moment.
    for (const QString &job : std::as_const(claimed))
        tally.markSending(job, now);
    return Reply {200, out};
}

// Without `testRoutes` this answers 404, as if the route did not exist. A job without an action
// becomes a "create", one without a voucher gets an empty object, and a target that is not text is
// treated as none.
Reply TallyRoutes::seedJobs(const Request &request, const Caller &signedIn)
{
    const Linked linked = this->linked(request, signedIn);
    if (!m_limits.testRoutes)
        throwNotFound();
    QJsonArray out;
    for (const QJsonValue &value : request.bodyObject().value(QStringLiteral("jobs")).toArray()) {
        const QJsonObject job = value.toObject();
        const QJsonValue target = job.value(QStringLiteral("targetGuid"));
        out.append(insertTallyJob(m_store, linked.id,
                                  job.value(QStringLiteral("action")).toString(QStringLiteral("create")),
                                  job.value(QStringLiteral("voucher")).toObject(),
                                  target.isString() ? std::optional(target.toString()) : std::nullopt));
    }
    return Reply {201, QJsonObject {{QStringLiteral("ids"), out}}};
}

// The job is looked up within the linked company. The callers then delete, requeue or mark it by
// job id alone, so this check is what keeps them from reaching another company's job. In
// ".../<id>/outbox/<job>" the job is segment 4, counted from 0.
TallyTables::Job TallyRoutes::job(const Request &request, const Caller &signedIn)
{
    const Linked linked = this->linked(request, signedIn);
    const std::optional<TallyTables::Job> found = TallyTables(m_store).job(linked.id, request.segments[4]);
    if (!found)
        throwNotFound();
    return *found;
}

Reply TallyRoutes::deleteJob(const Request &request, const Caller &signedIn)
{
    // Called only for its 404; the job itself is not needed. The status is not looked at, so a job
    // in "sending" can be deleted too, and a later report on it gets a 404.
    job(request, signedIn);
    TallyTables(m_store).deleteJob(request.segments[4]);
    return Reply {200, QJsonObject {{QStringLiteral("ok"), true}}};
}

// A job in "sending" is refused here, since its outcome is still open; it comes back through
// claimJobs() once the reclaim period is over.
Reply TallyRoutes::retryJob(const Request &request, const Caller &signedIn)
{
    const TallyTables::Job found = job(request, signedIn);
    if (found.status != QLatin1String("failed"))
        throw HttpError(409, QStringLiteral("Only a voucher that Tally refused can be sent again."),
                        QStringLiteral("not_failed"));
    TallyTables(m_store).requeue(request.segments[4]);
    return Reply {200, QJsonObject {{QStringLiteral("ok"), true}}};
}

Reply TallyRoutes::reportJob(const Request &request, const Caller &signedIn)
{
    const TallyTables::Job found = job(request, signedIn);
    const QJsonObject body = request.bodyObject();
    // Checked for its type first, because toBool() turns a missing or non-boolean `ok` into false,
    // which would record a failure nobody reported.
    if (!body.value(QStringLiteral("ok")).isBool())
        throwBadRequest(QStringLiteral("ok must be true or false."));
    // A job reported already (or no longer claimed) keeps its outcome.
    if (found.status != QLatin1String("sending"))
        throw HttpError(409, QStringLiteral("This voucher is not being sent."),
                        QStringLiteral("not_sending"));
    TallyTables tally(m_store);
    // The master id is optional on success, and only text is taken: a number is passed on as none.
    // On failure the error is cut to 1000 characters, as in syncFailed().
    if (body.value(QStringLiteral("ok")).toBool())
        tally.markSent(request.segments[4],
                       body.value(QStringLiteral("masterId")).isString()
                           ? std::optional(body.value(QStringLiteral("masterId")).toString())
                           : std::nullopt);
    else
        tally.markFailed(request.segments[4], body.value(QStringLiteral("error")).toString().left(1000));
    return Reply {200, QJsonObject {{QStringLiteral("ok"), true}}};
}

// The mirror firm: the company's debtor and creditor ledgers as parties and its stock items as items, made
// once and refreshed by name on every completed sync.
void TallyRoutes::mirror(const Caller &caller, QJsonObject &company)
{
    // The firm is made when the company has none yet, and again when the one it names no longer
    // exists. `company` is changed in place but not saved here; that is left to the caller.
    QString firmId = text(company, "mirrorFirmId");
    if (firmId.isEmpty() || !Firms(m_store).firm(firmId)) {
        const auto home = Firms(m_store).firm(caller.firmId);
        firmId = Store::newId();
        Firms(m_store).saveFirm(QJsonObject {
            {QStringLiteral("id"), firmId},
            // Told apart from the firm it mirrors, and from any other company, in Companies and the master
            // console.
            {QStringLiteral("name"),
             Firms(m_store).unusedFirmName(text(company, "name"), QStringLiteral("Tally"), caller.userId)},
            {QStringLiteral("stateCode"), home ? home->value(QStringLiteral("stateCode")) : QJsonValue()},
            {QStringLiteral("booksStartDate"), company.value(QStringLiteral("booksFrom"))},
            {QStringLiteral("settings"), QJsonObject {}},
            {QStringLiteral("fromTally"), true},
            {QStringLiteral("tallyCompanyId"), text(company, "id")}});
        // Members and their roles are copied only when the firm is made. Someone who joins the
        // linking firm later is not added by a further sync.
        for (const MemberRow &member : Firms(m_store).membersOf(caller.firmId))
            Firms(m_store).setRole(firmId, member.userId, member.role);
        company.insert(QStringLiteral("mirrorFirmId"), firmId);
    }
    const QJsonObject body = TallyTables(m_store).masters(text(company, "id"));

    // Matching is by name, as the records are not given a ledger id. A ledger renamed in Tally
    // therefore becomes a new party, and the old one stays, since nothing is deleted here. A party
    // entered by hand under a ledger's name is taken over.
    QHash<QString, QJsonObject> parties;
    for (const QJsonObject &party : m_store.records(firmId, QStringLiteral("parties")))
        parties.insert(text(party, "name"), party);
    qint64 partyCount = 0;
    for (const QJsonValue &value : body.value(QStringLiteral("ledgers")).toArray()) {
        const QJsonObject ledger = value.toObject();
        const QString group = text(ledger, "primaryGroup");
        const bool debtor = group == QLatin1String("Sundry Debtors");
        if (!debtor && group != QLatin1String("Sundry Creditors"))
            continue;
        const QString name = text(ledger, "name");
        // Starting from the stored record keeps the fields not set below. A name that is not found
        // gives an empty object, which is how a new party is recognised.
        QJsonObject party = parties.value(name);
        const bool known = !party.isEmpty();
        if (!known)
            party.insert(QStringLiteral("id"), Store::newId());
        party.insert(QStringLiteral("name"), name);
        party.insert(QStringLiteral("type"),
                     debtor ? QStringLiteral("customer") : QStringLiteral("supplier"));
        party.insert(QStringLiteral("phone"), jsonTextOrNull(ledger.value(QStringLiteral("phone"))));
        party.insert(QStringLiteral("gstin"), jsonTextOrNull(ledger.value(QStringLiteral("gstin"))));
        // The balance is shifted by the difference in opening balances, so what was booked in the
        // mirror firm survives a sync. With a stored opening of 1000, a balance of 1500 and a new
        // opening of 1200, the balance becomes 1500 - 1000 + 1200 = 1700. A new party starts at
        // its opening balance.
        const double opening = ledger.value(QStringLiteral("openingBalance")).toDouble();
        // The balance follows a changed opening balance.
        const double balance = party.value(QStringLiteral("balance")).toDouble()
            - party.value(QStringLiteral("openingBalance")).toDouble() + opening;
        // Must follow the calculation above, which still needs the old opening balance.
        party.insert(QStringLiteral("openingBalance"), opening);
        party.insert(QStringLiteral("balance"), balance);
        party.insert(QStringLiteral("fromTally"), true);
        fillDefaults(party, QStringLiteral("parties"));
        if (known)
            m_store.updateRecord(firmId, QStringLiteral("parties"), party);
        else
            m_store.insertRecord(firmId, QStringLiteral("parties"), party);
        // Counts ledgers written, new and refreshed alike, not just the parties added.
        ++partyCount;
    }
    // Items follow the same pattern as parties, by name and without deleting, but every stock item
    // is taken, with no filter by group.
    QHash<QString, QJsonObject> items;
    for (const QJsonObject &item : m_store.records(firmId, QStringLiteral("items")))
        items.insert(text(item, "name"), item);
    qint64 itemCount = 0;
    for (const QJsonValue &value : body.value(QStringLiteral("stockItems")).toArray()) {
        const QJsonObject stock = value.toObject();
        const QString name = text(stock, "name");
        QJsonObject item = items.value(name);
        const bool known = !item.isEmpty();
        if (!known)
            item.insert(QStringLiteral("id"), Store::newId());
        item.insert(QStringLiteral("name"), name);
        item.insert(QStringLiteral("type"), QStringLiteral("product"));
        item.insert(QStringLiteral("unit"), text(stock, "unit"));
        item.insert(QStringLiteral("hsn"), jsonTextOrNull(stock.value(QStringLiteral("hsn"))));
        item.insert(QStringLiteral("taxRate"), stock.value(QStringLiteral("gstRate")).toDouble());
        // Unlike a party's balance, the quantity is replaced, not adjusted: an item at 10 whose
        // closing quantity is 25 becomes 25, whatever moved in the mirror firm. A missing quantity
        // gives 0.
        item.insert(QStringLiteral("stockQty"), stock.value(QStringLiteral("closingQty")).toDouble());
        item.insert(QStringLiteral("fromTally"), true);
        fillDefaults(item, QStringLiteral("items"));
        if (known)
            m_store.updateRecord(firmId, QStringLiteral("items"), item);
        else
            m_store.insertRecord(firmId, QStringLiteral("items"), item);
        ++itemCount;
    }
    // Replaces the report of the previous sync. Vouchers are not turned into records of the mirror
    // firm, so their counts are fixed at 0 and all stored ones appear as skipped: 40 uploaded
    // vouchers give `skipped.vouchers` 40.
    company.insert(
        QStringLiteral("mirrorReport"),
        QJsonObject {{QStringLiteral("parties"), partyCount},
                     {QStringLiteral("items"), itemCount},
                     {QStringLiteral("invoices"), 0},
                     {QStringLiteral("payments"), 0},
                     {QStringLiteral("expenses"), 0},
                     {QStringLiteral("mismatches"), QJsonArray {}},
                     {QStringLiteral("skipped"),
                      QJsonObject {{QStringLiteral("vouchers"), voucherCount(text(company, "id"))}}}});
}

} // namespace orvane::devserver
