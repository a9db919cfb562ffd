/*
 * Adds to the general handling of collections what parties need: a checked GSTIN on writes, group
 * names kept in step on the parties, and a party's statement with its running balance. route()
 * passes the writes on to Collections, correcting the body before a party is written and updating
 * the parties after a group has changed. The statement is read from the store and written straight
 * out as JSON. A request that is none of these gets nullopt.
 */
#include "party_routes.h"

#include "collection_defs.h"
#include "collections.h"
#include "http_types.h"
#include "json_rows.h"
#include "store.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include "data/models/money.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

namespace {

const QString kParties = QStringLiteral("parties");
const QString kGroups = QStringLiteral("party-groups");

// The shown type and the sign with which a document moves what the party owes the firm.
struct DocumentKind
{
    // Compared with a record's stored kind and sent as the row's "kind"; the label is sent as its
    // "type".
    const char *type;
    const char *label;
    int sign; // 0: takes no part in the balance
};

// Plus means that the party owes the firm more: an unpaid sale of 500 raises the balance by 500,
// an unpaid purchase of 500 lowers it by 500. A type with sign 0 is still listed, with the balance
// unchanged; one missing from the table gets no row in transactions().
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

// Puts the GSTIN into its stored form within the body: "27aaaca1234c1z5" becomes
// "27AAACA1234C1Z5". A body without the field is left alone, so a PATCH of other fields passes,
// and an empty text is accepted as no number.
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
        // The group is changed first, because followGroup() reads it back from the store to learn
        // its new name or that it is gone. A refused change leaves the parties untouched.
        std::optional<Reply> reply = m_collections.route(request, caller);
        if (reply && reply->status >= 200 && reply->status < 300)
            followGroup(caller.firmId, seg[1]);
        return reply;
    }
    return std::nullopt;
}

// Each party holds its own copy of the group's name, so a change has to be written to all parties
// of the group. A group no longer found was deleted, and its parties lose both the id and the
// name.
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
    // A missing party and one assigned to somebody else give the same answer, so the caller cannot
    // tell the two apart.
    if (!party || (ownOnly && party->value(s("assignedUserId")).toString() != caller.userId))
        throwNotFound();

    // The party's documents and payments, each read from the index of the parties' books alone in its
    // order (by day, then as written) and merged: no record is read.
    struct Entry
    {
        qint64 seq = 0;
        QString date;
        QString id;
        QString kind;
        QString number;
        // Tells a NULL number from an empty one: only NULL leaves the key "number" out of the row.
        bool numbered = false;
        double total = 0; // a document's total, a payment's amount
        double paid = 0; // what was paid with a document; a payment's amount in rupees
    };
    // INDEXED BY makes SQLite refuse the statement if that index cannot serve it, instead of
    // falling back to a scan. The values are bound by position and must follow the order of the
    // WHERE. An undated row gets an empty date, which comes first in the merge below, as NULL does
    // in the ORDER BY.
    const auto read = [&](const QString &collection) {
        std::vector<Entry> entries;
        m_store.runStatement(
            ownOnly ? s(
                "SELECT seq, IFNULL(doc_date, ''), id, IFNULL(kind, ''), number_text, IFNULL(amount_total, "
                "0), IFNULL(amount_paid, 0) FROM records INDEXED BY records_party_books WHERE firm_id = ? "
                "AND collection = ? AND party_id = ? AND created_by = ? ORDER BY doc_date, seq")
                    : s("SELECT seq, IFNULL(doc_date, ''), id, IFNULL(kind, ''), number_text, "
                        "IFNULL(amount_total, "
                        "0), IFNULL(amount_paid, 0) FROM records INDEXED BY records_party_books WHERE "
                        "firm_id = ? "
                        "AND collection = ? AND party_id = ? ORDER BY doc_date, seq"),
            ownOnly ? QVariantList {caller.firmId, collection, partyId, caller.userId}
                    : QVariantList {caller.firmId, collection, partyId},
            [&entries](sqlite3_stmt *row) {
                const auto text = [row](int column) {
                    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                                             sqlite3_column_bytes(row, column));
                };
                entries.push_back({sqlite3_column_int64(row, 0), text(1), text(2), text(3), text(4),
                                   sqlite3_column_type(row, 4) != SQLITE_NULL, sqlite3_column_double(row, 5),
                                   sqlite3_column_double(row, 6)});
            });
        return entries;
    };
    const std::vector<Entry> documents = read(s("invoices"));
    const std::vector<Entry> payments = read(s("payments"));

    const double opening = party->value(s("openingBalance")).toDouble();
    double balance = opening;
    // Written out as they are worked out, with their keys in order as every other answer writes them.
    JsonRows rows;
    // JsonRows does not sort, so the calls themselves must follow the alphabet. The total drops
    // the sign that the balance keeps: an opening of -500 gives balance -500 and total 500.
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
    const auto write = [&](const Entry &entry, const char *kind, const char *type, double movement) {
        // The sum is kept unrounded and rounded only for output, so that rounding does not pile up
        // from row to row.
        balance += movement;
        rows.begin();
        rows.money("balance", roundMoney(balance));
        rows.text("date", entry.date);
        rows.text("id", entry.id);
        rows.text("kind", QLatin1String(kind));
        if (entry.numbered)
            rows.text("number", entry.number);
        rows.money("total", entry.total);
        rows.text("type", QLatin1String(type));
        rows.end();
    };
    // Merges the two sorted lists; on the same day the lower seq goes first, which works because
    // both collections are rows of one table. With an opening of 100, a sale of 1000 with 400 paid
    // brings the balance to 700, and a payment in of 600 brings it back to 100.
    auto document = documents.cbegin();
    auto payment = payments.cbegin();
    while (document != documents.cend() || payment != payments.cend()) {
        const bool takeDocument = payment == payments.cend()
            || (document != documents.cend()
                && (document->date != payment->date ? document->date < payment->date
                                                    : document->seq < payment->seq));
        if (takeDocument) {
            const Entry &entry = *document++;
            const DocumentKind *kind = documentKind(entry.kind);
            // What the document moved the party's balance by: TDS withheld and loyalty redeemed are settled
            // with what was received.
            if (kind)
                write(entry, kind->type, kind->label, kind->sign * (entry.total - entry.paid));
        } else {
            const Entry &entry = *payment++;
            // A payment in another currency moves the balance by its value in rupees.
            const bool in = entry.kind == QLatin1String("in");
            // Money received lowers what the party owes. A kind other than "in" counts as money
            // paid out.
            write(entry, in ? "payment_in" : "payment_out", in ? "Payment-In" : "Payment-Out",
                  in ? -entry.paid : entry.paid);
        }
    }
    Reply reply;
    reply.raw = rows.finish();
    return reply;
}

} // namespace orvane::devserver
