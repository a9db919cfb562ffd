/*
 * Keeps a payment's allocations, its party's balance and the linked amount of the documents it is
 * set against in step. A save reads the old version, lets the collection write the new one, undoes
 * the old one's effect, checks the money, works out the derived figures and then applies the new
 * effect. A delete undoes the effect once the collection has removed the record. Replacing a
 * document's links moves money between payments and that document and leaves party balances alone,
 * because the payment amounts do not change. The state shared between calls is in the store, so
 * records are read again after each step that may have changed them. Amounts on allocations are in
 * the currency of the document, while linked amounts and party balances are in rupees.
 */
#include "routes/payment_routes.h"

#include "books/salesman_rule.h"
#include "books/books_lock.h"
#include "routes/cash_bank_routes.h"
#include "routes/collections.h"
#include "books/document_rules.h"
#include "http/http_types.h"
#include "store/store.h"

#include "data/models/money.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

namespace {

const QString kPayments = QStringLiteral("payments");
const QString kInvoices = QStringLiteral("invoices");

// Half a paisa: figures closer than this are the same money.
constexpr double kPaisa = 0.005;

// A missing key, a value that is not a number (the text "12" included) and an infinite or
// undefined number all read as 0, so sums built on this stay finite for ordinary amounts.
double num(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() && std::isfinite(value.toDouble()) ? value.toDouble() : 0.0;
}

// A missing or non-text value reads as an empty string, which the callers use as the sign that
// there is no party, currency or id.
QString textOf(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// Money as the refusal messages show it: two decimals and no exponent, so 1250.5 reads "1250.50".
QString figure(double value)
{
    return QString::number(roundMoney(value), 'f', 2);
}

// The payment direction that settles a document: "in" for sales and debit notes, "out" for purchases and
// credit notes, empty for the kinds that take no payments.
QString directionOf(const QJsonObject &document)
{
    const QString type = textOf(document, "type");
    if (type == QLatin1String("sale") || type == QLatin1String("debit_note"))
        return s("in");
    if (type == QLatin1String("purchase") || type == QLatin1String("credit_note"))
        return s("out");
    return {};
}

// Both a currency code and a rate above 0 are needed; a document with a code but no rate is
// handled as one in rupees.
bool isForeign(const QJsonObject &document)
{
    return !textOf(document, "currencyCode").isEmpty() && num(document, "exchangeRate") > 0;
}

// What is left to pay on a document, in its own currency.
double openOf(const QJsonObject &document)
{
    // A foreign document without a numeric fxBalance falls back to its plain balance.
    if (isForeign(document) && document.value(s("fxBalance")).isDouble())
        return num(document, "fxBalance");
    return num(document, "balance");
}

// The total a document shows, in its own currency.
double shownTotalOf(const QJsonObject &document)
{
    if (isForeign(document) && document.value(s("fxTotal")).isDouble())
        return num(document, "fxTotal");
    return num(document, "total");
}

// A payment's currency code; rupees (none) when it has no rate to convert by.
QString currencyOfPayment(const QJsonObject &payment)
{
    return num(payment, "exchangeRate") > 0 ? textOf(payment, "currencyCode") : QString();
}

// An empty string stands for rupees here as it does in currencyOfPayment, so the two results can
// be compared directly. A document marked USD with a rate of 0 therefore matches a rupee payment.
QString currencyOfDocument(const QJsonObject &document)
{
    return isForeign(document) ? textOf(document, "currencyCode") : QString();
}

// The modes of the payment's parts (or its one mode), each named once: "Cash + UPI".
QString paymentLabel(const QJsonObject &payment)
{
    return paymentModesLabel(payment.value(s("parts")).toArray(), textOf(payment, "paymentMode"));
}

// The amount of the payment set against `invoiceId`.
double linkedTo(const QJsonObject &payment, const QString &invoiceId)
{
    // Adds up every entry for the document rather than stopping at the first: entries of 100 and
    // 25 for the same invoice give 125. No matching entry gives 0.
    double sum = 0;
    for (const QJsonValue &value : payment.value(s("allocations")).toArray()) {
        if (textOf(value.toObject(), "invoiceId") == invoiceId)
            sum += num(value.toObject(), "amount");
    }
    return roundMoney(sum);
}

// Counts the allocations to all documents; an entry without a numeric amount adds 0, and rounding
// happens once, on the sum.
double allocatedTotal(const QJsonObject &payment)
{
    double sum = 0;
    for (const QJsonValue &value : payment.value(s("allocations")).toArray())
        sum += num(value.toObject(), "amount");
    return roundMoney(sum);
}

// The number, date and total are copied from the document as it is at this moment, and the total
// is in the same currency as the amount.
QJsonObject allocationFor(const QJsonObject &document, double amount)
{
    return QJsonObject {{s("invoiceId"), document.value(s("id"))},
                        {s("amount"), roundMoney(amount)},
                        {s("number"), document.value(s("number"))},
                        {s("invoiceDate"), document.value(s("invoiceDate"))},
                        {s("total"), shownTotalOf(document)}};
}

// An empty reply also counts as a failure, so callers that must answer "not found" for it test for
// that first.
bool ok(const std::optional<Reply> &reply)
{
    return reply && reply->status >= 200 && reply->status < 300;
}

} // namespace

PaymentRoutes::PaymentRoutes(Store &store, Collections &collections)
    : m_store(store)
    , m_collections(collections)
{ }

Reply PaymentRoutes::linkable(const Request &request, const Caller &caller)
{
    const QString invoiceId = request.queryValue(s("invoiceId"));
    if (invoiceId.isEmpty())
        throwBadRequest(s("invoiceId is required."));
    return linksOf(caller, invoiceId);
}

std::optional<Reply> PaymentRoutes::save(const Request &request, const Caller &caller)
{
    // "next-number" is the collection's to answer.
    if (!request.body.isObject() || request.segments.value(1) == QLatin1String("next-number"))
        return std::nullopt;
    const QString &firmId = caller.firmId;
    // Read before the collection overwrites the record, since the undo further down needs the old
    // amounts and allocations. A new payment has no id segment, so this stays empty and nothing is
    // undone.
    std::optional<QJsonObject> stored;
    if (request.segments.size() == 2)
        stored = m_store.record(firmId, kPayments, request.segments[1]);

    // Each document is named once, with its number, date and total as the receipt shows them.
    Request sent = request;
    QJsonObject body = request.body.toObject();
    if (body.value(s("allocations")).isArray()) {
        // The hash has no order of its own, so this list keeps the order in which documents were
        // first named. Sent as A 100, B 50, A 25, the result is A 125, then B 50.
        QStringList order;
        QHash<QString, QJsonObject> merged;
        for (const QJsonValue &value : body.value(s("allocations")).toArray()) {
            const QJsonObject allocation = value.toObject();
            const QString invoiceId = textOf(allocation, "invoiceId");
            if (!value.isObject() || !allocation.value(s("amount")).isDouble() || invoiceId.isEmpty()) {
                // Emptying the hash makes the replacement below be skipped, so the collection
                // receives the allocations exactly as they were sent.
                merged.clear();
                break; // the field check names what is wrong with the body as sent
            }
            if (!merged.contains(invoiceId)) {
                order << invoiceId;
                // An id without a document keeps a bare entry, which leaves it to checkMoney to
                // refuse.
                const auto document = m_store.record(firmId, kInvoices, invoiceId);
                merged.insert(invoiceId,
                              document ? allocationFor(*document, 0)
                                       : QJsonObject {{s("invoiceId"), invoiceId}, {s("amount"), 0}});
            }
            QJsonObject &entry = merged[invoiceId];
            // Entries start at 0, so a first mention and a repeated one are added in the same way.
            entry.insert(s("amount"), num(entry, "amount") + num(allocation, "amount"));
        }
        if (!merged.isEmpty()) {
            QJsonArray allocations;
            for (const QString &invoiceId : order)
                allocations.append(merged.value(invoiceId));
            body.insert(s("allocations"), allocations);
        }
    }
    keepKnownPaymentModes(body, "paymentMode", "parts");
    sent.body = body;
    std::optional<Reply> reply = m_collections.route(sent, caller);
    if (!reply)
        throwNotFound();
    if (!ok(reply))
        return *reply;

    // From here on the work is on the record the collection answered with, not on the body sent.
    QJsonObject payment = reply->body.toObject();
    // The undo must come before the checks. Otherwise the share this payment already holds would
    // count as taken, and saving it again unchanged could be refused on a fully paid invoice.
    if (stored)
        move(firmId, *stored, -1);

    // The checks throw after records have been written, so a refusal depends on the request's
    // transaction to drop those writes.
    checkMoney(m_store, firmId, payment);
    // Once the stored version is undone, what is left on a document includes this payment's own share.
    for (const QJsonValue &value : payment.value(s("allocations")).toArray()) {
        // If 300 is left on an invoice and this payment already held 200 of it, the undo brings
        // that to 500: a new share of 450 passes and one of 501 is refused.
        const QJsonObject allocation = value.toObject();
        // The result is dereferenced without a test because checkMoney has already thrown for any
        // allocation whose document does not exist. Keep that order.
        const auto document = m_store.record(firmId, kInvoices, textOf(allocation, "invoiceId"));
        const double open = roundMoney(openOf(*document));
        if (num(allocation, "amount") > open + kPaisa)
            throwInvalid(s("Invoice ") + textOf(*document, "number") + s(" only has ") + figure(open)
                         + s(" left to pay."));
    }

    // Must run before the record is stored and before the move, because post takes the party's
    // share from baseAmount.
    work(payment);
    m_store.updateRecord(firmId, kPayments, payment);
    move(firmId, payment, 1);
    return Reply {reply->status, payment};
}

// Reads the store but writes nothing, and throws at the first rule that fails. It does not compare
// an allocation with what is left on its document; save does that itself, after the undo.
void PaymentRoutes::checkMoney(Store &store, const QString &firmId, const QJsonObject &payment, bool stored)
{
    const double amount = roundMoney(num(payment, "amount"));
    const QJsonArray parts = payment.value(s("parts")).toArray();
    // Money in a bank mode goes into one of the firm's accounts; a stored payment, saved maybe before that
    // was asked, only names none the firm lacks.
    const auto bank = [&](const QString &mode, const QString &accountId) {
        if (!stored)
            requireBankAccount(store, firmId, mode, accountId);
        else if (!accountId.isEmpty() && !store.recordJson(firmId, s("bank-accounts"), accountId))
            throwBadRequest(s("The bank account does not exist."));
    };
    // With parts present, the payment's own mode and account are not looked at; each part answers
    // for its own.
    if (parts.isEmpty())
        bank(textOf(payment, "paymentMode"), textOf(payment, "bankAccountId"));
    for (const QJsonValue &part : parts) {
        // A part of 0 brings no money in, so it needs no account.
        if (num(part.toObject(), "amount") > 0)
            bank(textOf(part.toObject(), "mode"), textOf(part.toObject(), "bankAccountId"));
    }
    if (!parts.isEmpty()) {
        double sum = 0;
        for (const QJsonValue &part : parts)
            sum += roundMoney(num(part.toObject(), "amount"));
        sum = roundMoney(sum);
        if (std::abs(sum - amount) > kPaisa)
            throwInvalid(s("The payment types add up to ") + figure(sum) + s(", not the amount ")
                         + figure(amount) + s("."));
    }
    const QString type = textOf(payment, "type");
    const QString currency = currencyOfPayment(payment);
    for (const QJsonValue &value : payment.value(s("allocations")).toArray()) {
        const auto document = store.record(firmId, kInvoices, textOf(value.toObject(), "invoiceId"));
        // A document kind that takes no payments has an empty direction, which matches neither
        // "in" nor "out", so it is refused here too.
        if (!document || textOf(*document, "partyId") != textOf(payment, "partyId")
            || directionOf(*document) != type || currencyOfDocument(*document) != currency)
            throwInvalid(s("A linked document is not an open document of this party in this currency."));
    }
    // The loop above has made sure that the documents share the payment's currency, so the amounts
    // can be added without conversion. Links of 60 and 45 on a payment of 100 are refused; 60 and
    // 30 pass and leave 10 free.
    const double linked = allocatedTotal(payment);
    if (linked > amount + kPaisa)
        throwInvalid(s("The linked amount ") + figure(linked) + s(" is more than the payment of ")
                     + figure(amount) + s("."));
}

Reply PaymentRoutes::remove(const Request &request, const Caller &caller)
{
    // Read before the delete, since the allocations and amount to undo are gone from the store
    // afterwards. The undo waits for a successful answer, so a refused delete moves nothing.
    const auto stored = m_store.record(caller.firmId, kPayments, request.segments[1]);
    std::optional<Reply> reply = m_collections.route(request, caller);
    if (!reply)
        throwNotFound();
    if (ok(reply) && stored)
        move(caller.firmId, *stored, -1);
    return *reply;
}

void PaymentRoutes::work(QJsonObject &payment)
{
    const double amount = roundMoney(num(payment, "amount"));
    const double rate = num(payment, "exchangeRate");
    // A payment of 10 at a rate of 80 has a base amount of 800. Without a code or a rate above 0,
    // the base amount is the amount itself.
    payment.insert(s("baseAmount"),
                   currencyOfPayment(payment).isEmpty() ? amount : roundMoney(amount * rate));
    payment.insert(s("fxGain"), 0);
    payment.insert(s("linkedAmount"), allocatedTotal(payment));
    payment.insert(s("paymentLabel"), paymentLabel(payment));
}

void PaymentRoutes::move(const QString &firmId, const QJsonObject &payment, double sign)
{
    post(m_store, firmId, payment, sign);
}

// Undoing needs the same version of the payment that was applied, because the figures to take back
// are read from the record passed in.
void PaymentRoutes::post(Store &store, const QString &firmId, const QJsonObject &payment, double sign)
{
    const QString partyId = textOf(payment, "partyId");
    // A payment without a party, or whose party is not found, skips only the balance; its
    // allocations are still moved below.
    if (auto party = partyId.isEmpty() ? std::nullopt : store.record(firmId, s("parties"), partyId)) {
        // A payment-in lowers what the party owes the firm; a payment-out raises it.
        const double base =
            payment.value(s("baseAmount")).isDouble() ? num(payment, "baseAmount") : num(payment, "amount");
        // Any type other than "out" is counted as a payment-in.
        const double direction = textOf(payment, "type") == QLatin1String("out") ? 1.0 : -1.0;
        // With a balance of 1000, a payment-in of 300 applied with +1 gives 700, and the same
        // payment with -1 brings it back to 1000.
        party->insert(s("balance"), roundMoney(num(*party, "balance") + sign * direction * base));
        store.updateRecord(firmId, s("parties"), *party);
    }
    for (const QJsonValue &value : payment.value(s("allocations")).toArray()) {
        const QJsonObject allocation = value.toObject();
        moveLinked(store, firmId, textOf(allocation, "invoiceId"), sign * num(allocation, "amount"));
    }
}

void PaymentRoutes::moveLinked(Store &store, const QString &firmId, const QString &invoiceId, double amount)
{
    // The document is read afresh on each call, so several moves on one document within a request
    // build on each other. One that no longer exists is passed over without an error.
    auto document = store.record(firmId, kInvoices, invoiceId);
    if (!document || amount == 0)
        return;
    // Converts at the document's own rate, not the payment's: 10 on a document with a rate of 80
    // moves its linked amount by 800.
    const double rupees = isForeign(*document) ? roundMoney(amount * num(*document, "exchangeRate")) : amount;
    document->insert(s("linkedAmount"), roundMoney(num(*document, "linkedAmount") + rupees));
    // Comes after the linked amount is set, because the document's balance follows from it.
    DocumentRules::settle(*document);
    store.updateRecord(firmId, kInvoices, *document);
}

// A document that does not exist and one the caller may not see get the same answer, so the reply
// does not reveal that a hidden one exists. These tests come before the direction and salesman
// refusals for that reason.
QJsonObject PaymentRoutes::linkableDocument(const Caller &caller, const QString &invoiceId)
{
    const auto document = m_store.record(caller.firmId, kInvoices, invoiceId);
    if (!document)
        throwNotFound();
    if (!visibleTo(m_store, caller, kInvoices, *document))
        throwNotFound();
    const QString direction = directionOf(*document);
    if (direction.isEmpty())
        throwInvalid(s("This document takes no payments."));
    if (caller.isSalesman() && direction != QLatin1String("in"))
        throwForbidden();
    return *document;
}

namespace {

// One payment as seen from one document. The free figure already includes the linked one, so it is
// the ceiling for the whole new link, not for an increase on top of it.
struct Candidate
{
    QJsonObject payment;
    double linked = 0; // set against the document now
    double free = 0; // what may go to the document
};

} // namespace

// The party's payments of the document's direction and currency that have something free for it or are
// set against it now, oldest first.
static QList<Candidate> candidatesFor(Store &store, const Caller &caller, const QJsonObject &document)
{
    RecordQuery query;
    query.type = directionOf(document);
    query.partyId = textOf(document, "partyId");
    if (keepsToOwnData(store, caller))
        query.seenBy = caller.userId;
    const QString invoiceId = textOf(document, "id");
    QList<Candidate> out;
    // Without a party there is no one whose payments could be set against the document.
    if (query.partyId.isEmpty())
        return out;
    for (const QJsonObject &payment : store.findRecords(caller.firmId, kPayments, query)) {
        if (currencyOfPayment(payment) != currencyOfDocument(document))
            continue;
        Candidate c;
        c.payment = payment;
        c.linked = linkedTo(payment, invoiceId);
        // A payment of 500 with 200 on this document and 100 on another has 500 - 300 + 200 = 400
        // free for this one.
        c.free = roundMoney(num(payment, "amount") - allocatedTotal(payment) + c.linked);
        // The second condition keeps a payment already linked here in the list even when nothing
        // is free, so that its link can still be seen and taken away.
        if (c.free > kPaisa || c.linked > 0)
            out.append(c);
    }
    // Dates are compared as text, which gives date order for dates written year first. The stable
    // sort leaves payments of the same date in the order the store gave them.
    std::stable_sort(out.begin(), out.end(), [](const Candidate &a, const Candidate &b) {
        return textOf(a.payment, "paymentDate") < textOf(b.payment, "paymentDate");
    });
    return out;
}

// The most that the candidates together may put on the document: what is open plus what they hold
// now. With 300 open and 200 linked by them this is 500. Links of payments outside the candidates
// are not added back, so they stay counted as taken.
static double dueOf(const QJsonObject &document, const QList<Candidate> &candidates)
{
    double due = openOf(document);
    for (const Candidate &c : candidates)
        due += c.linked;
    return roundMoney(due);
}

Reply PaymentRoutes::linksOf(const Caller &caller, const QString &invoiceId)
{
    const QJsonObject document = linkableDocument(caller, invoiceId);
    const QList<Candidate> candidates = candidatesFor(m_store, caller, document);
    QJsonArray payments;
    for (const Candidate &c : candidates) {
        payments.append(QJsonObject {{s("paymentId"), c.payment.value(s("id"))},
                                     {s("number"), c.payment.value(s("number"))},
                                     {s("date"), c.payment.value(s("paymentDate"))},
                                     {s("amount"), num(c.payment, "amount")},
                                     {s("free"), c.free},
                                     {s("linked"), c.linked}});
    }
    return Reply {200, QJsonObject {{s("due"), dueOf(document, candidates)}, {s("payments"), payments}}};
}

// Takes the list as the document's complete set of links for the candidate payments. All amounts
// are checked against each payment and the document before the first record is written.
Reply PaymentRoutes::replaceLinks(const Request &request, const Caller &caller)
{
    const QString &invoiceId = request.segments[2];
    const QJsonObject document = linkableDocument(caller, invoiceId);
    const QJsonValue links = request.bodyObject().value(s("links"));
    if (!links.isArray())
        throwBadRequest(s("links must be a list."));
    QHash<QString, double> wanted;
    for (const QJsonValue &value : links.toArray()) {
        const QJsonObject link = value.toObject();
        const QJsonValue amount = link.value(s("amount"));
        if (!value.isObject() || !link.value(s("paymentId")).isString() || !amount.isDouble()
            || !std::isfinite(amount.toDouble()) || amount.toDouble() < 0)
            throwBadRequest(s("Each link needs a paymentId and an amount of 0 or more."));
        // A payment named twice has its amounts added, so 50 and 25 are checked as 75. The entry
        // starts at 0 on its first mention.
        wanted[textOf(link, "paymentId")] += amount.toDouble();
    }

    const QList<Candidate> candidates = candidatesFor(m_store, caller, document);
    // Holds pointers into the candidates list, which therefore must stay unchanged for as long as
    // this hash is used.
    QHash<QString, const Candidate *> byId;
    for (const Candidate &c : candidates)
        byId.insert(textOf(c.payment, "id"), &c);
    double total = 0;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const Candidate *c = byId.value(it.key());
        if (!c) {
            // A link of 0 to a payment that is not a candidate asks for nothing and is ignored;
            // only a positive amount is refused.
            if (it.value() > 0)
                throwInvalid(s("A payment cannot be linked to this document."));
            continue;
        }
        if (it.value() > c->free + kPaisa)
            throwInvalid(s("Receipt ") + textOf(c->payment, "number") + s(" only has ") + figure(c->free)
                         + s(" free."));
        total += it.value();
    }
    // If 500 can go to the document and the links add up to 520, the refusal names 20.00 as the
    // excess.
    const double due = dueOf(document, candidates);
    if (roundMoney(total) > due + kPaisa)
        throwInvalid(s("That is ") + figure(total - due) + s(" more than is left to pay."));

