#include "routes/party_routes.h"

#include "books/salesman_rule.h"
#include "http/http_types.h"
#include "routes/collections.h"
#include "store/books_tables.h"
#include "store/collection_defs.h"
#include "store/json_rows.h"
#include "store/store.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include "data/models/money.h"

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

namespace {

const QString kParties = QStringLiteral("parties");
const QString kGroups = QStringLiteral("party-groups");

// The shown type and the sign with which a document moves what the party owes the firm.
struct DocumentKind
{
    QByteArrayView type;
    QByteArrayView label;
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

const DocumentKind *documentKind(QByteArrayView type)
{
    for (const DocumentKind &kind : kDocumentKinds) {
        if (type == kind.type)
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

std::optional<Reply> PartyRoutes::checkedWrite(const Request &request, const Caller &caller)
{
    if (!request.body.isObject())
        return std::nullopt;
    Request checked = request;
    QJsonObject body = request.body.toObject();
    checkGstin(body);
    checked.body = body;
    return m_collections.route(checked, caller);
}

std::optional<Reply> PartyRoutes::groupChanged(const Request &request, const Caller &caller)
{
    std::optional<Reply> reply = m_collections.route(request, caller);
    if (reply && reply->status >= 200 && reply->status < 300)
        followGroup(caller.firmId, request.segments[1]);
    return reply;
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

Reply PartyRoutes::transactions(const Request &request, const Caller &caller)
{
    const QString &partyId = request.segments[1];
    const std::optional<QJsonObject> party = m_store.record(caller.firmId, kParties, partyId);
    const bool ownOnly = keepsToOwnData(m_store, caller);
    if (!party || (ownOnly && party->value(s("assignedUserId")).toString() != caller.userId))
        throwNotFound();

    const double opening = party->value(s("openingBalance")).toDouble();
    double balance = opening;
    // Written out as they are worked out, with their keys in order as every other answer writes them.
    JsonRows rows;
    rows.begin();
    rows.money("balance", opening);
    const QJsonValue openingDate = party->value(s("openingBalanceDate"));
    if (openingDate.isString())
        rows.text("date", openingDate.toString());
    else if (openingDate.isNull())
        rows.null("date");
    rows.text("kind", s("opening"));
    rows.money("total", std::abs(opening));
    rows.text("type", s("Opening Balance"));
    rows.end();

    // The party's documents and payments in their order (by day, then as written), read from their own rows
    // alone: no record is read. A salesman sees every entry of a party he sees but its purchase side, so that
    // the balance he is shown is what these come to.
    QStringList kindsLeftOut;
    if (caller.isSalesman())
        kindsLeftOut = salesmanUnreadKinds();
    BooksTables(m_store).partyEntries(
        caller.firmId, partyId, kindsLeftOut, [&](const BooksTables::PartyEntry &entry) {
            QByteArrayView kindName;
            QByteArrayView label;
            if (entry.payment) {
                // A payment in another currency moves the balance by its value in rupees.
                const bool in = entry.kind == QByteArrayView("in");
                kindName = in ? QByteArrayView("payment_in") : QByteArrayView("payment_out");
                label = in ? QByteArrayView("Payment-In") : QByteArrayView("Payment-Out");
                balance += in ? -entry.paid : entry.paid;
            } else {
                const DocumentKind *document = documentKind(entry.kind);
                if (!document)
                    return;
                kindName = document->type;
                label = document->label;
                // What the document moved the party's balance by: TDS withheld and loyalty redeemed are
                // settled with what was received.
                balance += document->sign * (entry.total - entry.paid);
            }
            rows.begin();
            rows.money("balance", roundMoney(balance));
            rows.text("date", entry.date);
            rows.text("id", entry.id);
            rows.text("kind", kindName);
            if (entry.number)
                rows.text("number", *entry.number);
            rows.money("total", entry.total);
            rows.text("type", label);
            rows.end();
        });
    Reply reply;
    reply.raw = rows.finish();
    return reply;
}

} // namespace orvane::devserver
