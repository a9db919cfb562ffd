#pragma once

#include "books/salesman_rule.h"
#include "http/http_types.h"

#include <QHash>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace orvane::devserver {

class Store;
struct CollectionDef;

// The party a document or a payment names, none when it names none; refuses with 400 a party the firm does
// not have.
std::optional<QJsonObject> namedParty(Store &store, const QString &firmId, const QJsonObject &record);

// The generic collection mechanism: list (with the query filters the client sends), get, create, update by
// the collection's verb and delete, per firm, for every collection of collection_defs.h; plus the
// next-number answers of the numbered documents.
class Collections
{
public:
    explicit Collections(Store &store);

    // The generic answer of a collection's records, by the method and the path: what the rows below answer,
    // for a request that another area's routes have checked or filled first. None when the collection has
    // no such route.
    std::optional<Reply> route(const Request &request, const Caller &caller);

    // The rows of the route table. The collection is the first whose path the request's path begins with.
    // GET, POST and PUT (by the collection's key) of a collection's path; none for a POST to a collection
    // of nested records or of records added by a key, and for a PUT to any other.
    Reply listRecords(const Request &request, const Caller &caller);
    std::optional<Reply> createRecord(const Request &request, const Caller &caller);
    std::optional<Reply> upsertRecord(const Request &request, const Caller &caller);
    // "<path>/next-number?type=": none for a collection not numbered.
    std::optional<Reply> nextFreeNumber(const Request &request, const Caller &caller);
    // "<path>/<id>": GET, the collection's update verb (none for another) and DELETE.
    Reply readRecord(const Request &request, const Caller &caller);
    std::optional<Reply> changeRecord(const Request &request, const Caller &caller);
    Reply deleteRecord(const Request &request, const Caller &caller);

    // The next free number of a kind ("sale", "in", ...) of a numbered collection, after the firm's prefix.
    QString nextNumber(const QString &firmId, const CollectionDef &def, const QString &type);
    // The prefix of the series of `type` ("INV-"), from the firm's settings.
    QString seriesPrefix(const QString &firmId, const CollectionDef &def, const QString &type);
    // Keeps a deleted record's number, which its series never gives out again.
    void keepDeletedNumber(const QString &firmId, const CollectionDef &def, const QJsonObject &deleted);

private:
    // The collection the request's path begins with (404 when none), and the record's id that follows it.
    static const CollectionDef &collectionOf(const Request &request);
    static QString recordIdOf(const Request &request, const CollectionDef &def);
    Reply list(const Request &request, const Caller &caller, const CollectionDef &def,
               const QString &parentId);
    Reply get(const Caller &caller, const CollectionDef &def, const QString &id);
    Reply create(const Request &request, const Caller &caller, const CollectionDef &def,
                 const QString &parentId);
    Reply update(const Request &request, const Caller &caller, const CollectionDef &def, const QString &id);
    Reply upsert(const Request &request, const Caller &caller, const CollectionDef &def);
    Reply remove(const Caller &caller, const CollectionDef &def, const QString &id);

    void checkType(const Caller &caller, const CollectionDef &def, const QJsonObject &record, bool writing);
    void checkRequired(const CollectionDef &def, const QJsonObject &record);
    // Refuses a business date that is not a real day written yyyy-MM-dd.
    void checkDate(const CollectionDef &def, const QJsonObject &record);
    // Refuses a record dated on or before the date the books are closed up to.
    void checkBooksOpen(const QString &firmId, const CollectionDef &def, const QJsonObject &record);
    // Refuses a write that adds, changes or removes an opening figure dated in closed books; `before` is the
    // stored record (none on create), `after` what the write keeps (none on delete).
    void checkOpeningHeld(const QString &firmId, const CollectionDef &def,
                          const std::optional<QJsonObject> &before, const std::optional<QJsonObject> &after);
    void checkNumber(const QString &firmId, const CollectionDef &def, QJsonObject &record);
    // Refuses a typed number of the series that the series could not go on from (kSeriesNumbersBelow), unless
    // the document `id` holds it already.
    void checkSeriesGoesOn(const QString &firmId, const CollectionDef &def, const QString &type,
                           const QString &number, const QString &id);
    // Whether a document other than `exceptId` holds `number` in the series, or a deleted or renumbered one
    // held it.
    bool numberSpent(const QString &firmId, const CollectionDef &def, const QString &type,
                     const QString &number, const QString &exceptId = {});
    // Refuses converting from a document that is not there for the caller, cannot become the new kind or
    // was converted already.
    void checkConversion(const Caller &caller, const CollectionDef &def, const QJsonObject &record);
    // Fills the buyer's GSTIN, state of supply and whole address from the party where the body leaves
    // them out.
    void copyPartyDetails(const QString &firmId, QJsonObject &record);
    // Works out a document's figures (document_rules.h) from the body, once the body is checked.
    // `paidInFull`: a till bill that names no amount received is received in full.
    void workDocument(const QString &firmId, const CollectionDef &def, QJsonObject &record,
                      bool paidInFull = false);
    bool ownDataOnly(const Caller &caller) { return keepsToOwnData(m_store, caller); }
    // Whether the caller may see the record; a record he may not see is answered as not found.
    bool visible(const Caller &caller, const CollectionDef &def, const QJsonObject &record);
    void requireVisible(const Caller &caller, const CollectionDef &def, const QJsonObject &record);
    // Fills what the service keeps itself: party names, open balances, stock, the names behind ids.
    void derive(const Caller &caller, const CollectionDef &def, QJsonObject &record,
                const std::optional<QJsonObject> &stored);
    // Checks the record a write would keep: its known fields, its size and what cannot be.
    // Returns the record written out as compact JSON, as it is stored.
    QByteArray checkRecord(const CollectionDef &def, const QJsonObject &record);
    // Adds the counts that are worked out on reading.
    QJsonObject present(const QString &firmId, const CollectionDef &def, const QJsonObject &record);
    // The same as `caller` may see it.
    QJsonObject present(const Caller &caller, const CollectionDef &def, const QJsonObject &record);
    Reply saved(const Caller &caller, const CollectionDef &def, const QJsonObject &record, int status);

    Store &m_store;
};

} // namespace orvane::devserver
