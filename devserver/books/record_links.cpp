/*
 * Keeps the table of which record names which, and applies it when a record is deleted and when
 * the service starts. refuseWhileNamed stops a delete that would leave a Refuse link pointing at
 * nothing; followDelete then clears, removes or relinks the records that named the deleted one.
 * tidyDeadLinks goes through the whole store for links that already point at nothing. They all get
 * at a link's ids through RecordLink's own methods, so a new link is mostly a new table row, and
 * the order of the rows matters.
 */
#include "books/record_links.h"

#include "books/books_refusal.h"
#include "store/own_text.h"
#include "books/stock_figures.h"
#include "store/books_tables.h"
#include "store/firms.h"
#include "store/store.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>

namespace orvane::devserver {

namespace {

QString linkText(const char *text)
{
    return QString::fromLatin1(text);
}

using Dead = RecordLink::Dead;
using OnDelete = RecordLink::OnDelete;

// Stands in a link's "from" where the naming record is the company itself. That record is read and
// saved through Firms rather than as a record of a collection, so the functions below branch on
// this value.
const QString kFirmRecord = linkText("firm");

// The list's version: a change of which links the start-up tidy clears tidies every company again.
const QByteArray kLinksTidiedLayout = QByteArrayLiteral("2");

} // namespace

// Built once, on the first call, and handed out by reference. Call it only after static
// initialisation, because the rows copy kFirmRecord, which is itself set up at that time.
const QList<RecordLink> &recordLinks()
{
    // The rows are filled by position, in the order of RecordLink's fields: from, key, list, to,
    // what, dead, onDelete, alsoCleared, one, many. Three of the adjacent fields are plain
    // strings, so a swapped pair still compiles. Rows whose delete is not refused leave the last
    // two empty, since only a refusal is worded with them.
    static const QList<RecordLink> links = [] {
        const QString document = linkText("a document"), documents = linkText("documents");
        // Shared by the party links of documents and of payments. refuseWhileNamed lists equal
        // wording once, so a party named by both reads "documents and payments" a single time.
        const QString documentOrPayment = linkText("a document or payment"),
                      documentsAndPayments = linkText("documents and payments");
        const QString payment = linkText("a payment"), payments = linkText("payments");
        const QString expense = linkText("an expense"), expenses = linkText("expenses");
        return QList<RecordLink> {
            // Documents: the party, the stock and the money they move.
            {linkText("invoices"),
             linkText("partyId"),
             {},
             linkText("parties"),
             linkText("party"),
             Dead::Refuse,
             OnDelete::Refuse,
             {},
             documentOrPayment,
             documentsAndPayments},
            {linkText("invoices"),
             linkText("itemId"),
             linkText("lines"),
             linkText("items"),
             linkText("item"),
             Dead::Refuse,
             OnDelete::Refuse,
             {},
             document,
             documents},
            {linkText("invoices"),
             linkText("godownId"),
             {},
             linkText("godowns"),
             linkText("store"),
             Dead::Refuse,
             OnDelete::Refuse,
             {},
             document,
             documents},
            {linkText("invoices"),
             linkText("bankAccountId"),
             {},
             linkText("bank-accounts"),
             linkText("bank account"),
             Dead::Refuse,
             OnDelete::Refuse,
             {},
             document,
             documents},
            {linkText("invoices"),
             linkText("bankAccountId"),
             linkText("payments"),
             linkText("bank-accounts"),
             linkText("bank account"),
             Dead::Refuse,
             OnDelete::Refuse,
             {},
             document,
             documents},
            // What a document was made from moves nothing: the chain closes over a deleted link.
            {linkText("invoices"),
             linkText("fromDocumentId"),
             {},
             linkText("invoices"),
             linkText("document it was made from"),
             Dead::Clear,
             OnDelete::Relink,
             {},
             document,
             documents},
            // What a document was converted into: when that is deleted the document is open again, unless
            // another made from it stands (the relink above has moved the link to that one by then).
            {linkText("invoices"),
             linkText("convertedInvoiceId"),
             {},
             linkText("invoices"),
             linkText("document it was converted into"),
             Dead::Clear,
             OnDelete::Clear,
             {linkText("convertedType")},
             document,
             documents},
            {linkText("payments"),
             linkText("partyId"),
             {},
             linkText("parties"),
             linkText("party"),
             Dead::Refuse,
             OnDelete::Refuse,
             {},
             documentOrPayment,
             documentsAndPayments},
            {linkText("payments"),
             linkText("bankAccountId"),
             {},
             linkText("bank-accounts"),
             linkText("bank account"),
             Dead::Refuse,
             OnDelete::Refuse,
             {},
             payment,
             payments},
            {linkText("payments"),
             linkText("bankAccountId"),
             linkText("parts"),
             linkText("bank-accounts"),
             linkText("bank account"),
             Dead::Refuse,
             OnDelete::Refuse,
             {},
             payment,
             payments},
            {linkText("expenses"),
             linkText("categoryId"),
             {},
             linkText("expense-categories"),
             linkText("category"),
             Dead::Refuse,
             OnDelete::Refuse,
             {},
             expense,
             expenses},
            {linkText("expenses"),
             linkText("bankAccountId"),
             {},
             linkText("bank-accounts"),
             linkText("bank account"),
             Dead::Refuse,
             OnDelete::Refuse,
             {},
             expense,
             expenses},
            {linkText("expenses"),
             linkText("bankAccountId"),
             linkText("payments"),
             linkText("bank-accounts"),
             linkText("bank account"),
             Dead::Refuse,
             OnDelete::Refuse,
             {},
             expense,
             expenses},
            {linkText("loan-transactions"),
             linkText("loanAccountId"),
             {},
             linkText("loan-accounts"),
             linkText("loan account"),
             Dead::Refuse,
             OnDelete::Remove,
             {},
             {},
             {}},
            // Stock: an entry of a deleted store keeps the store's name; a deleted item's entries go with it,
            // and so do a deleted document's.
            {linkText("stock-movements"),
             linkText("itemId"),
             {},
             linkText("items"),
             linkText("item"),
             Dead::Refuse,
             OnDelete::Remove,
             {},
             {},
             {}},
            {linkText("stock-movements"),
             linkText("godownId"),
             {},
             linkText("godowns"),
             linkText("store"),
             Dead::Refuse,
             OnDelete::Clear,
             {},
             {},
             {}},
            {linkText("stock-movements"),
             linkText("documentId"),
             {},
             linkText("invoices"),
             linkText("document"),
             Dead::Refuse,
             OnDelete::Remove,
             {},
             {},
             {}},
            {linkText("godown-stock"),
             linkText("itemId"),
             {},
             linkText("items"),
             linkText("item"),
             Dead::Refuse,
             OnDelete::Remove,
             {},
             {},
             {}},
            {linkText("godown-stock"),
             linkText("godownId"),
             {},
             linkText("godowns"),
             linkText("store"),
             Dead::Refuse,
             OnDelete::Remove,
             {},
             {},
             {}},
            // What moves no figures.
            {linkText("attachments"),
             linkText("ownerId"),
             {},
             {},
             linkText("document, payment or expense"),
             Dead::DropRecord,
             OnDelete::Remove,
             {},
             {},
             {}},
            {linkText("attachments"),
             linkText("fileId"),
             {},
             linkText("files"),
             linkText("file"),
             Dead::DropRecord,
             OnDelete::Refuse,
             {},
             linkText("an attachment"),
             linkText("attachments")},
            {linkText("items"),
             linkText("imageFileId"),
             {},
             linkText("files"),
             linkText("picture"),
             Dead::Clear,
             OnDelete::Refuse,
             {},
             linkText("an item's picture"),
             linkText("items' pictures")},
            {linkText("items"),
             linkText("categoryId"),
             {},
             linkText("categories"),
             linkText("category"),
             Dead::Clear,
             OnDelete::Clear,
             {linkText("categoryName")},
             {},
             {}},
            {linkText("parties"),
             linkText("groupId"),
             {},
             linkText("party-groups"),
             linkText("party group"),
             Dead::Clear,
             OnDelete::Clear,
             {linkText("groupName")},
             {},
             {}},
            {kFirmRecord,
             linkText("logoFileId"),
             {},
             linkText("files"),
             linkText("logo"),
             Dead::Clear,
             OnDelete::Refuse,
             {},
             linkText("the company's logo"),
             linkText("the company's logo")},
            {kFirmRecord,
             linkText("signatureFileId"),
             {},
             linkText("files"),
             linkText("signature"),
             Dead::Clear,
             OnDelete::Refuse,
             {},
             linkText("the company's signature"),
             linkText("the company's signature")},
        };
    }();
    return links;
}

// Works on a record of the link's "from" collection, because a link without a fixed target can
// only be resolved from the record at hand.
QString RecordLink::named(const QJsonObject &record) const
{
    if (!to.isEmpty())
        return to;
    // An owner type that is neither "payment" nor "expense", an absent one included, counts as a
    // document.
    const QString owner = record.value(QStringLiteral("ownerType")).toString();
    return owner == QLatin1String("payment") ? linkText("payments")
        : owner == QLatin1String("expense")  ? linkText("expenses")
                                             : linkText("invoices");
}

// Repeats are kept: two lines with the same item give its id twice. The result is a list of its
// own, so a caller may clear links in the record while walking it.
QStringList RecordLink::ids(const QJsonObject &record) const
{
    QStringList found;
    const auto add = [&](const QJsonObject &holder) {
        const QString id = holder.value(key).toString();
        // An empty or non-text value names nothing. The main store is left out as well, so
        // namingThrough finds no record by it through a "godownId" link.
        if (id.isEmpty() || (key == QLatin1String("godownId") && isMainStore(id)))
            return;
        found.append(id);
    };
    if (list.isEmpty()) {
        add(record);
        return found;
    }
    for (const QJsonValue &entry : record.value(list).toArray())
        add(entry.toObject());
    return found;
}

// Only a link that holds exactly this id is touched, so clearing the same id a second time changes
// nothing. The change is made in the caller's copy; saving it is left to the caller.
void RecordLink::clear(QJsonObject &record, const QString &id) const
{
    const auto clearIn = [&](QJsonObject &holder) {
        if (holder.value(key).toString() != id)
            return;
        // The fields kept beside the id go with it. An item that loses its "categoryId" also loses
        // "categoryName", which would otherwise show a category that is gone.
        holder.remove(key);
        for (const QString &also : alsoCleared)
            holder.remove(also);
    };
    if (list.isEmpty()) {
        // Noted before clearIn removes the key, since afterwards nothing would tell whether this
        // id was the one named.
        const bool named = record.value(key).toString() == id;
        clearIn(record);
        // A document no longer converted into anything is open again.
        if (named && key == QLatin1String("convertedInvoiceId")
            && record.value(QStringLiteral("status")).toString() == QLatin1String("converted"))
            record.insert(QStringLiteral("status"), QStringLiteral("open"));
        return;
    }
    QJsonArray entries = record.value(list).toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // QJsonArray hands out entries by value, so the edited copy has to be put back, and the
        // whole array is put back into the record after the loop.
        QJsonObject entry = entries[i].toObject();
        clearIn(entry);
        entries.replace(i, entry);
    }
    record.insert(list, entries);
}

