#pragma once

// The books' figures as the database sums them: from the columns kept beside each record and from the running
// totals, so that a summary reads a few rows however many records there are.

#include "store/store.h"

#include <QByteArrayView>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvane::devserver {

class BooksTables : public StoreJob
{
public:
    using StoreJob::StoreJob;

    // The "balance" of each of the firm's parties; only those assigned to `assignedTo` when it is given.
    QList<QPair<QString, double>> partyBalances(const QString &firmId, const QString &assignedTo = {});
    // The "openingBalance" of each party that holds one as a number.
    QList<QPair<QString, double>> partyOpenings(const QString &firmId);
    // Each party whose "openingBalance" is not zero: its id, that balance, its "openingBalanceDate" and the
    // day of its "createdAt", as written.
    struct DatedOpening
    {
        QString partyId;
        double balance = 0;
        QString date;
        QString createdOn;
    };
    QList<DatedOpening> partyOpeningsDated(const QString &firmId);

    // What each sale, credit note and payment in moved what is owed to the firm (a payment by what it paid,
    // a document by what it left unpaid, a credit note down), with its party (none when it has none). With
    // `enteredBy`, only the records that login entered, of no party or of a party not assigned to him;
    // otherwise only those of no party.
    struct PartyMove
    {
        std::optional<QString> partyId;
        double amount = 0;
    };
    QList<PartyMove> salesMovesApart(const QString &firmId, const QString &enteredBy = {});
    // What the documents and payments of the kinds `kinds` moved each party's balance by: a payment by what
    // it paid, a purchase down and a debit note up by what was left unpaid with it; only `partyId`'s when
    // given.
    QHash<QString, double> partyMovesOfKinds(const QString &firmId, const QStringList &kinds,
                                             const QString &partyId = {});

    // What the open documents leave owed, by party (running totals).
    QList<QPair<QString, double>> owedByParty(const QString &firmId);
    // What is owed to the firm and by it apart from any party, and by how many documents (running totals).
    struct OwedApart
    {
        double receivable = 0;
        double receivers = 0;
        double payable = 0;
        double payers = 0;
    };
    OwedApart owedApart(const QString &firmId);

    // The sale invoices' totals of each day from `from` to `to`, by day; only those `seenBy` sees when given:
    // those he entered, and those of the parties assigned to him.
    QList<QPair<QString, double>> dailySales(const QString &firmId, const QString &from, const QString &to,
                                             const QString &seenBy = {});
    // The firm's products held at or below their "minStock".
    int lowStockItems(const QString &firmId);

    // What the documents of `kind` paid whole in one mode brought in, by mode and bank account (running
    // totals).
    struct ReceivedByMode
    {
        QString mode;
        QString bank;
        double received = 0;
    };
    QList<ReceivedByMode> receivedByMode(const QString &firmId, const QString &kind);
    // The documents of `kind` whose money is read one by one: paid in parts, or by a cheque.
    QList<QJsonObject> documentsPaidApart(const QString &firmId, const QString &kind);

    // The open sale invoices summed by party (running totals): what is open, what of it is overdue on
    // `today` (by its due date when `dueDates`, otherwise once dated before `cutoff`), how many invoices are
    // overdue and the oldest due date and invoice date among them; only the parties `seenBy` sees when given.
    struct OpenByParty
    {
        QString partyId;
        double open = 0;
        double overdue = 0;
        double overdueInvoices = 0;
        QString oldestDueDate;
        QString oldestDate;
    };
    QList<OpenByParty> openInvoicesByParty(const QString &firmId, const QString &today, const QString &cutoff,
                                           bool dueDates, const QString &seenBy = {});

    // An invoice as the books read it: its own columns and the few figures only its body holds, in the order
    // of kDocumentFiguresFromBody (null where it has none).
    struct DocumentFigures
    {
        qint64 seq = 0;
        QString id;
        QString type;
        QString date;
        QString number;
        QString partyId;
        double total = 0;
        double received = 0;
        QString paymentMode;
        QString bankAccountId;
        qint64 splitParts = 0;
        QJsonArray fromBody;
    };
    // "partyName", "cgst", "sgst", "igst", "cess", "tcsAmount", "roundOff", "tdsAmount", "loyaltyAmount".
    static const QStringList &documentFiguresFromBody();
    // The invoices dated from `from` to `to`, in the order written.
    void documentsOfPeriod(const QString &firmId, const QString &from, const QString &to,
                           const std::function<void(const DocumentFigures &)> &document);
    // Every invoice whose money is read one by one (paid in parts, or with a cheque), in the order written.
    void documentsApart(const QString &firmId, const std::function<void(const DocumentFigures &)> &document);

    // One account's postings in paise (a debit above zero), before `from` and from `from` to `to`.
    struct BooksTotal
    {
        QString account;
        qint64 before = 0;
        qint64 within = 0;
    };
    // Every account the firm's documents posted to, those dated after `to` at zero (running totals).
    QList<BooksTotal> booksTotals(const QString &firmId, const QString &from, const QString &to);

    // What the party's sales, purchases, their returns and its payments dated before `date` ("yyyy-MM-dd")
    // moved its balance by, as its statement runs: a document by what it left unpaid at its saving, owed to
    // the firm or by it, a payment by its amount.
    double partyMovedBefore(const QString &firmId, const QString &partyId, const QString &date);
    // The party's sales, purchases, their returns and payments dated from `from` to `to` (both included),
    // by date; on one day the documents first, each kind in the order written. Read from an index alone.
    struct PartyBooksEntry
    {
        QString date;
        bool payment = false;
        QString kind; // the document's type, or the payment's "in" or "out"
        double total = 0; // a document's total
        double paid = 0; // what was paid with a document when saved, or the payment's amount
        QString number;
    };
    std::vector<PartyBooksEntry> partyBooks(const QString &firmId, const QString &partyId,
                                            const QString &from, const QString &to);
    // The party's documents and payments as its list of transactions shows them, from their own rows of the
    // running totals (party_entries) alone, by day and then as written, each given to `entry`; those of the
    // kinds in `kindsLeftOut` are not read. The texts hold only while `entry` runs.
    struct PartyEntry
    {
        QByteArrayView date; // empty when the record has no business date
        bool payment = false;
        QByteArrayView id;
        QByteArrayView kind; // the document's type, or the payment's "in" or "out"
        std::optional<QByteArrayView> number; // none when it has none
        double total = 0; // a document's total, a payment's amount
        double paid = 0; // what was paid with a document when saved, or the payment's amount in rupees
    };
    void partyEntries(const QString &firmId, const QString &partyId, const QStringList &kindsLeftOut,
                      const std::function<void(const PartyEntry &)> &entry);

    // The records of `collection` whose body holds `key` as a key (or as a text written the same).
    QList<QJsonObject> recordsHoldingKey(const QString &firmId, const QString &collection,
                                         const QString &key);

private:
    void readDocuments(const QString &from, const QVariantList &values,
                       const std::function<void(const DocumentFigures &)> &document);
};

} // namespace orvane::devserver