    // Runs over the candidates rather than the links sent, so a payment left out of the request
    // gets a new amount of 0 and loses its link.
    for (const Candidate &c : candidates) {
        const double next = roundMoney(wanted.value(textOf(c.payment, "id"), 0));
        // An unchanged link is skipped before the books are checked, so a payment in a closed
        // period does not block changes to the others.
        if (std::abs(next - c.linked) < kPaisa)
            continue;
        requireBooksOpen(m_store, caller.firmId, textOf(c.payment, "paymentDate"));
        QJsonObject payment = c.payment;
        QJsonArray allocations;
        // Entries for other documents are kept as they are. The ones for this document are dropped
        // and replaced by a single entry at the end, or by none when the new amount is 0.
        for (const QJsonValue &value : payment.value(s("allocations")).toArray()) {
            if (textOf(value.toObject(), "invoiceId") != invoiceId)
                allocations.append(value);
        }
        if (next > 0)
            allocations.append(allocationFor(document, next));
        payment.insert(s("allocations"), allocations);
        payment.insert(s("linkedAmount"), allocatedTotal(payment));
        m_store.updateRecord(caller.firmId, kPayments, payment);
        // Only the difference is moved: going from 200 to 350 adds 150, and going from 200 to 0
        // takes 200 off.
        moveLinked(m_store, caller.firmId, invoiceId, next - c.linked);
    }
    // Reads everything again, so the answer shows the free and due figures after the change.
    return linksOf(caller, invoiceId);
}