// Keeps the order of the table, which followDelete depends on. A link without a fixed target
// belongs to all three owner collections: for "payments" the result is just the attachments' owner
// link, as no row names payments directly.
QList<RecordLink> linksInto(const QString &collection)
{
    QList<RecordLink> into;
    for (const RecordLink &link : recordLinks()) {
        if (link.to == collection
            || (link.to.isEmpty()
                && (collection == QLatin1String("invoices") || collection == QLatin1String("payments")
                    || collection == QLatin1String("expenses"))))
            into.append(link);
    }
    return into;
}

// Passing "firm" gives the logo and signature links of the company's record.
QList<RecordLink> linksOutOf(const QString &collection)
{
    QList<RecordLink> out;
    for (const RecordLink &link : recordLinks()) {
        if (link.from == collection)
            out.append(link);
    }
    return out;
}

namespace {

// The records of `link.from` that name `id` through the link (an attachment by its owner only when the
// owner is of `collection`).
QList<QJsonObject> namingThrough(Store &store, const QString &firmId, const RecordLink &link,
                                 const QString &collection, const QString &id)
{
    QList<QJsonObject> naming;
    // The store is asked by id and collection but not by key, so each record is checked again
    // against this link. A document may name the id as what it was made from and not as what it
    // was converted into, and only the first of those links should then match.
    for (const QJsonObject &record : store.recordsNaming(firmId, link.from, id)) {
        if (link.named(record) == collection && link.ids(record).contains(id))
            naming.append(record);
    }
    return naming;
}

} // namespace

