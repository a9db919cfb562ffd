/*
 * Serves a firm's record collections over HTTP, driven by the CollectionDef of the collection
 * named in the path, with branches by name where invoices, payments, parties, items, files,
 * attachments or bank accounts need more. A request is matched to its definition by path prefix
 * and then handed to list, get, create, update, upsert or remove. Create and update share one
 * order: rights and closed books, worked-out and checked fields, number, derived values, storing,
 * and then the postings that follow from the stored record. Refusals leave as exceptions, so a
 * check placed before the store call stops the write. What is answered passes through present()
 * or, where nothing is added on reading, goes out as the stored JSON text.
 */
#include "routes/collections.h"

#include "routes/cash_bank_routes.h"

#include "books/books_lock.h"
#include "books/document_rules.h"
#include "books/money_audit.h"
#include "books/record_links.h"
#include "books/salesman_rule.h"
#include "books/stock_figures.h"
#include "routes/access.h"
#include "routes/body_checks.h"
#include "routes/tally_outbox_feed.h"
#include "store/books_tables.h"
#include "store/collection_defs.h"
#include "store/firms.h"
#include "store/logins.h"
#include "store/record_keys.h"
#include "store/store.h"

#include "data/models/money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::devserver {

namespace {

// Uploads are limited to 5 MiB, as the client's upload picker is.
constexpr qsizetype kMaxFileBytes = 5242880;

// Query keys that list() must not take for field filters: without this, unpaid=true would also
// demand a field called unpaid that equals true.
const QStringList kReservedQuery {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("unpaid"),
                                  QStringLiteral("limit")};

// Reads a scalar as text, so that 42 and "42" compare alike. Null, a missing key, an array and an
// object give an empty string, which the callers treat as not given; zero gives "0" and so counts
// as given.
QString text(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Fifteen significant digits bring a decimal back as it was typed: 0.1 gives "0.1", where
    // seventeen digits would give 0.10000000000000001.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

QStringList pathSegments(const QString &path)
{
    return path.split(QLatin1Char('/'));
}

// Compares whole segments, so a path "items" matches "items/5" but not "items-old/5".
bool startsWith(const QStringList &segments, const QStringList &prefix)
{
    // Must come before the loop, which indexes segments up to the length of the prefix.
    if (segments.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (segments[i] != prefix[i])
            return false;
    }
    return true;
}

const QString kId = QStringLiteral("id");

// What every record carries that only the service writes.
QStringList serverKeys(const CollectionDef &def)
{
    // create() and upsert() strip these from the body, and update() puts the stored values back,
    // so a key added here is out of the client's reach on all three paths.
    return QStringList {kId, QStringLiteral("createdAt"), QStringLiteral("updatedAt"),
                        QStringLiteral("createdBy")}
    + def.serverKeys;
}

// These kinds have their partyId checked and partyName filled in by derive(), get createdBy on
// creation, and are narrowed by seenBy when a caller is limited to his own data.
bool isDocument(const CollectionDef &def)
{
    return def.name == QLatin1String("invoices") || def.name == QLatin1String("payments");
}

// The key whose value is kept in the indexed parent column (see Store::recordColumns).
QString parentColumnKey(const CollectionDef &def)
{
    // A list scope wins over the parent key, and of several scope keys the last one counts.
    return def.listScope.isEmpty() ? def.parentKey : def.listScope.last();
}

// The stored figure moved by the change of its opening figure: a balance or stock follows its opening.
double followOpening(const std::optional<QJsonObject> &stored, const QJsonObject &record, const QString &key,
                     const QString &openingKey)
{
    // A missing opening reads as 0, so removing the field from a record works like setting it to
    // zero.
    const double opening = record.value(openingKey).toDouble();
    if (!stored)
        return opening;
    // Keeps what has moved since the opening. With a stored balance of 700 on an opening of 500, a
    // new opening of 600 gives 700 + 600 - 500 = 800; the 200 that moved stays in it.
    return stored->value(key).toDouble() + opening - stored->value(openingKey).toDouble();
}

// What closed books say of a record's opening: its figure, date and the fields that go with it, when the
// figure is not nothing and dated on or before `lock`; empty otherwise.
QJsonArray closedOpening(const OpeningFigure &opening, const QString &lock,
                         const std::optional<QJsonObject> &record)
{
    // No record counts the same as nothing held. That lets checkOpeningHeld() treat creation and
    // deletion as a change from or to an empty array.
    if (!record)
        return {};
    const QString date = text(record->value(opening.dateKey));
    const double amount = record->value(opening.amountKey).toDouble();
    if (!closedOn(lock, date) || amount == 0)
        return {};
    // Cut to the ten characters of yyyy-MM-dd, so that a time behind the date does not count as a
    // change.
    QJsonArray held {amount, date.left(10)};
    // An absent field is held as null, so leaving a field out and sending it as null compare as
    // equal.
    for (const QString &key : opening.alsoKeys)
        held.append(record->value(key).isUndefined() ? QJsonValue() : record->value(key));
    return held;
}

[[noreturn]] void throwNumberUsed(const QString &number)
{
    throw HttpError(
        409, QStringLiteral("Number ") + number + QStringLiteral(" is already used. Choose another number."),
        QStringLiteral("number_taken"));
}

} // namespace

Collections::Collections(Store &store)
    : m_store(store)
{ }

// Gives nothing when no collection takes the path or the method, and throws when a collection does
// take it but refuses the request. Paths below a parent are tried first, then plain collection
// paths with nothing or one segment after them.
std::optional<Reply> Collections::route(const Request &request, const Caller &caller)
{
    const QStringList &seg = request.segments;
    const QString &m = request.method;

    // "<parent>/{id}/<sub>": the records of one parent.
    for (const CollectionDef &def : collectionDefs()) {
        // Has to run before the prefix loop: there "parent/{id}/sub" would match the parent's own
        // path with two segments left over and end without a reply.
        if (def.parentPath.isEmpty() || seg.size() != 3 || seg[0] != def.parentPath || seg[2] != def.subPath)
            continue;
        // Looked up within the caller's firm, so the id of another firm's record answers as not
        // found.
        if (!m_store.record(caller.firmId, def.parentPath, seg[1]))
            throwNotFound();
        if (m == QLatin1String("GET"))
            return list(request, caller, def, seg[1]);
        if (m == QLatin1String("POST"))
            return create(request, caller, def, seg[1]);
        return std::nullopt;
    }
    for (const CollectionDef &def : collectionDefs()) {
        const QStringList prefix = pathSegments(def.path);
        // The first definition whose path fits decides, and later ones are not tried. Where one
        // path extends another, the longer one must therefore stand earlier in collectionDefs().
        if (!startsWith(seg, prefix))
            continue;
        const QStringList rest = seg.mid(prefix.size());
        if (rest.isEmpty()) {
            if (m == QLatin1String("GET"))
                return list(request, caller, def, {});
            // Collections below a parent take new records through the parent's path, and those
            // with an upsertKey through PUT, so a plain POST to either gets no reply here.
            if (m == QLatin1String("POST") && def.parentPath.isEmpty() && def.upsertKey.isEmpty())
                return create(request, caller, def, {});
            if (m == QLatin1String("PUT") && !def.upsertKey.isEmpty())
                return upsert(request, caller, def);
            return std::nullopt;
        }
        if (rest.size() != 1)
            return std::nullopt;
        // Must be tested before the plain GET below, which would look for a record with the id
        // "next-number".
        if (m == QLatin1String("GET") && rest[0] == QLatin1String("next-number") && !def.numbered.isEmpty())
            return nextFreeNumber(request, caller);
        if (m == QLatin1String("GET"))
            return get(caller, def, rest[0]);
        if (m == def.updateVerb)
            return update(request, caller, def, rest[0]);
        if (m == QLatin1String("DELETE"))
            return remove(caller, def, rest[0]);
        return std::nullopt;
    }
    return std::nullopt;
}

// Finds the definition by the same first-match rule as route(), but refuses with not found where
// route() gives nothing.
const CollectionDef &Collections::collectionOf(const Request &request)
{
    for (const CollectionDef &def : collectionDefs()) {
        if (startsWith(request.segments, pathSegments(def.path)))
            return def;
    }
    throwNotFound();
}

QString Collections::recordIdOf(const Request &request, const CollectionDef &def)
{
    // value() gives an empty string past the end of the list, so a path without an id looks up an
    // empty id instead of reading out of range.
    return request.segments.value(pathSegments(def.path).size());
}

Reply Collections::listRecords(const Request &request, const Caller &caller)
{
    return list(request, caller, collectionOf(request), {});
}

std::optional<Reply> Collections::createRecord(const Request &request, const Caller &caller)
{
    const CollectionDef &def = collectionOf(request);
    // The same condition as in route(): children are created under their parent's path, and keyed
    // collections through upsertRecord().
    if (!def.parentPath.isEmpty() || !def.upsertKey.isEmpty())
        return std::nullopt;
    return create(request, caller, def, {});
}

std::optional<Reply> Collections::upsertRecord(const Request &request, const Caller &caller)
{
    const CollectionDef &def = collectionOf(request);
    if (def.upsertKey.isEmpty())
        return std::nullopt;
    return upsert(request, caller, def);
}

// Proposes the next number and reserves nothing. Two callers may be shown the same one;
// checkNumber() decides when the document is saved.
std::optional<Reply> Collections::nextFreeNumber(const Request &request, const Caller &caller)
{
    const CollectionDef &def = collectionOf(request);
    if (def.numbered.isEmpty())
        return std::nullopt;
    if (!allows(def.read, caller))
        throwForbidden();
    QString type = request.queryValue(QStringLiteral("type"));
    if (!def.typeKey.isEmpty()) {
        if (!def.types.contains(type))
            throwBadRequest(QStringLiteral("Unknown type: ") + type);
        if (caller.isSalesman() && def.restrictedTypes.contains(type))
            throwForbidden();
    }
    return Reply {200, QJsonObject {{QStringLiteral("number"), nextNumber(caller.firmId, def, type)}}};
}

Reply Collections::readRecord(const Request &request, const Caller &caller)
{
    const CollectionDef &def = collectionOf(request);
    return get(caller, def, recordIdOf(request, def));
}

std::optional<Reply> Collections::changeRecord(const Request &request, const Caller &caller)
{
    const CollectionDef &def = collectionOf(request);
    // A collection takes changes by one verb, PUT or PATCH as its definition says; the other gets
    // no reply.
    if (request.method != def.updateVerb)
        return std::nullopt;
    return update(request, caller, def, recordIdOf(request, def));
}

Reply Collections::deleteRecord(const Request &request, const Caller &caller)
{
    const CollectionDef &def = collectionOf(request);
    return remove(caller, def, recordIdOf(request, def));
}

// Guards the kind of a record both ways. With writing set, the type must be one the definition
// knows; without it, a record of an unlisted type can still be read or deleted. The bar on
// restricted types for a salesman holds in both cases.
void Collections::checkType(const Caller &caller, const CollectionDef &def, const QJsonObject &record,
                            bool writing)
{
    if (def.typeKey.isEmpty())
        return;
    const QString type = record.value(def.typeKey).toString();
    if (writing && !def.types.contains(type))
        throwBadRequest(QStringLiteral("Unknown type: ") + type);
    if (caller.isSalesman() && def.restrictedTypes.contains(type))
        throwForbidden();
}

// Judges one version of a record. update() calls it for the stored and for the new version, so a
// document can be moved neither out of the closed period nor into it.
void Collections::checkBooksOpen(const QString &firmId, const CollectionDef &def, const QJsonObject &record)
{
    if (!def.dateKey.isEmpty())
        requireBooksOpen(m_store, firmId, text(record.value(def.dateKey)));
}

void Collections::checkDate(const CollectionDef &def, const QJsonObject &record)
{
    // Before the books lock compares it: only a real day written yyyy-MM-dd, or none, is a date.
    if (!def.dateKey.isEmpty())
        checkFields({FieldRule {def.dateKey, FieldRule::Kind::Date}}, record);
}

// Compares what closed books hold of the opening before and after the change. With an opening of
// 500 dated before the lock, a rename leaves both sides equal and passes; a change to 600, a date
// moved past the lock, or deletion makes them differ and is refused. An opening dated after the
// lock gives empty on both sides and is free.
void Collections::checkOpeningHeld(const QString &firmId, const CollectionDef &def,
                                   const std::optional<QJsonObject> &before,
                                   const std::optional<QJsonObject> &after)
{
    if (!def.opening)
        return;
    const QString lock = booksLockDate(m_store, firmId);
    // Without a lock date no period is closed, so there is nothing to hold.
    if (lock.isEmpty())
        return;
    // A record may be renamed or edited freely; only what its opening says inside the closed period is held.
    if (closedOpening(*def.opening, lock, before) != closedOpening(*def.opening, lock, after))
        throwBooksClosed(lock);
}

// Refuses missing, null and blank values. Zero and false pass, since they read as "0" and "false".
// Runs after defaults are filled in, so a required field with a default need not be sent.
void Collections::checkRequired(const CollectionDef &def, const QJsonObject &record)
{
    // A dated record without its date would pass closed books and fall outside every period.
    if (!def.dateKey.isEmpty() && text(record.value(def.dateKey)).isEmpty())
        throwBadRequest(def.dateKey + QStringLiteral(" is required."));
    for (const QString &key : def.required) {
        if (text(record.value(key)).trimmed().isEmpty())
            throwBadRequest(key + QStringLiteral(" is required."));
    }
}

// Records that a number has been used, in a collection of its own beside the documents.
// nextNumber() and numberSpent() read both, which keeps the number from being given again.
// update() calls it with the old version of a document when its number changes.
void Collections::keepDeletedNumber(const QString &firmId, const CollectionDef &def,
                                    const QJsonObject &deleted)
{
    const QString number = text(deleted.value(QStringLiteral("number")));
    // update() and remove() call this for whatever collection they work on, so unnumbered ones
    // have to drop out here.
    if (def.numbered.isEmpty() || number.isEmpty())
        return;
    QJsonObject kept {{kId, Store::newId()}, {QStringLiteral("number"), number}};
    // Stored under the fixed key "type", whatever the definition's own type key is called. A
    // collection without types keeps one series and stores none.
    if (!def.typeKey.isEmpty())
        kept.insert(QStringLiteral("type"), deleted.value(def.typeKey));
    m_store.insertRecord(firmId, deletedNumbersOf(def), kept);
}

// Gives the text in front of the digits, from the firm's settings. Numbered collections other than
// invoices and payments, and firms that have set nothing, get an empty prefix and so plain digits.
QString Collections::seriesPrefix(const QString &firmId, const CollectionDef &def, const QString &type)
{
    QString prefix;
    if (def.numbered == QLatin1String("invoices") || def.numbered == QLatin1String("payments")) {
        const QJsonObject settings =
            Firms(m_store).firm(firmId).value_or(QJsonObject()).value(QStringLiteral("settings")).toObject();
        // Payments share the prefixes object with invoices, and "payment_" before the type keeps
        // their keys apart.
        const QString key =
            def.numbered == QLatin1String("payments") ? QStringLiteral("payment_") + type : type;
        prefix = settings.value(QStringLiteral("prefixes")).toObject().value(key).toString();
        // A sale without a prefix of its own falls back to the single invoicePrefix setting; other
        // types have no such fallback.
        if (prefix.isEmpty() && type == QLatin1String("sale"))
            prefix = settings.value(QStringLiteral("invoicePrefix")).toString();
    }
    return prefix;
}

// With prefix INV-, a highest live number of 7 and a highest deleted number of 9, the first
// candidate is INV-10. If a document already holds it in another spelling, INV-11 is tried next,
// and so on.
QString Collections::nextNumber(const QString &firmId, const CollectionDef &def, const QString &type)
{
    const QString prefix = seriesPrefix(firmId, def, type);
    // After the highest number of the series ever given, deleted ones included, the first that no document
    // holds in any spelling ("inv-8" is INV-8).
    const QString series = def.typeKey.isEmpty() ? QString() : type;
    qint64 highest = std::max(m_store.highestNumber(firmId, def.name, series, prefix),
                              m_store.highestNumber(firmId, deletedNumbersOf(def), series, prefix));
    for (;;) {
        // Tested before the increment, so the last number handed out is kSeriesNumbersBelow - 1,
        // which is also the largest that checkSeriesGoesOn() lets a user type.
        if (highest >= kSeriesNumbersBelow - 1)
            throwInvalid(QStringLiteral("The numbers of this series have run out. Type the number by hand."));
        const QString number = prefix + QString::number(++highest);
        if (!numberSpent(firmId, def, series, number))
            return number;
    }
}

// Judges numbers made of the series' prefix followed by plain digits. Something like INV-7A
// returns at once and is left to the duplicate check.
void Collections::checkSeriesGoesOn(const QString &firmId, const CollectionDef &def, const QString &type,
                                    const QString &number, const QString &id)
{
    // A number the series could not go on from would leave every later document without one (the till's
    // bills among them): it is refused when typed, unless it is the document's own already.
    const QString prefix = seriesPrefix(firmId, def, type);
    const QString digits = number.mid(prefix.size());
    // Spelled out as 0 to 9 because QChar::isDigit() also accepts the digits of other scripts.
    if (!number.startsWith(prefix) || digits.isEmpty()
        || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return;
    bool fits = false;
    // Digits beyond the range of qint64 leave fits false, so a number too long to convert is
    // refused just like one at or over the limit. Leading zeros do no harm: 0007 converts to 7.
    const qint64 value = digits.toLongLong(&fits);
    if (fits && value < kSeriesNumbersBelow)
        return;
    // On creation the id is new and finds no record. On update this lets a document that already
    // holds such a number be saved again with it unchanged.
    if (!id.isEmpty()) {
        const std::optional<QJsonObject> before = m_store.record(firmId, def.name, id);
        if (before && before->value(QStringLiteral("number")).toString() == number)
            return;
    }
    throwInvalid(
        QStringLiteral("Number ") + number
        + QStringLiteral(" is too large for the numbers after it to follow. Use at most 18 digits "
                         "after ")
        + (prefix.isEmpty() ? QStringLiteral("the start") : QLatin1Char('"') + prefix + QLatin1Char('"'))
        + QLatin1Char('.'));
}

// Looks among the live documents, leaving out exceptId so that a document does not clash with
// itself, and then among the kept numbers, leaving out nothing. A document that was renumbered
// therefore cannot go back to its earlier number through this check.
bool Collections::numberSpent(const QString &firmId, const CollectionDef &def, const QString &type,
                              const QString &number, const QString &exceptId)
{
    // An empty id, never a null one: a null text binds as NULL, which no id differs from.
    const QString other = exceptId.isNull() ? QStringLiteral("") : exceptId;
    return m_store.numberTaken(firmId, def.name, type, number, other)
        || m_store.numberTaken(firmId, deletedNumbersOf(def), type, number, QStringLiteral(""));
}

// Settles the number in the record itself: a blank one is replaced by the next of the series, a
// typed one is stored in its cleaned form. The record's id must be set beforehand, as it is what
// keeps an update from finding its own number taken.
void Collections::checkNumber(const QString &firmId, const CollectionDef &def, QJsonObject &record)
{
    if (def.numbered.isEmpty())
        return;
    const QString type = def.typeKey.isEmpty() ? QString() : record.value(def.typeKey).toString();
    // Numbers are kept without invisible characters and surrounding blanks, and compared in their NFKC,
    // case-folded form, so that a look-alike of a used number is refused as that number.
    const QString number = cleanNumber(record.value(QStringLiteral("number")).toString());
    // Holds on update too: a body that leaves the number blank gets the next free one.
    if (number.isEmpty()) {
        record.insert(QStringLiteral("number"), nextNumber(firmId, def, type));
        return;
    }
    record.insert(QStringLiteral("number"), number);
    // A purchase carries its supplier's number, which the firm's series neither gives nor keeps apart; a
    // number of the firm's own series that a deleted or renumbered document used stays spent.
    const QString id = record.value(kId).toString();
    if (type != QLatin1String("purchase"))
        checkSeriesGoesOn(firmId, def, type, number, id);
    // For a purchase the live purchases alone are searched, so a supplier's number becomes usable
    // again once the purchase that held it is deleted.
    const bool spent = type == QLatin1String("purchase")
        ? m_store.numberTaken(firmId, def.name, type, number, id)
        : numberSpent(firmId, def, type, number, id);
    if (spent)
        throwNumberUsed(number);
}

bool Collections::visible(const Caller &caller, const CollectionDef &def, const QJsonObject &record)
{
    return visibleTo(m_store, caller, def.name, record);
}

// Checks the document a new invoice record is made from; records of other collections, and those
// without fromDocumentId, pass. Called from create() before anything is stored, so a refused
// conversion leaves the source as it was.
void Collections::checkConversion(const Caller &caller, const CollectionDef &def, const QJsonObject &record)
{
    const QString sourceId = text(record.value(QStringLiteral("fromDocumentId")));
    if (def.name != QLatin1String("invoices") || sourceId.isEmpty())
        return;
    const auto source = m_store.record(caller.firmId, def.name, sourceId);
    // A missing source and one the caller may not see get the same answer, so the reply does not
    // tell which it was.
    if (!source || !visible(caller, def, *source))
        throwBadRequest(QStringLiteral("fromDocumentId does not name a document of this company."));
    // Applies the salesman's bar on restricted types to the source as well, not just to the
    // document being made.
    checkType(caller, def, *source, false);
    // What each kind that takes no payment may become.
    static const QHash<QString, QStringList> targets {
        {QStringLiteral("estimate"), {QStringLiteral("sale"), QStringLiteral("sale_order")}},
        {QStringLiteral("sale_order"), {QStringLiteral("sale")}},
        {QStringLiteral("delivery_challan"), {QStringLiteral("sale")}},
        {QStringLiteral("proforma"), {QStringLiteral("sale")}},
        {QStringLiteral("purchase_order"), {QStringLiteral("purchase")}},
    };
    const QString from = text(source->value(QStringLiteral("type")));
    // A type that is not in the table gives an empty list and is refused, so a sale converts into
    // nothing. An estimate may become a sale order and that order a sale, but a delivery challan
    // cannot become a sale order.
    if (!targets.value(from).contains(text(record.value(QStringLiteral("type")))))
        throwBadRequest(QStringLiteral("A document of that kind cannot be converted into this one."));
    if (!text(source->value(QStringLiteral("convertedInvoiceId"))).isEmpty())
        throwBadRequest(QStringLiteral("That document was converted already."));
}

// Answers exactly as for an id that does not exist, so a hidden record does not show that it is
// there.
void Collections::requireVisible(const Caller &caller, const CollectionDef &def, const QJsonObject &record)
{
    if (!visible(caller, def, record))
        throwNotFound();
}

// Returns the text it measured, and create() and update() hand that same text to the store. A
// change to the record after this call would be missing from the text, so timestamps and derived
// values have to be in place first.
QByteArray Collections::checkRecord(const CollectionDef &def, const QJsonObject &record)
{
    QByteArray json = QJsonDocument(record).toJson(QJsonDocument::Compact);
    // Files are exempt because their content is one long Base64 field; derive() bounds it by the
    // decoded size instead.
    if (def.name != QLatin1String("files"))
        checkRecordSize(json);
    // The half-hundredth absorbs rounding in doubles: against a total of 100, 100.004 received
    // passes and 100.01 is refused.
    if (def.name == QLatin1String("invoices")
        && record.value(QStringLiteral("received")).toDouble()
            > record.value(QStringLiteral("total")).toDouble() + 0.005)
        throwBadRequest(QStringLiteral("received cannot be more than total."));
    return json;
}

// One refusal for a party that does not exist and for one the caller may not see.
[[noreturn]] static void refuseMissingParty()
{
    throwBadRequest(QStringLiteral("The party does not exist."));
}

// Gives nothing when the record names no party, which is allowed, and throws when it names one
// that is not in the firm. The caller still has to check whether the party may be seen.
std::optional<QJsonObject> namedParty(Store &store, const QString &firmId, const QJsonObject &record)
{
    const QString partyId = record.value(QStringLiteral("partyId")).toString();
    if (partyId.isEmpty())
        return std::nullopt;
    std::optional<QJsonObject> party = store.record(firmId, QStringLiteral("parties"), partyId);
    if (!party)
        refuseMissingParty();
    return party;
}

// Fills in what follows from other records or from the stored version: names behind ids, balances
// and stock that follow an opening, file sizes. Whatever the body said in those fields is
// overwritten. `stored` is empty on creation, so a figure starts at its opening. Collections
// without a branch pass through unchanged.
void Collections::derive(const Caller &caller, const CollectionDef &def, QJsonObject &record,
                         const std::optional<QJsonObject> &stored)
{
    const QString &firmId = caller.firmId;
    // The name behind an id the record refers to, or a refusal naming the field when there is no such record.
    const auto nameOf = [&](const QString &idKey, const QString &collection, const QString &nameKey) {
        const QString id = record.value(idKey).toString();
        // Clearing the id drops the name as well; otherwise the record would go on showing the old
        // group or category.
        if (id.isEmpty()) {
            record.remove(nameKey);
            return;
        }
        const auto other = m_store.record(firmId, collection, id);
        if (!other)
            throwBadRequest(idKey + QStringLiteral(" does not name a record of this company."));
        record.insert(nameKey, other->value(QStringLiteral("name")));
    };
    if (const auto party = isDocument(def) ? namedParty(m_store, firmId, record) : std::nullopt) {
        if (!visible(caller, collectionDef(QStringLiteral("parties")), *party))
            refuseMissingParty();
        record.insert(QStringLiteral("partyName"), party->value(QStringLiteral("name")));
    }
    if (def.name == QLatin1String("invoices")) {
        // An invoice without a party keeps a name the body gave and otherwise gets an empty one,
        // so the key is present either way.
        if (!record.contains(QStringLiteral("partyName")))
            record.insert(QStringLiteral("partyName"), QString());
        // Set to a number before settle() and label() are given the record.
        if (!record.value(QStringLiteral("linkedAmount")).isDouble())
            record.insert(QStringLiteral("linkedAmount"), 0);
        DocumentRules::settle(record);
        DocumentRules::label(record);
        DocumentRules(m_store).check(firmId, record);
    } else if (def.name == QLatin1String("parties")) {
        record.insert(
            QStringLiteral("balance"),
            followOpening(stored, record, QStringLiteral("balance"), QStringLiteral("openingBalance")));
        // Points are kept whole by cutting toward zero: 12.7 becomes 12.
        record.insert(QStringLiteral("loyaltyPoints"),
                      std::trunc(followOpening(stored, record, QStringLiteral("loyaltyPoints"),
                                               QStringLiteral("loyaltyOpening"))));
        nameOf(QStringLiteral("groupId"), QStringLiteral("party-groups"), QStringLiteral("groupName"));
        const QString assigned = record.value(QStringLiteral("assignedUserId")).toString();
        if (assigned.isEmpty()) {
            record.remove(QStringLiteral("assignedUserName"));
        } else {
            // The role is asked for first, so that a login that exists but has no role in this
            // firm is refused like an unknown one.
            const auto user =
                Firms(m_store).role(firmId, assigned) ? Logins(m_store).userById(assigned) : std::nullopt;
            if (!user)
                throwBadRequest(QStringLiteral("assignedUserId is not a login of this company."));
            record.insert(QStringLiteral("assignedUserName"), user->fullName);
        }
    } else if (def.name == QLatin1String("items")) {
        record.insert(
            QStringLiteral("stockQty"),
            followOpening(stored, record, QStringLiteral("stockQty"), QStringLiteral("openingQty")));
        refreshStockFigures(record);
        nameOf(QStringLiteral("categoryId"), QStringLiteral("categories"), QStringLiteral("categoryName"));
    } else if (def.name == QLatin1String("files")) {
        // The bytes travel as standard Base64; the size is the service's own count of them.
        const QJsonValue data = record.value(QStringLiteral("dataBase64"));
        if (!data.isString())
            throwBadRequest(QStringLiteral("dataBase64 is required."));
        // Without the abort option Qt skips characters that are not Base64 and decodes the rest,
        // which would store a damaged file instead of refusing it.
        const auto bytes = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            throwBadRequest(QStringLiteral("dataBase64 is not valid Base64."));
        // Measured on the decoded bytes, since the Base64 text is about a third longer: a file of
        // exactly 5242880 bytes passes, although it travels as 6990508 characters.
        if (bytes.decoded.size() > kMaxFileBytes)
            throw HttpError(413, QStringLiteral("That file or request is too large."),
                            QStringLiteral("too_large"));
        record.insert(QStringLiteral("size"), static_cast<double>(bytes.decoded.size()));
    } else if (def.name == QLatin1String("attachments")) {
        const auto file = m_store.record(firmId, QStringLiteral("files"),
                                         record.value(QStringLiteral("fileId")).toString());
        // Only a file the caller may read is attached: attaching is no way round reading it.
        if (!file || !visibleTo(m_store, caller, QStringLiteral("files"), *file))
            throwBadRequest(QStringLiteral("The file does not exist."));
        // The owner must be a record of this company (documents, payments and expenses).
        const QString ownerType = record.value(QStringLiteral("ownerType")).toString();
        // An ownerType other than invoice or payment is looked up among the expenses.
        const QString owners = ownerType == QLatin1String("invoice") ? QStringLiteral("invoices")
            : ownerType == QLatin1String("payment")                  ? QStringLiteral("payments")
                                                                     : QStringLiteral("expenses");
        if (!m_store.record(firmId, owners, record.value(QStringLiteral("ownerId")).toString()))
            throwBadRequest(QStringLiteral("ownerId does not name a record of this company."));
        // Attaching needs sight of the owner too; a caller who may not see it gets not found.
        if (!visible(caller, def, record))
            throwNotFound();
        // Copied from the file over whatever the body claimed. A key the file lacks comes back
        // undefined, and inserting that removes it from the attachment.
        for (const char *key : {"name", "mimeType", "size"})
            record.insert(QLatin1String(key), file->value(QLatin1String(key)));
    } else if (def.name == QLatin1String("bank-accounts")) {
        record.insert(
            QStringLiteral("balance"),
            followOpening(stored, record, QStringLiteral("balance"), QStringLiteral("openingBalance")));
    }
}

// Bank and loan balances are added up from the records that move money each time they are read.
static bool hasMoneyFigures(const CollectionDef &def)
{
    return def.name == QLatin1String("bank-accounts") || def.name == QLatin1String("loan-accounts");
}

// Shapes a record for one caller: the firm-wide figures first, then what a salesman may not see is
// changed or taken out. Works on a copy, so the stored record is untouched.
QJsonObject Collections::present(const Caller &caller, const CollectionDef &def, const QJsonObject &record)
{
    // Has to come before the cuts below, because it is the step that adds up a bank account's
    // balance; removing the balance first would let it come back.
    QJsonObject result = present(caller.firmId, def, record);
    if (caller.isSalesman() && def.name == QLatin1String("parties"))
        result = partyAsSalesmanSees(
            result, unreadMovesByParty(m_store, caller.firmId, record.value(kId).toString()));
    // A salesman picks the account money goes into; what the firm holds there is not his to see, as on his
    // dashboard and statements.
    if (caller.isSalesman() && def.name == QLatin1String("bank-accounts")) {
        result.remove(QStringLiteral("balance"));
        result.remove(QStringLiteral("openingBalance"));
    }
    return result;
}

// Adds what is worked out on reading and not taken from the stored record: member counts for
// groups and categories, money figures for bank and loan accounts. A collection given a branch
// here must also be named in the raw-text condition in list(), or its lists would go out without
// the addition.
QJsonObject Collections::present(const QString &firmId, const CollectionDef &def, const QJsonObject &record)
{
    const auto countWhere = [&](const QString &collection, const QString &key) {
        return m_store.countRecords(firmId, collection, key, record.value(kId).toString());
    };
    QJsonObject result = record;
    if (def.name == QLatin1String("party-groups"))
        result.insert(QStringLiteral("partyCount"),
                      countWhere(QStringLiteral("parties"), QStringLiteral("groupId")));
    else if (def.name == QLatin1String("categories"))
        result.insert(QStringLiteral("itemCount"),
                      countWhere(QStringLiteral("items"), QStringLiteral("categoryId")));
    else if (hasMoneyFigures(def))
        result = CashBankFigures::present(m_store, firmId, def.name, record);
    return result;
}

// Turns the request's query into a RecordQuery, narrows it to what the caller may see, and answers
// in one of three ways: parties with a salesman's balances, the stored JSON text as it is, or
// decoded records passed through present(). parentId is set when the path named the parent and is
// empty otherwise.
Reply Collections::list(const Request &request, const Caller &caller, const CollectionDef &def,
                        const QString &parentId)
{
    if (!allows(def.read, caller))
        throwForbidden();
    // Asking outright for a restricted type is refused. A salesman who names no type gets a list
    // with those types left out, through excludeTypes further down.
    if (!def.typeKey.isEmpty() && caller.isSalesman()
        && def.restrictedTypes.contains(request.queryValue(def.typeKey)))
        throwForbidden();

    RecordQuery query;
    query.parentId = parentId;
    query.unpaid = request.queryValue(QStringLiteral("unpaid")) == QLatin1String("true");
    if (!def.dateKey.isEmpty()) {
        // Dated records newest first; records of one day latest written first.
        const QueryPeriod period = queryPeriod(request, false);
        query.from = period.from;
        query.to = period.to;
        query.newestFirst = true;
    }
    const QString parentKey = parentColumnKey(def);
    for (const auto &[key, value] : request.query) {
        // An empty value and "all" mean no filter, so type=all lists the same records as no type.
        if (kReservedQuery.contains(key) || value.isEmpty() || value == QLatin1String("all"))
            continue;
        // Type, party and parent have places of their own in the query; other keys become equality
        // tests on the field of that name. When the path already named a parent, a parent key in
        // the query falls through to an equality test, so both must match.
        if (!def.typeKey.isEmpty() && key == def.typeKey)
            query.type = value;
        else if (key == QLatin1String("partyId"))
            query.partyId = value;
        else if (!parentKey.isEmpty() && key == parentKey && parentId.isEmpty())
            query.parentId = value;
        else
            query.equal.append({key, value});
    }
    // Narrowing here lets the store leave out what the caller may not see. Attachments have no
    // such column and are checked one by one with visible() below.
    if (ownDataOnly(caller)) {
        if (def.name == QLatin1String("parties"))
            query.assignedTo = caller.userId;
        else if (def.name == QLatin1String("files"))
            query.createdBy = caller.userId;
        else if (isDocument(def))
            query.seenBy = caller.userId;
    }
    // A salesman lists the attachments of a document only when he may see the document.
    const bool filtered = caller.isSalesman()
        && (def.name == QLatin1String("attachments") || def.name == QLatin1String("files"));
    // The parties' balances as he sees them: all but what their purchase side moved.
    if (caller.isSalesman() && def.name == QLatin1String("parties")) {
        // Fetched once for the whole list; going through present() would ask again for each party.
        const QHash<QString, double> unread = unreadMovesByParty(m_store, caller.firmId);
        QJsonArray answer;
        for (const QJsonObject &party : m_store.findRecords(caller.firmId, def.name, query))
            answer.append(partyAsSalesmanSees(party, unread));
        return Reply {200, answer};
    }
    // A salesman asking for the attachments of one document he may not see gets not found, not an
    // empty list. The small object stands in for an attachment, as the visibility check is given
    // the owner's type and id.
    if (def.name == QLatin1String("attachments") && caller.isSalesman()
        && !request.queryValue(QStringLiteral("ownerId")).isEmpty()
        && !visible(
            caller, def,
            QJsonObject {{QStringLiteral("ownerType"), request.queryValue(QStringLiteral("ownerType"))},
                         {QStringLiteral("ownerId"), request.queryValue(QStringLiteral("ownerId"))}}))
        throwNotFound();

    if (!def.typeKey.isEmpty() && caller.isSalesman())
        query.excludeTypes = def.restrictedTypes;
    // The raw text is allowed just where present() would change nothing and no record has to be
    // checked singly. Parties listed by a salesman have already returned above.
    if (def.name != QLatin1String("party-groups") && def.name != QLatin1String("categories")
        && !hasMoneyFigures(def) && !filtered) {
        // Nothing is added on reading: the stored records go out as they are, without decoding them.
        Reply reply {200, QJsonArray()};
        reply.raw = m_store.findRecordsJson(caller.firmId, def.name, query);
        return reply;
    }
    QJsonArray answer;
    for (const QJsonObject &record : m_store.findRecords(caller.firmId, def.name, query)) {
        if (!filtered || visible(caller, def, record))
            answer.append(present(caller, def, record));
    }
    return Reply {200, answer};
}

// A record the caller may not see answers not found, as a missing one does, while one of a
// restricted type answers forbidden.
Reply Collections::get(const Caller &caller, const CollectionDef &def, const QString &id)
{
    if (!allows(def.read, caller))
        throwForbidden();
    const auto record = m_store.record(caller.firmId, def.name, id);
    if (!record)
        throwNotFound();
    requireVisible(caller, def, *record);
    checkType(caller, def, *record, false);
    return Reply {200, present(caller, def, *record)};
}

// The answer to a write: the saved record or, where the definition asks for it, the list it
// belongs to, read again after the write. That list is scoped by the saved record's own values of
// the listScope keys; with no such keys it is the whole collection.
Reply Collections::saved(const Caller &caller, const CollectionDef &def, const QJsonObject &record,
                         int status)
{
    if (!def.answersList)
        return Reply {status, present(caller, def, record)};
    RecordQuery query;
    for (const QString &key : def.listScope)
        query.equal.append({key, text(record.value(key))});
    QJsonArray answer;
    for (const QJsonObject &other : m_store.findRecords(caller.firmId, def.name, query))
        answer.append(present(caller, def, other));
    return Reply {status, answer};
}

void Collections::copyPartyDetails(const QString &firmId, QJsonObject &record)
{
    // The document keeps the buyer as issued: the party's GSTIN, state and whole address, unless the body
    // names its own. An address the body sent as the party's street alone gets the city and PIN too.
    const QString partyId = record.value(QStringLiteral("partyId")).toString();
    const auto party =
        partyId.isEmpty() ? std::nullopt : m_store.record(firmId, QStringLiteral("parties"), partyId);
    // A party that does not exist is passed over here; derive() refuses it later in the same
    // request.
    if (!party)
        return;
    const auto missing = [&](const char *key) {
        return record.value(QLatin1String(key)).toString().trimmed().isEmpty();
    };
    const QString gstin = party->value(QStringLiteral("gstin")).toString().trimmed();
    if (missing("partyGstin") && !gstin.isEmpty())
        record.insert(QStringLiteral("partyGstin"), gstin);
    const QString state = party->value(QStringLiteral("stateCode")).toString().trimmed();
    if (missing("stateOfSupply") && !state.isEmpty())
        record.insert(QStringLiteral("stateOfSupply"), state);
    const QString street = party->value(QStringLiteral("billingAddress")).toString().trimmed();
    const QString sent = record.value(QStringLiteral("billingAddress")).toString().trimmed();
    // An address that differs from the party's street is taken as the client's own and kept. This
    // also leaves a completed address alone when the document is saved again, since with the city
    // or PIN added it no longer equals the street.
    if (!sent.isEmpty() && sent != street)
        return;
    QString whole = street;
    const QString city = party->value(QStringLiteral("city")).toString().trimmed();
    const QString pin = party->value(QStringLiteral("pincode")).toString().trimmed();
    // Street S, city C and PIN P give "S, C - P". A city already in the street, in whatever case,
    // is not added twice, nor is a PIN.
    if (!city.isEmpty() && !whole.contains(city, Qt::CaseInsensitive))
        whole += (whole.isEmpty() ? QString() : QStringLiteral(", ")) + city;
    if (!pin.isEmpty() && !whole.contains(pin))
        whole += (whole.isEmpty() ? QString() : QStringLiteral(" - ")) + pin;
    // An address that would grow past 1000 characters is not shortened; the record keeps what it
    // had.
    if (!whole.isEmpty() && whole.size() <= 1000)
        record.insert(QStringLiteral("billingAddress"), whole);
}

// Brings an invoice body to the form that is stored: checks it as sent, completes it from its
// party, and lets the document rules work out its figures. It runs before checkNumber() and
// derive(), and the caller checks the fields again on the result.
void Collections::workDocument(const QString &firmId, const CollectionDef &def, QJsonObject &record,
                               bool paidInFull)
{
    // The body as sent is checked first, so that a refusal names the field the client sent; the editor
    // sends "roundOff" as a flag (round to a whole unit), the stored document keeps the figure.
    QJsonObject sent = record;
    // Taken out of the copy alone: the field check must not see a flag where a figure is expected,
    // while the record keeps the flag for the document rules.
    if (sent.value(QStringLiteral("roundOff")).isBool())
        sent.remove(QStringLiteral("roundOff"));
    checkFields(def.fields, sent);
    keepKnownPaymentModes(record, "paymentMode", "payments");
    copyPartyDetails(firmId, record);
    DocumentRules(m_store).work(firmId, record);
    // What was received is checked against the total worked out from the lines by the document rules' check.
    if (paidInFull) {
        // What is payable, worked out as the document's own figures.
        const double payable = record.value(QStringLiteral("total")).toDouble()
            - record.value(QStringLiteral("tdsAmount")).toDouble()
            - record.value(QStringLiteral("loyaltyAmount")).toDouble();
        // A total of 1000 with 10 of TDS and 50 paid in points gives 940 received. If the
        // deductions exceed the total, the amount stops at zero. This has to follow work(), which
        // settles the total it reads.
        record.insert(QStringLiteral("received"), std::max(0.0, payable));
    }
}

// Builds and stores a new record. Steps that may refuse come before the insert; posting and
// marking the source as converted come after it. `parentId` is empty unless the path named a
// parent, and when given it overrides the parent key in the body.
Reply Collections::create(const Request &request, const Caller &caller, const CollectionDef &def,
                          const QString &parentId)
{
    if (!allows(def.write, caller))
        throwForbidden();
    QJsonObject record = request.bodyObject();
    // Done before the defaults go in, so that a default for one of these keys takes effect and a
    // client's value does not.
    for (const QString &key : serverKeys(def))
        record.remove(key);
    // A till bill names no amount received: it is paid in full at the counter, in its own mode or in the
    // parts it lists.
    const bool paidAtCounter = def.name == QLatin1String("invoices")
        && record.value(QStringLiteral("isCash")).toBool() && !record.contains(QStringLiteral("received"));
    // The server's local day, used where a default reads "$today"; the createdAt stamp further
    // down is in UTC.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (auto it = def.defaults.begin(); it != def.defaults.end(); ++it) {
        // A null counts as not sent here, unlike in update(), where an explicit null stays.
        if (!record.contains(it.key()) || record.value(it.key()).isNull())
            record.insert(it.key(),
                          it.value() == QJsonValue(QStringLiteral("$today")) ? QJsonValue(today)
                                                                             : it.value());
    }
    // Set before checkNumber(), which uses the id to leave the record itself out of the duplicate
    // search.
    record.insert(kId, Store::newId());
    if (!parentId.isEmpty())
        record.insert(def.parentKey, parentId);
    // Follows the defaults, so a type filled in by default is checked like one that was sent.
    checkType(caller, def, record, true);
    checkDate(def, record);
    checkBooksOpen(caller.firmId, def, record);
    if (def.name == QLatin1String("invoices"))
        workDocument(caller.firmId, def, record, paidAtCounter);
    // The second check for an invoice: workDocument() checked the body as sent, this one checks
    // the figures that were worked out since.
    checkFields(def.fields, record);
    checkRequired(def, record);
    // This is the login that list() matches when it narrows files to the caller's own.
    if (isDocument(def) || def.name == QLatin1String("files"))
        record.insert(QStringLiteral("createdBy"), caller.userId);
    // A salesman kept to his own parties keeps the parties he adds.
    if (def.name == QLatin1String("parties") && ownDataOnly(caller))
        record.insert(QStringLiteral("assignedUserId"), caller.userId);
    checkNumber(caller.firmId, def, record);
    checkConversion(caller, def, record);
    checkOpeningHeld(caller.firmId, def, std::nullopt, record);
    derive(caller, def, record, std::nullopt);
    if (def.name == QLatin1String("invoices"))
        DocumentRules(m_store).checkStock(caller.firmId, std::nullopt, record);
    record.insert(QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    // The last step before storing: createdAt and the derived values are already in the record, so
    // the text holds them.
    const QByteArray json = checkRecord(def, record);
    // Kept to compare with the answer at the end, so that the stored text is reused only when the
    // answer equals what was written.
    const QJsonObject stored = record;
    m_store.insertRecord(caller.firmId, def.name, record, json);
    queueTallyVoucher(m_store, caller.firmId, def.name, std::nullopt, record);
    if (def.name == QLatin1String("invoices")) {
        DocumentRules(m_store).post(caller.firmId, std::nullopt, record);
        DocumentRules(m_store).markConverted(caller.firmId, record);
    }
    Reply reply = saved(caller, def, record, 201);
    // An answer that is the record as stored goes out as the text just stored, not written out again.
    if (reply.body.isObject() && reply.body.toObject() == stored)
        reply.raw = json;
    return reply;
}

// Builds the new version from the stored record and the body, then puts it through nearly the same
// checks as create(). The stored version is kept throughout, because balances, stock and postings
// depend on what changed between the two.
Reply Collections::update(const Request &request, const Caller &caller, const CollectionDef &def,
                          const QString &id)
{
    if (!allows(def.write, caller))
        throwForbidden();
    const auto stored = m_store.record(caller.firmId, def.name, id);
    if (!stored)
        throwNotFound();
    requireVisible(caller, def, *stored);
    checkType(caller, def, *stored, true);
    checkBooksOpen(caller.firmId, def, *stored);
    const QJsonObject body = request.bodyObject();
    QJsonObject record;
    // PATCH lays the body's keys over the stored record, and an explicit null overwrites. Another
    // verb replaces the record, so a key the body leaves out is gone unless one of the rules below
    // brings it back.
    if (def.updateVerb == QLatin1String("PATCH")) {
        record = *stored;
        for (auto it = body.begin(); it != body.end(); ++it)
            record.insert(it.key(), it.value());
    } else {
        record = body;
        for (auto it = def.defaults.begin(); it != def.defaults.end(); ++it) {
            // The stored value is kept, not the default: leaving out a field that has a default
            // must not reset it. If the stored record lacks the key too, inserting the undefined
            // value leaves it absent.
            if (!record.contains(it.key()))
                record.insert(it.key(), stored->value(it.key()));
        }
        // A replaced record stays under its parent, whatever parent the body names.
        if (!def.parentKey.isEmpty())
            record.insert(def.parentKey, stored->value(def.parentKey));
    }
    // What the service keeps stays as stored, whatever the body says.
    for (const QString &key : serverKeys(def)) {
        // A key the stored record lacks is removed, so a body cannot bring in a createdBy that was
        // not there.
        if (stored->contains(key))
            record.insert(key, stored->value(key));
        else
            record.remove(key);
    }
    // A caller kept to his own parties cannot hand one to someone else. Set before derive(), which
    // takes assignedUserName from it.
    if (def.name == QLatin1String("parties") && ownDataOnly(caller))
        record.insert(QStringLiteral("assignedUserId"), stored->value(QStringLiteral("assignedUserId")));
    record.insert(kId, id);
    checkType(caller, def, record, true);
    checkDate(def, record);
    checkBooksOpen(caller.firmId, def, record);
    if (def.name == QLatin1String("invoices"))
        workDocument(caller.firmId, def, record);
    checkFields(def.fields, record);
    checkRequired(def, record);
    checkNumber(caller.firmId, def, record);
    checkOpeningHeld(caller.firmId, def, stored, record);
    derive(caller, def, record, stored);
    if (def.name == QLatin1String("invoices"))
        DocumentRules(m_store).checkStock(caller.firmId, stored, record);
    record.insert(QStringLiteral("updatedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    const QByteArray json = checkRecord(def, record);
    m_store.updateRecord(caller.firmId, def.name, record, json);
    // A renumbered document's old number stays spent, as a deleted one's does.
    if (numberKey(text(stored->value(QStringLiteral("number"))))
        != numberKey(text(record.value(QStringLiteral("number")))))
        keepDeletedNumber(caller.firmId, def, *stored);
    queueTallyVoucher(m_store, caller.firmId, def.name, stored, record);
    if (def.name == QLatin1String("invoices"))
        DocumentRules(m_store).post(caller.firmId, stored, record);
    return saved(caller, def, record, 200);
}

// Writes a record found by its key and not by id: a match is merged and updated, otherwise a new
// record is inserted, and both answer 200. Unlike create(), it fills in no defaults and calls
// neither checkNumber() nor derive().
Reply Collections::upsert(const Request &request, const Caller &caller, const CollectionDef &def)
{
    if (!allows(def.write, caller))
        throwForbidden();
    QJsonObject record = request.bodyObject();
    for (const QString &key : serverKeys(def))
        record.remove(key);
    checkFields(def.fields, record);
    checkRequired(def, record);
    const QString key = text(record.value(def.upsertKey)).trimmed();
    for (const QJsonObject &existing : m_store.records(caller.firmId, def.name)) {
        // Case does not matter: "Box" sent against a stored "box" updates that record and stores
        // the new spelling.
        if (text(existing.value(def.upsertKey)).compare(key, Qt::CaseInsensitive) == 0) {
            // Fields the body does not name stay as stored. The id and createdAt survive because
            // they were stripped from the body above.
            QJsonObject merged = existing;
            for (auto it = record.begin(); it != record.end(); ++it)
                merged.insert(it.key(), it.value());
            merged.insert(QStringLiteral("updatedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
            checkRecord(def, merged);
            m_store.updateRecord(caller.firmId, def.name, merged);
            return saved(caller, def, merged, 200);
        }
    }
    record.insert(kId, Store::newId());
    record.insert(QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    checkRecord(def, record);
    m_store.insertRecord(caller.firmId, def.name, record);
    return saved(caller, def, record, 200);
}

// Deletes a record after the same sight and closed-books checks as a change. What follows the
// delete works from the copy read at the start, since the store no longer has the record.
Reply Collections::remove(const Caller &caller, const CollectionDef &def, const QString &id)
{
    if (!allows(def.write, caller))
        throwForbidden();
    const auto stored = m_store.record(caller.firmId, def.name, id);
    if (!stored)
        throwNotFound();
    requireVisible(caller, def, *stored);
    checkType(caller, def, *stored, false);
    checkBooksOpen(caller.firmId, def, *stored);
    // With nothing on the after side, a record whose opening lies in the closed period and is not
    // zero cannot be deleted.
    checkOpeningHeld(caller.firmId, def, stored, std::nullopt);
    // Has to come before the delete, as it may refuse it.
    refuseWhileNamed(m_store, caller.firmId, def.name, *stored);
    m_store.deleteRecord(caller.firmId, def.name, id);
    keepDeletedNumber(caller.firmId, def, *stored);
    if (const std::optional<DeletedEntry> entry = deletedEntryOf(def, *stored))
        auditDeletion(m_store, caller, *entry);
    queueTallyVoucher(m_store, caller.firmId, def.name, stored, std::nullopt);
    // A document gives back what it moved first, from its own stock entries; then what named the deleted
    // record follows the links; a document it was made from that no other now stands converted into is open
    // again.
    if (def.name == QLatin1String("invoices"))
        DocumentRules(m_store).post(caller.firmId, stored, std::nullopt);
    followDelete(m_store, caller.firmId, def.name, *stored);
    if (def.name == QLatin1String("invoices"))
        DocumentRules(m_store).reopenSource(caller.firmId, *stored);
    return Reply {200, QJsonObject {{QStringLiteral("ok"), true}}};
}

} // namespace orvane::devserver
