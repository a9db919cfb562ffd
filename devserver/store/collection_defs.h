#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane::devserver {

// Who may read or write a collection.
enum class Access {
    Member, // any login of the firm
    NotSalesman, // owner, admin and accountant
    Admin, // owner and admin
};

// The largest figure a record may hold in a field the service knows: a trillion, far above any amount, price
// or quantity of a small business and far below where a double stops counting paise.
constexpr double kMaxFigure = 1e12;

// What one known field of a record must hold when it is present and not null.
struct FieldRule
{
    enum class Kind { Text, Number, Integer, Flag, Date, Choice, List };

    QString key;
    Kind kind = Kind::Text;
    int maxLength = 0; // Text: at most this many characters
    double minimum = -kMaxFigure; // Number and Integer
    double maximum = kMaxFigure;
    QStringList choices; // Choice: the allowed texts
    QList<FieldRule> items; // List: the rules of each element, an object; empty: any elements
};

// A figure a record opens its books with (a party's or account's opening balance, an item's opening stock),
// dated by `dateKey`. `alsoKeys` are fields that go with the figure: changing one changes what the opening
// entry says (the price of the opening stock, the account a loan was paid into).
struct OpeningFigure
{
    QString amountKey;
    QString dateKey;
    QStringList alsoKeys;
};

// One collection of firm records served by the generic mechanism (collections.h). Paths are relative to the
// base path; a record's path is the collection's path, "/" and its id.
struct CollectionDef
{
    QString path; // "parties", "locations/geofences", ...
    QString name; // the stored collection
    Access read = Access::Member;
    Access write = Access::NotSalesman;
    QString updateVerb; // "PATCH" merges the body into the record, "PUT" replaces it; empty: no update
    bool answersList = false; // a save answers the firm's whole list rather than the one record
    QStringList listScope; // with answersList: only records sharing these keys with the saved one
    QString upsertKey; // PUT on the collection path adds or changes the record with this key
    QString dateKey; // the record's business date, filtered by the query's "from" and "to"
    // The opening figure the record carries, if any: it is held by closed books like a dated record.
    std::optional<OpeningFigure> opening;
    QString typeKey; // the record's kind ("type"): required on create and checked per role
    QStringList types; // the kinds allowed under typeKey
    QStringList restrictedTypes; // kinds a salesman may not read or write
    QString numbered; // non-empty: the records carry a "number", unique per kind, given when missing
    QString parentPath; // nested: "<parentPath>/{id}/<subPath>" lists and creates the records of one parent
    QString subPath;
    QString parentKey; // the record's key that holds its parent's id
    QStringList required; // text keys a new record must carry
    QJsonObject defaults; // values a new record gets when its body lacks them ("$today" for today's date)
    QList<FieldRule> fields; // the known fields, checked on every write
    // Fields the service keeps itself (besides "id", "createdAt", "updatedAt" and "createdBy"): a client's
    // value is ignored; a new record gets the service's, a changed one keeps the stored one.
    QStringList serverKeys;
};

// Every collection of the generic mechanism; longer paths come before their prefixes.
const QList<CollectionDef> &collectionDefs();
// The collection stored under `name`; throws std::logic_error when there is none.
const CollectionDef &collectionDef(const QString &name);

// Where the numbers of the deleted records of a numbered collection are kept, so that its series never gives
// one out again: records of their own beside the live ones ({"id", "number", "type"}), in backups like them.
QString deletedNumbersOf(const CollectionDef &def);
// What a kept deleted number of the collection holds: a number as the collection's own, and one of its kinds.
QList<FieldRule> deletedNumberFields(const CollectionDef &def);

} // namespace orvane::devserver