// Changes nothing: it either returns or throws. Call it before the delete with the full record,
// since the id drives the search and the name opens the message.
void refuseWhileNamed(Store &store, const QString &firmId, const QString &collection,
                      const QJsonObject &deleted)
{
    const QString id = deleted.value(QStringLiteral("id")).toString();
    const QString name = deleted.value(QStringLiteral("name")).toString();
    // Counted from the index of which record names which, once for each naming collection: no record is
    // read. Worded by the naming records, in the order of the list.
    QSet<QString> counted;
    QStringList ones, manies;
    int count = 0;
    for (const RecordLink &link : linksInto(collection)) {
        // The store counts per collection, not per field. A bank account is named by documents
        // both directly and in their payments, and counting both links would double the figure.
        if (link.onDelete != OnDelete::Refuse || counted.contains(link.from))
            continue;
        counted.insert(link.from);
        int naming = 0;
        if (link.from == kFirmRecord) {
            // The company's record is not counted through the index, so its field is compared
            // here. A file used as both logo and signature counts twice, once for each link.
            const QJsonObject firm = Firms(store).firm(firmId).value_or(QJsonObject());
            naming = firm.value(link.key).toString() == id ? 1 : 0;
            counted.remove(kFirmRecord); // the logo and the signature are two links of one record
        } else {
            naming = store.countNamedBy(firmId, id, link.from);
        }
        if (naming == 0)
            continue;
        // Added before the wording is checked for repeats, so the total covers every collection
        // even where two share a phrase.
        count += naming;
        if (!ones.contains(link.one)) {
            ones.append(link.one);
            manies.append(link.many);
        }
    }
    if (count == 0)
        return;
    // With two documents and one payment naming a bank account, the message says it is named by "3
    // documents and payments". A single naming record gets the singular wording instead.
    throw BooksRefusal(
        BooksRefusal::Reason::InUse,
        name + QStringLiteral(" is named by ")
            + (count == 1
                   ? QString(ones.join(QStringLiteral(" or ")) + QStringLiteral(". Delete it first."))
                   : QString(QString::number(count) + QLatin1Char(' ') + manies.join(QStringLiteral(" and "))
                             + QStringLiteral(". Delete them first."))));
}

