#include "party_routes.h"

#include "collection_defs.h"
#include "collections.h"
#include "http_types.h"
#include "store.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

namespace {

const QString kParties = QStringLiteral("parties");
const QString kGroups = QStringLiteral("party-groups");

// The shown type and the sign with which a document moves what the party owes the firm.
struct DocumentKind
{
    const char *type;
    const char *label;
    int sign; // 0: takes no part in the balance
};

constexpr DocumentKind kDocumentKinds[] = {
    {"sale", "Sale", 1},
    {"purchase", "Purchase", -1},
    {"estimate", "Estimate", 0},
    {"sale_order", "Sale Order", 0},
    {"delivery_challan", "Delivery Challan", 0},
    {"proforma", "Proforma Invoice", 0},
    {"credit_note", "Credit Note", -1},
    {"purchase_order", "Purchase Order", 0},
    {"debit_note", "Debit Note", 1},
};

const DocumentKind *documentKind(const QString &type)
{
    for (const DocumentKind &kind : kDocumentKinds) {
        if (type == QLatin1String(kind.type))
            return &kind;
    }
    return nullptr;
}

void checkGstin(QJsonObject &body)
{
    const QJsonValue value = body.value(s("gstin"));
    if (!value.isString())
        return;
    // Text too long for the field is refused by the field check itself, which names the field.
    if (value.toString().size() > 15)
        return;
    const QString gstin = value.toString().trimmed().toUpper();
    static const QRegularExpression pattern(s("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$"));
    if (!gstin.isEmpty() && !pattern.match(gstin).hasMatch())
        throw HttpError(400, s("GSTIN must be 15 characters, like 27AAACA1234C1Z5"), s("invalid_gstin"));
    body.insert(s("gstin"), gstin);
}

} // namespace

PartyRoutes::PartyRoutes(Store &store, Collections &collections)
    : m_store(store)
    , m_collections(collections)
{ }

std::optional<Reply> PartyRoutes::route(const Request &request, const Caller &caller)
{
    const QStringList &seg = request.segments;
    if (seg.isEmpty())
        return std::nullopt;
    const QString &method = request.method;
    if (seg[0] == kParties) {
        if (seg.size() == 3 && seg[2] == QLatin1String("transactions") && method == QLatin1String("GET"))
            return transactions(caller, seg[1]);
        const bool writes = (seg.size() == 1 && method == QLatin1String("POST"))
            || (seg.size() == 2 && method == QLatin1String("PATCH"));
        if (!writes || !request.body.isObject())
            return std::nullopt;
        Request checked = request;
        QJsonObject body = request.body.toObject();
        checkGstin(body);
        checked.body = body;
        return m_collections.route(checked, caller);
    }
    if (seg[0] == kGroups && seg.size() == 2
        && (method == QLatin1String("PATCH") || method == QLatin1String("DELETE"))) {
        std::optional<Reply> reply = m_collections.route(request, caller);
        if (reply && reply->status >= 200 && reply->status < 300)
            followGroup(caller.firmId, seg[1]);
        return reply;
    }
    return std::nullopt;
}

void PartyRoutes::followGroup(const QString &firmId, const QString &groupId)
{
    const std::optional<QJsonObject> group = m_store.record(firmId, kGroups, groupId);
    RecordQuery query;
    query.equal.append({s("groupId"), groupId});
    for (QJsonObject party : m_store.findRecords(firmId, kParties, query)) {
        if (group) {
            party.insert(s("groupName"), group->value(s("name")));
        } else {
            party.remove(s("groupId"));
            party.remove(s("groupName"));
        }
        m_store.updateRecord(firmId, kParties, party);
    }
}

Reply PartyRoutes::transactions(const Caller &caller, const QString &partyId)
{
    const std::optional<QJsonObject> party = m_store.record(caller.firmId, kParties, partyId);
    const bool ownOnly = keepsToOwnData(m_store, caller);
    if (!party || (ownOnly && party->value(s("assignedUserId")).toString() != caller.userId))
        throwNotFound();

    struct Row
    {
        QJsonObject json;
        double movement = 0;
        QString date;
        QString written;
    };
    QList<Row> rows;
    RecordQuery query;
    query.partyId = partyId;
    if (ownOnly)
        query.createdBy = caller.userId;
    for (const QJsonObject &doc : m_store.findRecords(caller.firmId, s("invoices"), query)) {
        const QString type = doc.value(s("type")).toString();
        const DocumentKind *kind = documentKind(type);
        if (!kind)
            continue;
        const double total = doc.value(s("total")).toDouble();
        const double received = doc.value(s("received")).toDouble();
        Row row;
        row.date = doc.value(s("invoiceDate")).toString();
        row.written = doc.value(s("createdAt")).toString();
        // What the document moved the party's balance by: TDS withheld and loyalty redeemed are settled too.
        row.movement = kind->sign
            * (total - received - doc.value(s("tdsAmount")).toDouble()
               - doc.value(s("loyaltyAmount")).toDouble());
        row.json = QJsonObject {{s("id"), doc.value(s("id"))},
                                {s("kind"), type},
                                {s("type"), QString::fromLatin1(kind->label)},
                                {s("number"), doc.value(s("number"))},
                                {s("date"), row.date},
                                {s("total"), total}};
        rows.append(row);
    }
    for (const QJsonObject &payment : m_store.findRecords(caller.firmId, s("payments"), query)) {
        const bool in = payment.value(s("type")).toString() == QLatin1String("in");
        const double amount = payment.value(s("amount")).toDouble();
        // A payment in another currency moves the balance by its value in rupees.
        const QJsonValue base = payment.value(s("baseAmount"));
        const double rupees = base.isDouble() ? base.toDouble() : amount;
        Row row;
        row.date = payment.value(s("paymentDate")).toString();
        row.written = payment.value(s("createdAt")).toString();
        row.movement = in ? -rupees : rupees;
        row.json = QJsonObject {{s("id"), payment.value(s("id"))},
                                {s("kind"), in ? s("payment_in") : s("payment_out")},
                                {s("type"), in ? s("Payment-In") : s("Payment-Out")},
                                {s("number"), payment.value(s("number"))},
                                {s("date"), row.date},
                                {s("total"), amount}};
        rows.append(row);
    }
    // Oldest first; on one day in the order written.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.date != b.date ? a.date < b.date : a.written < b.written;
    });

    const double opening = party->value(s("openingBalance")).toDouble();
    double balance = opening;
    QJsonArray answer;
    answer.append(QJsonObject {{s("kind"), s("opening")},
                               {s("type"), s("Opening Balance")},
                               {s("date"), party->value(s("openingBalanceDate"))},
                               {s("total"), std::abs(opening)},
                               {s("balance"), opening}});
    for (Row &row : rows) {
        balance += row.movement;
        row.json.insert(s("balance"), balance);
        answer.append(row.json);
    }
    return Reply {200, answer};
}

} // namespace orvane::devserver
