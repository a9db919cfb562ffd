#pragma once

#include "books/cash_bank_ledger.h"
#include "http/http_types.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace orvane::devserver {

class Collections;
class Store;

// What the generic collections leave to payments. A payment's own figures ("baseAmount", "fxGain",
// "linkedAmount", "paymentLabel") and the documents it is set against ("allocations", each with the
// document's number, date and total) are the service's; a save or a delete moves the party's balance and
// the linked amount (and so the balance) of every document it is set against, undoing what the stored
// version moved first. Refused with 422: parts that do not add up to the amount, an allocation above what
// is left on its document (this payment's own share counted back), allocations above the amount.
//
// "/payments/linkable?invoiceId=" lists the party's payments that can go to one document and
// "/payments/invoice-links/{id}" replaces the document's whole set of links; a salesman may use both for
// payments-in only. A salesman may also read the unpaid debit notes of one party (what a payment-in is set
// against), and no other debit-note read.
class PaymentRoutes
{
public:
    PaymentRoutes(Store &store, Collections &collections);

    // The endpoints. An answer of none leaves the request to the collections, which store the record.
    //
    // GET "/invoices": a salesman's read of one party's unpaid debit notes ("?type=debit_note&unpaid=true&
    // partyId="); none for every other list.
    std::optional<Reply> unpaidDebitNotes(const Request &request, const Caller &caller);
    // PUT "/invoices/{id}": when the document's party, direction or currency changes, the payments set
    // against it are let go of, so that they and its balance agree with the party's books again. None: the
    // collection saves the document, in the same transaction, so a refused edit keeps them linked.
    std::optional<Reply> releaseForeignLinks(const Request &request, const Caller &caller);
    // DELETE "/invoices/{id}": the payments set against the document are free again.
    Reply removeDocument(const Request &request, const Caller &caller);
    // GET "/payments/linkable?invoiceId=".
    Reply linkable(const Request &request, const Caller &caller);
    // PUT "/payments/invoice-links/{invoiceId}".
    Reply replaceLinks(const Request &request, const Caller &caller);
    // POST "/payments" and PUT "/payments/{id}"; none when the body is not an object (the collection says
    // what is wrong with it).
    std::optional<Reply> save(const Request &request, const Caller &caller);
    // DELETE "/payments/{id}".
    Reply remove(const Request &request, const Caller &caller);

    // The service's own figures of a payment as stored: "baseAmount", "fxGain", "linkedAmount" and
    // "paymentLabel".
    static void work(QJsonObject &payment);
    // Refuses (422) a payment as stored whose money does not hold together: a bank mode without one of the
    // firm's accounts, parts that do not add up to the amount, a document set against it that is not one of
    // its party's in its direction and currency, or more set against documents than the amount.
    // `stored`: a payment as stored (a restore's), whose bank accounts are checked only where it names one.
    static void checkMoney(Store &store, const QString &firmId, const QJsonObject &payment,
                           bool stored = false);
    // Moves the party balance and the linked amounts of the payment's documents: +1 applies, -1 undoes.
    static void post(Store &store, const QString &firmId, const QJsonObject &payment, double sign);

private:
    // The party's payments that can go to the document, and what is left to pay on it.
    Reply linksOf(const Caller &caller, const QString &invoiceId);
    // Takes the document out of the allocations of every payment of its party.
    void unlinkAll(const QString &firmId, const QJsonObject &document);

    void move(const QString &firmId, const QJsonObject &payment, double sign);
    // Adds `amount` of a payment (in the payment's currency) to the document's linked amount, in rupees.
    static void moveLinked(Store &store, const QString &firmId, const QString &invoiceId, double amount);
    // The stored document a payment of the caller's may be set against, or a refusal.
    QJsonObject linkableDocument(const Caller &caller, const QString &invoiceId);

    Store &m_store;
    Collections &m_collections;
};

} // namespace orvane::devserver