// Needs the deleted record's old content, as its name and its own source are copied into the
// records left behind. Call it after refuseWhileNamed has passed and within the same transaction,
// so that a failure part way can undo the delete too.
void followDelete(Store &store, const QString &firmId, const QString &collection, const QJsonObject &deleted)
{
    const QString id = deleted.value(QStringLiteral("id")).toString();
    // Taken in table order: the relink of "fromDocumentId" must come before the clearing of
    // "convertedInvoiceId". Reversed, the source document would be reopened although another
    // document made from the deleted one still stands.
    for (const RecordLink &link : linksInto(collection)) {
        if (link.onDelete == OnDelete::Refuse || link.from == kFirmRecord)
            continue;
        // The store is asked again for each link, so changes saved for an earlier link are seen by
        // the later ones.
        for (QJsonObject record : namingThrough(store, firmId, link, collection, id)) {
            const QString recordId = record.value(QStringLiteral("id")).toString();
            switch (link.onDelete) {
            case OnDelete::Remove:
                // The removal goes no further because no row of the table points into a collection
                // removed this way (loan transactions, stock entries, store stock, attachments). A
                // Remove link from a collection that others name would need its own links followed
                // too.
                store.deleteRecord(firmId, link.from, recordId);
                break;
            case OnDelete::Clear:
                // For a document's "convertedInvoiceId" this also turns the status from
                // "converted" back to "open".
                link.clear(record, id);
                // A stock entry of a deleted store keeps the store by the name it had.
                if (link.from == QLatin1String("stock-movements") && link.key == QLatin1String("godownId"))
                    record.insert(QStringLiteral("godownName"), deleted.value(QStringLiteral("name")));
                store.updateRecord(firmId, link.from, record);
                break;
            // Say B was made from A, and C from B. Deleting B makes C point to A, and A, which was
            // converted into B, now stands converted into C.
            case OnDelete::Relink: {
                // The document the deleted one was made from stands converted into this one; with none,
                // this one was made from nothing that is left.
                const QString source = deleted.value(link.key).toString();
                // The source may be absent from the record or no longer in the store; both cases
                // end in clearing the link below.
                std::optional<QJsonObject> from =
                    source.isEmpty() ? std::nullopt : store.record(firmId, link.to, source);
                if (from) {
                    record.insert(link.key, source);
                    // Tested because A may by now point elsewhere. If C and D were both made from
                    // B, C is handled first and takes over A's link; for D, A no longer names B,
                    // so D only gets A as its source.
                    if (from->value(QStringLiteral("convertedInvoiceId")).toString() == id) {
                        from->insert(QStringLiteral("convertedInvoiceId"), recordId);
                        from->insert(QStringLiteral("convertedType"), record.value(QStringLiteral("type")));
                        from->insert(QStringLiteral("status"), QStringLiteral("converted"));
                        store.updateRecord(firmId, link.to, *from);
                    }
                } else {
                    link.clear(record, id);
                }
                store.updateRecord(firmId, link.from, record);
                break;
            }
            case OnDelete::Refuse:
                break;
            }
        }
    }
}

