/*
 * Writes a fixed set of items, batches, serial numbers, parties, a bank account and a currency
 * into one company. Every record goes through addSeedRecord, which gives it an id and a creation
 * time and hands the id back. Items that have batches or serial numbers are stored first, since
 * those records point to them by that id. The quantities are written by hand on both sides, so a
 * change to an item's stock needs the same change in its batches or serials.
 */
#include "samples/seed_documents.h"

#include "store/own_text.h"
#include "store/store.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace orvane::devserver {

// Takes the record by value, so the id and time are added to a copy and the caller's object stays
// as it was. An "id" or "createdAt" already in the record is replaced.
QString addSeedRecord(Store &store, const QString &firmId, const QString &collection, QJsonObject record)
{
    const QString id = Store::newId();
    record.insert(s("id"), id);
    // In UTC and to the whole second, so records made within the same second carry equal times.
    record.insert(s("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    store.insertRecord(firmId, collection, record);
    return id;
}

namespace {

// Builds the item without storing it, so that a caller can still add keys such as a cess rate or
// an MRP. Opening and current stock both start at qty, as nothing has been sold or bought yet.
QJsonObject product(const char *name, const char *unit, double salePrice, double purchasePrice,
                    double gstRate, double qty, const char *code, const QString &today)
{
    // The stock is valued at the purchase price: 200 notebooks bought at 45 give a stockValue of
    // 9000, whatever they sell for. Both prices are marked as without tax.
    return QJsonObject {{s("name"), s(name)},
                        {s("type"), s("product")},
                        {s("unit"), s(unit)},
                        {s("itemCode"), s(code)},
                        {s("salePrice"), salePrice},
                        {s("salePriceIncludesTax"), false},
                        {s("saleDiscount"), 0},
                        {s("saleDiscountType"), s("percent")},
                        {s("purchasePrice"), purchasePrice},
                        {s("purchasePriceIncludesTax"), false},
                        {s("gstRate"), gstRate},
                        {s("openingQty"), qty},
                        {s("openingDate"), today},
                        {s("stockQty"), qty},
                        {s("stockValue"), qty * purchasePrice},
                        {s("lowStock"), false}};
}

} // namespace

void seedDocumentData(Store &store, const QString &firmId, const QString &today)
{
    addSeedRecord(store, firmId, s("items"),
                  product("Notebook A4", "PCS", 60, 45, 12, 200, "8901000000035", today));
    QJsonObject cola = product("Cola 300 ml", "PCS", 40, 30, 28, 240, "8901000000042", today);
    // Added before the item is stored; a change to this object afterwards would not reach the
    // store.
    cola.insert(s("cessRate"), 12);
    addSeedRecord(store, firmId, s("items"), cola);
    QJsonObject tablets = product("Paracetamol 500 mg", "STRIP", 30, 22, 12, 50, "8901000000059", today);
    tablets.insert(s("mrp"), 35);
    const QString tabletsId = addSeedRecord(store, firmId, s("items"), tablets);
    // Counted from the clock and not from the `today` argument, so the batches expire a year after
    // the day the seed runs.
    const QString nextYear = QDate::currentDate().addYears(1).toString(Qt::ISODate);
    // The two batches hold 30 and 20 strips, together the 50 the item opens with. Their MRPs
    // differ, 35 and 36, so the price depends on the batch chosen.
    addSeedRecord(store, firmId, s("item-batches"),
                  QJsonObject {{s("itemId"), tabletsId},
                               {s("batchNo"), s("PCM-2401")},
                               {s("expiryDate"), nextYear},
                               {s("mrp"), 35},
                               {s("quantity"), 30},
                               {s("godownId"), s("main")}});
    addSeedRecord(store, firmId, s("item-batches"),
                  QJsonObject {{s("itemId"), tabletsId},
                               {s("batchNo"), s("PCM-2402")},
                               {s("expiryDate"), nextYear},
                               {s("mrp"), 36},
                               {s("quantity"), 20},
                               {s("godownId"), s("main")}});
    const QString phoneId =
        addSeedRecord(store, firmId, s("items"),
                      product("Smartphone X1", "PCS", 12000, 10000, 18, 3, "8901000000066", today));
    // One serial number for each of the 3 phones in the opening stock.
    for (const char *serial : {"X1-0001", "X1-0002", "X1-0003"})
        addSeedRecord(store, firmId, s("item-serials"),
                      QJsonObject {{s("itemId"), phoneId}, {s("serialNo"), s(serial)}});

    // The balance equals the opening balance, as no document has moved it yet. With 4000 owed and
    // a limit of 5000, a further 1000 reaches the limit.
    addSeedRecord(store, firmId, s("parties"),
                  QJsonObject {{s("name"), s("Kumar Retail")},
                               {s("phone"), s("9844444444")},
                               {s("gstType"), s("unregistered")},
                               {s("stateCode"), s("27")},
                               {s("openingBalance"), 4000},
                               {s("openingBalanceDate"), today},
                               {s("creditLimit"), 5000},
                               {s("additionalFields"), QJsonArray()},
                               {s("loyaltyPoints"), 0},
                               {s("balance"), 4000}});
    // A registered party in another state than the one above: code 29 against 27, and its GSTIN
    // starts with the same 29 as its state code.
    addSeedRecord(store, firmId, s("parties"),
                  QJsonObject {{s("name"), s("Reddy Distributors")},
                               {s("phone"), s("9855555555")},
                               {s("gstType"), s("regular")},
                               {s("gstin"), s("29AABCR1234C1Z3")},
                               {s("stateCode"), s("29")},
                               {s("openingBalance"), 0},
                               {s("openingBalanceDate"), today},
                               {s("additionalFields"), QJsonArray()},
                               {s("loyaltyPoints"), 0},
                               {s("balance"), 0}});
    addSeedRecord(store, firmId, s("bank-accounts"),
                  QJsonObject {{s("name"), s("Savings Account")},
                               {s("bankName"), s("Demo Bank")},
                               {s("openingBalance"), 10000},
                               {s("openingDate"), today},
                               {s("balance"), 10000}});
    addSeedRecord(store, firmId, s("currencies"),
                  QJsonObject {{s("code"), s("USD")}, {s("symbol"), s("$")}, {s("rate"), 83.25}});
}

} // namespace orvane::devserver
