/*
 * Serves list, read, create, update, upsert and delete requests for the collections in
 * collection_defs.cpp with one shared set of handlers. route matches the path against that table
 * and picks the handler, which checks the caller's access before it touches records of the
 * caller's firm. Create and update run the type, required-field and number checks and then derive,
 * which fills computed fields, before the store is written, so a refused request changes nothing.
 * Records go out through present, which adds counts that are not stored.
 */
#include "collections.h"

#include "collection_defs.h"
#include "store.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace orvane::devserver {

namespace {

// Uploads are limited to 5 MiB, as the client's upload picker is.
constexpr qsizetype kMaxFileBytes = 5242880;

// Names that list does not treat as record fields. Other query names are compared with the field
// of that name, so without this a from date would be matched against a field called from.
const QStringList kReservedQuery {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("unpaid"),
                                  QStringLiteral("limit")};

QString text(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Fifteen significant digits keep 0.1 as 0.1 and whole numbers of up to 15 digits in plain
    // form; 1000000000000000, with 16, becomes 1e+15.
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

// Compares whole segments, so items does not match items-old. The size test keeps the index in the
// loop within range.
bool startsWith(const QStringList &segments, const QStringList &prefix)
{
    if (segments.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (segments[i] != prefix[i])
            return false;
    }
    return true;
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

// Returns nullopt where no definition or verb fits, while refusals and missing records are thrown.
// In the second loop the first definition whose path matches decides, and later ones are not
// tried.
std::optional<Reply> Collections::route(const Request &request, const Caller &caller)
{
    const QStringList &seg = request.segments;
    const QString &m = request.method;

    // "<parent>/{id}/<sub>": the records of one parent.
    for (const CollectionDef &def : collectionDefs()) {
        // This pass has to come first: the second loop would match loan-accounts/{id}/transactions
        // to loan-accounts, find two segments left over and return nullopt.
        if (def.parentPath.isEmpty() || seg.size() != 3 || seg[0] != def.parentPath || seg[2] != def.subPath)
            continue;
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
        if (!startsWith(seg, prefix))
            continue;
        const QStringList rest = seg.mid(prefix.size());
        if (rest.isEmpty()) {
            if (m == QLatin1String("GET"))
                return list(request, caller, def, {});
            // A collection with a parent takes new records through the parent's URL, and one with
            // an upsertKey through PUT, so neither accepts a plain POST.
            if (m == QLatin1String("POST") && def.parentPath.isEmpty() && def.upsertKey.isEmpty())
                return create(request, caller, def, {});
            if (m == QLatin1String("PUT") && !def.upsertKey.isEmpty())
                return upsert(request, caller, def);
            return std::nullopt;
        }
        if (rest.size() != 1)
            return std::nullopt;
        // Has to be tested before the plain GET below, which would take next-number for a record
        // id.
        if (m == QLatin1String("GET") && rest[0] == QLatin1String("next-number") && !def.numbered.isEmpty()) {
            if (!allows(def.read, caller))
                throwForbidden();
            QString type = request.queryValue(QStringLiteral("type"));
            if (!def.typeKey.isEmpty()) {
                if (!def.types.contains(type))
                    throwBadRequest(QStringLiteral("Unknown type: ") + type);
                if (caller.isSalesman() && def.restrictedTypes.contains(type))
                    throwForbidden();
            }
            // The number is a suggestion and nothing is reserved. Two callers can be told the same
            // one; checkNumber looks for a clash on saving.
            return Reply {200,
                          QJsonObject {{QStringLiteral("number"), nextNumber(caller.firmId, def, type)}}};
        }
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

// With writing set, the type has to be one the definition lists; without it, a stored record of an
// unlisted type can still be read or deleted. A salesman is refused restricted types either way.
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

// Works on the text form, so 0 and false count as given, while null, a string of spaces, an array
// or an object counts as missing.
void Collections::checkRequired(const CollectionDef &def, const QJsonObject &record)
{
    for (const QString &key : def.required) {
        if (text(record.value(key)).trimmed().isEmpty())
            throwBadRequest(key + QStringLiteral(" is required."));
    }
}

// Adds one to the highest plain number behind the prefix among records of the same type, so gaps
// are not refilled. With prefix INV- and the numbers INV-3, INV-007 and INV-9A, the tail 9A is
// skipped, 007 counts as 7 and the result is INV-8.
QString Collections::nextNumber(const QString &firmId, const CollectionDef &def, const QString &type)
{
    QString prefix;
    if (def.numbered == QLatin1String("invoices") || def.numbered == QLatin1String("payments")) {
        const QJsonObject settings =
            m_store.firm(firmId).value_or(QJsonObject()).value(QStringLiteral("settings")).toObject();
        const QString key =
            def.numbered == QLatin1String("payments") ? QStringLiteral("payment_") + type : type;
        prefix = settings.value(QStringLiteral("prefixes")).toObject().value(key).toString();
        // A sale without its own entry in prefixes falls back on invoicePrefix; other types then
        // go without a prefix.
        if (prefix.isEmpty() && type == QLatin1String("sale"))
            prefix = settings.value(QStringLiteral("invoicePrefix")).toString();
    }
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    qint64 highest = 0;
    for (const QJsonObject &record : m_store.records(firmId, def.name)) {
        if (!def.typeKey.isEmpty() && record.value(def.typeKey).toString() != type)
            continue;
        const QString number = record.value(QStringLiteral("number")).toString();
        if (!number.startsWith(prefix))
            continue;
        const QString tail = number.mid(prefix.size());
        // toLongLong gives 0 for a number beyond 64 bits, so such a tail does not raise the
        // highest.
        if (digits.match(tail).hasMatch())
            highest = std::max(highest, tail.toLongLong());
    }
    return prefix + QString::number(highest + 1);
}

// Fills in a missing number or looks for a clash with a given one, ignoring case, so inv-7 clashes
// with INV-7. The record must already hold its id: the search skips that id, or an update would
// collide with its own stored copy.
void Collections::checkNumber(const QString &firmId, const CollectionDef &def, QJsonObject &record)
{
    if (def.numbered.isEmpty())
        return;
    const QString type = def.typeKey.isEmpty() ? QString() : record.value(def.typeKey).toString();
    const QString number = record.value(QStringLiteral("number")).toString().trimmed();
    if (number.isEmpty()) {
        record.insert(QStringLiteral("number"), nextNumber(firmId, def, type));
        return;
    }
    record.insert(QStringLiteral("number"), number);
    const QString id = record.value(QStringLiteral("id")).toString();
    for (const QJsonObject &other : m_store.records(firmId, def.name)) {
        if (other.value(QStringLiteral("id")).toString() == id)
            continue;
        if (!def.typeKey.isEmpty() && other.value(def.typeKey).toString() != type)
            continue;
        if (other.value(QStringLiteral("number")).toString().compare(number, Qt::CaseInsensitive) == 0)
            throwNumberUsed(number);
    }
}

void Collections::derive(const QString &firmId, const CollectionDef &def, QJsonObject &record)
{
    const QString partyId = record.value(QStringLiteral("partyId")).toString();
    if (!partyId.isEmpty()
        && (def.name == QLatin1String("invoices") || def.name == QLatin1String("payments"))) {
        const auto party = m_store.record(firmId, QStringLiteral("parties"), partyId);
        if (!party)
            throwBadRequest(QStringLiteral("The party does not exist."));
        record.insert(QStringLiteral("partyName"), party->value(QStringLiteral("name")));
    }
    if (def.name == QLatin1String("invoices")) {
        // Matters for an invoice without a partyId: a name the client sent stays, and a missing
        // one becomes an empty string.
        if (!record.contains(QStringLiteral("partyName")))
            record.insert(QStringLiteral("partyName"), QString());
        const double total = record.value(QStringLiteral("total")).toDouble();
        const double received = record.value(QStringLiteral("received")).toDouble();
        // Replaces a balance sent by the client: total 1000 and received 400 give 600. The unpaid
        // filter in list and the dashboard read this field.
        record.insert(QStringLiteral("balance"), total - received);
    } else if (def.name == QLatin1String("parties")) {
        // Set only when absent. A PATCH starts from the stored record, so the balance survives it;
        // stockQty of items and the balance of bank accounts follow the same rule.
        if (!record.contains(QStringLiteral("balance")))
            record.insert(QStringLiteral("balance"),
                          record.value(QStringLiteral("openingBalance")).toDouble());
    } else if (def.name == QLatin1String("items")) {
        if (!record.contains(QStringLiteral("stockQty")))
            record.insert(QStringLiteral("stockQty"), record.value(QStringLiteral("openingQty")).toDouble());
    } else if (def.name == QLatin1String("files")) {
        // The bytes travel as standard Base64; the size is the service's own count of them.
        const QJsonValue data = record.value(QStringLiteral("dataBase64"));
        if (!data.isString())
            throwBadRequest(QStringLiteral("dataBase64 is required."));
        // The abort option makes a stray character fail the decoding; by default Qt skips such
        // characters and returns what is left.
        const auto bytes = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes)
            throwBadRequest(QStringLiteral("dataBase64 is not valid Base64."));
        // The limit applies to the decoded bytes: 5242880 of them arrive as 6990508 Base64
        // characters.
        if (bytes.decoded.size() > kMaxFileBytes)
            throw HttpError(413, QStringLiteral("That file or request is too large."),
                            QStringLiteral("too_large"));
        record.insert(QStringLiteral("size"), static_cast<double>(bytes.decoded.size()));
    } else if (def.name == QLatin1String("attachments")) {
        const auto file = m_store.record(firmId, QStringLiteral("files"),
                                         record.value(QStringLiteral("fileId")).toString());
        if (!file)
            throwBadRequest(QStringLiteral("The file does not exist."));
        for (const char *key : {"name", "mimeType", "size"})
            record.insert(QLatin1String(key), file->value(QLatin1String(key)));
    } else if (def.name == QLatin1String("bank-accounts")) {
        if (!record.contains(QStringLiteral("balance")))
            record.insert(QStringLiteral("balance"),
                          record.value(QStringLiteral("openingBalance")).toDouble());
    }
}

// Works on a copy, so the counts are not written back. They are counted anew for each record
// shown: a list of 20 groups over 500 parties means 10000 comparisons.
QJsonObject Collections::present(const QString &firmId, const CollectionDef &def, const QJsonObject &record)
{
    const auto countWhere = [&](const QString &collection, const QString &key) {
        const QString id = record.value(QStringLiteral("id")).toString();
        const QList<QJsonObject> all = m_store.records(firmId, collection);
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const QJsonObject &other) {
            return other.value(key).toString() == id;
        }));
    };
    QJsonObject result = record;
    if (def.name == QLatin1String("party-groups"))
        result.insert(QStringLiteral("partyCount"),
                      countWhere(QStringLiteral("parties"), QStringLiteral("groupId")));
    else if (def.name == QLatin1String("categories"))
        result.insert(QStringLiteral("itemCount"),
                      countWhere(QStringLiteral("items"), QStringLiteral("categoryId")));
    return result;
}

Reply Collections::list(const Request &request, const Caller &caller, const CollectionDef &def,
                        const QString &parentId)
{
    if (!allows(def.read, caller))
        throwForbidden();
    const QString from = request.queryValue(QStringLiteral("from"));
    const QString to = request.queryValue(QStringLiteral("to"));
    const bool unpaid = request.queryValue(QStringLiteral("unpaid")) == QLatin1String("true");
    // Asking for a restricted type by name is refused outright; without a type in the query, keep
    // leaves such records out silently.
    if (!def.typeKey.isEmpty() && caller.isSalesman()
        && def.restrictedTypes.contains(request.queryValue(def.typeKey)))
        throwForbidden();

    QList<QJsonObject> records = m_store.records(caller.firmId, def.name);
    QJsonArray answer;
    const auto keep = [&](const QJsonObject &record) {
        if (!parentId.isEmpty() && record.value(def.parentKey).toString() != parentId)
            return false;
        if (!def.typeKey.isEmpty() && caller.isSalesman()
            && def.restrictedTypes.contains(record.value(def.typeKey).toString()))
            return false;
        for (const auto &[key, value] : request.query) {
            if (kReservedQuery.contains(key) || value.isEmpty() || value == QLatin1String("all"))
                continue;
            // Compared as text, so isCash=false matches the JSON value false. A record without the
            // field is dropped.
            if (text(record.value(key)) != value)
                return false;
        }
        if (!def.dateKey.isEmpty()) {
            const QString date = record.value(def.dateKey).toString();
            // ISO dates sort correctly as strings, and both ends are included. A record without a
            // date is dropped by from but passes when only to is given.
            if ((!from.isEmpty() && date < from) || (!to.isEmpty() && date > to))
                return false;
        }
        // The margin absorbs floating-point remainders: a balance of 0.004 counts as settled, 0.01
        // as unpaid. A record without a balance counts as settled too.
        return !unpaid || record.value(QStringLiteral("balance")).toDouble() > 0.005;
    };
    if (!def.dateKey.isEmpty()) {
        // Dated records newest first; records of one day latest written first.
        std::reverse(records.begin(), records.end());
        // The sort has to be stable, or the reversal above would be lost among equal dates. A and
        // B, saved in that order on one day, come out as B, A.
        std::stable_sort(records.begin(), records.end(), [&def](const QJsonObject &a, const QJsonObject &b) {
            return a.value(def.dateKey).toString() > b.value(def.dateKey).toString();
        });
    }
    for (const QJsonObject &record : records) {
        if (keep(record))
            answer.append(present(caller.firmId, def, record));
    }
    return Reply {200, answer};
}

Reply Collections::get(const Caller &caller, const CollectionDef &def, const QString &id)
{
    if (!allows(def.read, caller))
        throwForbidden();
    const auto record = m_store.record(caller.firmId, def.name, id);
    if (!record)
        throwNotFound();
    checkType(caller, def, *record, false);
    return Reply {200, present(caller.firmId, def, *record)};
}

// Call this after the store is written: for an answersList collection it reads the records back,
// and the new one has to be among them. They come in store order, without the sorting of list.
Reply Collections::saved(const Caller &caller, const CollectionDef &def, const QJsonObject &record,
                         int status)
{
    if (!def.answersList)
        return Reply {status, present(caller.firmId, def, record)};
    QJsonArray answer;
    for (const QJsonObject &other : m_store.records(caller.firmId, def.name)) {
        // all_of over an empty listScope is true, so without a scope the whole collection is sent.
        const bool sameScope =
            std::all_of(def.listScope.begin(), def.listScope.end(),
                        [&](const QString &key) { return other.value(key) == record.value(key); });
        if (sameScope)
            answer.append(present(caller.firmId, def, other));
    }
    return Reply {status, answer};
}

// The order matters: defaults come before the checks because one may supply the type, the id comes
// before checkNumber because that compares ids, and derive comes last because it reads the
// filled-in fields. Fields sent as null get their default too.
Reply Collections::create(const Request &request, const Caller &caller, const CollectionDef &def,
                          const QString &parentId)
{
    if (!allows(def.write, caller))
        throwForbidden();
    QJsonObject record = request.bodyObject();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (auto it = def.defaults.begin(); it != def.defaults.end(); ++it) {
        if (!record.contains(it.key()) || record.value(it.key()).isNull())
            record.insert(it.key(),
                          it.value() == QJsonValue(QStringLiteral("$today")) ? QJsonValue(today)
                                                                             : it.value());
    }
    record.insert(QStringLiteral("id"), Store::newId());
    if (!parentId.isEmpty())
        record.insert(def.parentKey, parentId);
    checkType(caller, def, record, true);
    checkRequired(def, record);
    checkNumber(caller.firmId, def, record);
    derive(caller.firmId, def, record);
    record.insert(QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    m_store.insertRecord(caller.firmId, def.name, record);
    return saved(caller, def, record, 201);
}

Reply Collections::update(const Request &request, const Caller &caller, const CollectionDef &def,
                          const QString &id)
{
    if (!allows(def.write, caller))
        throwForbidden();
    const auto stored = m_store.record(caller.firmId, def.name, id);
    if (!stored)
        throwNotFound();
    // The stored type is checked as well as the new one below; otherwise a salesman could change a
    // purchase by sending it back as a sale.
    checkType(caller, def, *stored, true);
    const QJsonObject body = request.bodyObject();
    QJsonObject record;
    if (def.updateVerb == QLatin1String("PATCH")) {
        record = *stored;
        for (auto it = body.begin(); it != body.end(); ++it)
            record.insert(it.key(), it.value());
    } else {
        record = body;
        // Of the stored fields, those with a default, the parent key and createdAt carry over;
        // others missing from the body are dropped. An expense sent without a date thus keeps its
        // stored one, where create would put today's.
        for (auto it = def.defaults.begin(); it != def.defaults.end(); ++it) {
            if (!record.contains(it.key()))
                record.insert(it.key(), stored->value(it.key()));
        }
        if (!def.parentKey.isEmpty())
            record.insert(def.parentKey, stored->value(def.parentKey));
        record.insert(QStringLiteral("createdAt"), stored->value(QStringLiteral("createdAt")));
    }
    record.insert(QStringLiteral("id"), id);
    checkType(caller, def, record, true);
    checkRequired(def, record);
    checkNumber(caller.firmId, def, record);
    derive(caller.firmId, def, record);
    m_store.updateRecord(caller.firmId, def.name, record);
    return saved(caller, def, record, 200);
}

// Changes the record whose key matches, ignoring case, or adds a new one, with status 200 for
// both. Types, numbering, defaults and derive play no part here, so a definition with an upsertKey
// should not depend on them.
Reply Collections::upsert(const Request &request, const Caller &caller, const CollectionDef &def)
{
    if (!allows(def.write, caller))
        throwForbidden();
    QJsonObject record = request.bodyObject();
    checkRequired(def, record);
    const QString key = text(record.value(def.upsertKey)).trimmed();
    for (const QJsonObject &existing : m_store.records(caller.firmId, def.name)) {
        if (text(existing.value(def.upsertKey)).compare(key, Qt::CaseInsensitive) == 0) {
            QJsonObject merged = existing;
            for (auto it = record.begin(); it != record.end(); ++it) {
                // The stored id has to survive the merge, since updateRecord gets no other id to
                // go by.
                if (it.key() != QLatin1String("id"))
                    merged.insert(it.key(), it.value());
            }
            m_store.updateRecord(caller.firmId, def.name, merged);
            return saved(caller, def, merged, 200);
        }
    }
    record.insert(QStringLiteral("id"), Store::newId());
    m_store.insertRecord(caller.firmId, def.name, record);
    return saved(caller, def, record, 200);
}

// The record is read before it is deleted because its type decides whether a salesman may remove
// it, and because a missing one has to answer not found.
Reply Collections::remove(const Caller &caller, const CollectionDef &def, const QString &id)
{
    if (!allows(def.write, caller))
        throwForbidden();
    const auto stored = m_store.record(caller.firmId, def.name, id);
    if (!stored)
        throwNotFound();
    checkType(caller, def, *stored, false);
    m_store.deleteRecord(caller.firmId, def.name, id);
    return Reply {200, QJsonObject {{QStringLiteral("ok"), true}}};
}

} // namespace orvane::devserver