// Works through every firm in one transaction of its own, so it should not be called inside
// another piece of work on the same store.
int tidyDeadLinks(Store &store)
{
    // The mark holds the version of the table that was last tidied. Raise kLinksTidiedLayout when
    // a row's Dead rule changes, or stores already marked will skip the new rule.
    if (store.meta(QStringLiteral("dead-links-tidied")) == kLinksTidiedLayout)
        return 0;
    int changed = 0;
    store.begin();
    try {
        for (const QJsonObject &firm : Firms(store).firms()) {
            const QString firmId = firm.value(QStringLiteral("id")).toString();
            // Ids are read once for each collection and firm, on first need. The sets stay right
            // during the run because the only records dropped here are attachments, and no link
            // points to those.
            QHash<QString, QSet<QString>> known;
            const auto has = [&](const QString &collection, const QString &id) {
                auto found = known.find(collection);
                if (found == known.end()) {
                    const QStringList ids = store.idsInFirm(firmId, collection);
                    found = known.insert(collection, QSet<QString>(ids.cbegin(), ids.cend()));
                }
                return found->contains(id);
            };
            // Both company links are cleared in this one copy, which is saved once after the loop
            // and counts as one change.
            QJsonObject tidiedFirm = firm;
            for (const RecordLink &link : recordLinks()) {
                // Links that move figures are left as they are, even when they name nothing:
                // clearing them would alter the books.
                if (link.dead == Dead::Refuse)
                    continue;
                if (link.from == kFirmRecord) {
                    for (const QString &id : link.ids(tidiedFirm)) {
                        if (!has(link.named(tidiedFirm), id))
                            link.clear(tidiedFirm, id);
                    }
                    continue;
                }
                // Only the records that hold the key are read.
                const QList<QJsonObject> holding =
                    BooksTables(store).recordsHoldingKey(firmId, link.from, link.key);
                for (QJsonObject record : holding) {
                    bool dead = false;
                    // The ids are collected before the loop body runs, so clearing links in the
                    // record does not disturb the walk. For a list link, several dead ids lead to
                    // one save.
                    for (const QString &id : link.ids(record)) {
                        if (has(link.named(record), id))
                            continue;
                        dead = true;
                        link.clear(record, id);
                    }
                    if (!dead)
                        continue;
                    ++changed;
                    // The record's own "id" is still there after the clearing, which removes only
                    // the link's fields. An attachment dropped for its owner is gone before the
                    // "fileId" row is read, so it is not counted again.
                    if (link.dead == Dead::DropRecord)
                        store.deleteRecord(firmId, link.from, record.value(QStringLiteral("id")).toString());
                    else
                        store.updateRecord(firmId, link.from, record);
                }
            }
            // Compared by content, so a company with no dead link is not written at all.
            if (tidiedFirm != firm) {
                Firms(store).saveFirm(tidiedFirm);
                ++changed;
            }
        }
        // Set in the same transaction as the changes: if anything fails, the mark is rolled back
        // with them and the next start tries again from the beginning.
        store.setMeta(QStringLiteral("dead-links-tidied"), kLinksTidiedLayout);
        store.commit();
    } catch (...) {
        // Passed on after the rollback, so the caller learns that nothing was tidied instead of
        // getting a count.
        store.rollback();
        throw;
    }
    return changed;
}

} // namespace orvane::devserver