std::optional<Reply> PaymentRoutes::unpaidDebitNotes(const Request &request, const Caller &caller)
{
    const QString partyId = request.queryValue(s("partyId"));
    if (!caller.isSalesman() || request.queryValue(s("type")) != QLatin1String("debit_note")
        || request.queryValue(s("unpaid")) != QLatin1String("true") || partyId.isEmpty())
        return std::nullopt; // the collection lists the documents
    // A salesman records payments-in; what a party owes on its debit notes is part of what such a payment
    // settles, so he may read exactly that: the unpaid debit notes of one party he may see.
    const auto party = m_store.record(caller.firmId, s("parties"), partyId);
    // An unknown party and one not assigned to a caller who keeps to his own data both answer "not
    // found".
    if (!party || (keepsToOwnData(m_store, caller) && textOf(*party, "assignedUserId") != caller.userId))
        throwNotFound();
    RecordQuery query;
    query.type = s("debit_note");
    query.partyId = partyId;
    query.unpaid = true;
    query.newestFirst = true;
    Reply reply {200, QJsonArray()};
    reply.raw = m_store.findRecordsJson(caller.firmId, kInvoices, query);
    return reply;
}

// Returns none on every path, since its work is a preparation and the collection still has to save
// the edit.
std::optional<Reply> PaymentRoutes::releaseForeignLinks(const Request &request, const Caller &caller)
{
    if (!request.body.isObject())
        return std::nullopt; // the collection says what is wrong with the body
    const QString invoiceId = request.segments[1];
    auto stored = m_store.record(caller.firmId, kInvoices, invoiceId);
    if (!stored || num(*stored, "linkedAmount") == 0)
        return std::nullopt;
    const QJsonObject body = request.body.toObject();
    // The currencies are compared after the rate is taken into account: clearing the rate of a USD
    // document turns it into a rupee one and releases its payments, although the code stays the
    // same.
    if (textOf(body, "partyId") == textOf(*stored, "partyId") && directionOf(body) == directionOf(*stored)
        && currencyOfDocument(body) == currencyOfDocument(*stored))
        return std::nullopt;
    // Another party, direction or currency: the payments set against the document are not of it any more.
    // The edit runs in the same transaction, so a refused edit keeps them linked.
    unlinkAll(caller.firmId, *stored);
    // unlinkAll changes the payments but not the document, so its linked amount is cleared here
    // and the document settled before the collection takes over.
    stored->insert(s("linkedAmount"), 0);
    DocumentRules::settle(*stored);
    m_store.updateRecord(caller.firmId, kInvoices, *stored);
    return std::nullopt;
}

