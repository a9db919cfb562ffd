#include "books/salesman_rule.h"

#include "store/books_tables.h"
#include "store/caller.h"
#include "store/collection_defs.h"
#include "store/firms.h"
#include "store/store.h"

#include "data/models/money.h"

#include <algorithm>

namespace orvane::devserver {

namespace {

// Whether a salesman may see the document or payment an attachment hangs on: one of a kind he may read, and
// his own when he is kept to his own data. Expenses are not his to read.
bool ownerVisibleTo(Store &store, const Caller &caller, const QString &ownerType, const QString &ownerId)
{
    const QString owners = ownerType == QLatin1String("invoice") ? QStringLiteral("invoices")
        : ownerType == QLatin1String("payment")                  ? QStringLiteral("payments")
                                                                 : QString();
    if (owners.isEmpty() || ownerId.isEmpty())
        return false;
    const auto owner = store.record(caller.firmId, owners, ownerId);
    if (!owner)
        return false;
    const CollectionDef &def = collectionDef(owners);
    if (def.restrictedTypes.contains(owner->value(def.typeKey).toString()))
        return false;
    return visibleTo(store, caller, owners, *owner);
}

} // namespace

bool keepsToOwnData(Store &store, const Caller &caller)
{
    if (!caller.isSalesman())
        return false;
    const QJsonValue setting = Firms(store).firm(caller.firmId)
                                   .value_or(QJsonObject())
                                   .value(QStringLiteral("settings"))
                                   .toObject()
                                   .value(QStringLiteral("salesmanOwnDataOnly"));
    return !setting.isBool() || setting.toBool();
}

bool visibleTo(Store &store, const Caller &caller, const QString &collection, const QJsonObject &record)
{
    if (!caller.isSalesman())
        return true;
    // What hangs on documents follows the documents, whatever the own-data setting says.
    if (collection == QLatin1String("attachments"))
        return ownerVisibleTo(store, caller, record.value(QStringLiteral("ownerType")).toString(),
                              record.value(QStringLiteral("ownerId")).toString());
    if (collection == QLatin1String("files")) {
        // His own uploads, the firm's logo and signature, item pictures and what hangs on documents he sees.
        const QString id = record.value(QStringLiteral("id")).toString();
        if (record.value(QStringLiteral("createdBy")).toString() == caller.userId)
            return true;
        const QJsonObject firm = Firms(store).firm(caller.firmId).value_or(QJsonObject());
        if (firm.value(QStringLiteral("logoFileId")).toString() == id
            || firm.value(QStringLiteral("signatureFileId")).toString() == id)
            return true;
        RecordQuery pictures;
        pictures.equal.append({QStringLiteral("imageFileId"), id});
        if (!store.findRecords(caller.firmId, QStringLiteral("items"), pictures).isEmpty())
            return true;
        RecordQuery attached;
        attached.equal.append({QStringLiteral("fileId"), id});
        const QList<QJsonObject> attachments =
            store.findRecords(caller.firmId, QStringLiteral("attachments"), attached);
        return std::any_of(attachments.begin(), attachments.end(), [&](const QJsonObject &attachment) {
            return visibleTo(store, caller, QStringLiteral("attachments"), attachment);
        });
    }
    if (!keepsToOwnData(store, caller))
        return true;
    if (collection == QLatin1String("parties"))
        return record.value(QStringLiteral("assignedUserId")).toString() == caller.userId;
    if (collection == QLatin1String("invoices") || collection == QLatin1String("payments")) {
        if (record.value(QStringLiteral("createdBy")).toString() == caller.userId)
            return true;
        const QString partyId = record.value(QStringLiteral("partyId")).toString();
        const auto party = partyId.isEmpty()
            ? std::nullopt
            : store.record(caller.firmId, QStringLiteral("parties"), partyId);
        return party && party->value(QStringLiteral("assignedUserId")).toString() == caller.userId;
    }
    return true;
}

bool salesmanReads(const QString &collection, const QString &kind)
{
    return !collectionDef(collection).restrictedTypes.contains(kind);
}

QStringList salesmanUnreadKinds()
{
    QStringList kinds;
    for (const char *collection : {"invoices", "payments"})
        kinds += collectionDef(QLatin1String(collection)).restrictedTypes;
    return kinds;
}

QHash<QString, double> unreadMovesByParty(Store &store, const QString &firmId, const QString &partyId)
{
    // As the party's books move: a payment out by what it paid, a purchase down and a debit note up by what
    // was left unpaid with it; an order moves nothing.
    return BooksTables(store).partyMovesOfKinds(firmId, salesmanUnreadKinds(), partyId);
}

QJsonObject partyAsSalesmanSees(QJsonObject party, const QHash<QString, double> &unreadMoves)
{
    const auto moved = unreadMoves.constFind(party.value(QStringLiteral("id")).toString());
    if (moved != unreadMoves.cend())
        party.insert(QStringLiteral("balance"),
                     roundMoney(party.value(QStringLiteral("balance")).toDouble() - *moved));
    return party;
}

} // namespace orvane::devserver
