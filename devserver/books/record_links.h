#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvane::devserver {

class Store;

// Which record names which, and what each link is worth to the books: the one list that a restore, the
// check of the books, a delete and the start-up tidy all read.
//
// A link that moves figures (a document's party, a stock entry's item or store, a loan transaction's
// account, money in a bank account) is refused on restore when it names nothing, and a delete of what it
// names is refused while it does (or takes the naming record with it, where that record only follows its
// owner). A link that moves none (an attachment, a picture, a category, the document something was made
// from) is dropped on restore and listed in the answer, and cleared when what it names is deleted.
struct RecordLink
{
    // What a restore does with a link naming a record the company lacks.
    enum class Dead {
        Refuse, // the whole restore, naming the record
        Clear, // the link is cleared, and listed
        DropRecord, // the naming record goes, and is listed (an attachment is nothing but its links)
    };
    // What deleting the named record does to the records that name it.
    enum class OnDelete {
        Refuse, // 409, naming what names it
        Clear, // the link (with `alsoCleared`) is cleared
        Remove, // the naming record goes too
        Relink, // a document made from the deleted one is made from what the deleted one was made from
    };

    QString from; // the naming collection; "firm" for the company's own record
    QString key; // the field holding the id
    QString list; // when set, `key` is in each entry of this list ("lines", "payments")
    QString to; // the named collection; empty: the one the record's "ownerType" says
    QString what; // the named record as the check of the books words it ("store", "bank account")
    Dead dead;
    OnDelete onDelete;
    QStringList alsoCleared; // beside `key` (a name kept with the id)
    // How a refused delete words the naming records: one, many.
    QString one;
    QString many;

    // The collection `record` names through this link.
    QString named(const QJsonObject &record) const;
    // The ids `record` names through this link, in order (the main store, named by its wire name, is none).
    QStringList ids(const QJsonObject &record) const;
    // `record` without the link naming `id` (an entry of a list keeps the rest of the entry).
    void clear(QJsonObject &record, const QString &id) const;
};

// Every link, the links into `collection` (by their named collection; links by "ownerType" are in each
// of theirs) and the links out of it.
const QList<RecordLink> &recordLinks();
QList<RecordLink> linksInto(const QString &collection);
QList<RecordLink> linksOutOf(const QString &collection);

// Deleting the record `deleted` of `collection` by what the links say, in the caller's transaction:
// `refuseWhileNamed` before it goes (409 naming what names it), `followDelete` once it went (clears,
// removes and relinks what named it).
void refuseWhileNamed(Store &store, const QString &firmId, const QString &collection,
                      const QJsonObject &deleted);
void followDelete(Store &store, const QString &firmId, const QString &collection, const QJsonObject &deleted);

// Clears the links that move no figures and name nothing in every company of the store (left by the
// deletes of earlier versions), once for each version of the list; run on start. What was cleared, for
// the log: the number of records changed.
int tidyDeadLinks(Store &store);

} // namespace orvane::devserver