// Expects the document as stored before any edit, because its old party is what finds the
// payments. Party balances stay as they are: the money was still paid and is merely no longer set
// against this document.
void PaymentRoutes::unlinkAll(const QString &firmId, const QJsonObject &document)
{
    const QString invoiceId = textOf(document, "id");
    RecordQuery query;
    query.partyId = textOf(document, "partyId");
    if (query.partyId.isEmpty())
        return;
    for (QJsonObject payment : m_store.findRecords(firmId, kPayments, query)) {
        // Payments with nothing on this document are left unwritten.
        if (linkedTo(payment, invoiceId) == 0)
            continue;
        QJsonArray allocations;
        for (const QJsonValue &value : payment.value(s("allocations")).toArray()) {
            if (textOf(value.toObject(), "invoiceId") != invoiceId)
                allocations.append(value);
        }
        payment.insert(s("allocations"), allocations);
        payment.insert(s("linkedAmount"), allocatedTotal(payment));
        m_store.updateRecord(firmId, kPayments, payment);
    }
}

Reply PaymentRoutes::removeDocument(const Request &request, const Caller &caller)
{
    const QString invoiceId = request.segments[1];
    // Read before the delete because unlinkAll needs the party from it. The document's own linked
    // amount needs no update, as the record is gone by then.
    const auto stored = m_store.record(caller.firmId, kInvoices, invoiceId);
    std::optional<Reply> reply = m_collections.route(request, caller);
    if (!reply)
        throwNotFound();
    if (!ok(reply) || !stored)
        return *reply;
    // The payments set against a deleted document are free again.
    unlinkAll(caller.firmId, *stored);
    return *reply;
}

} // namespace orvane::devserver
