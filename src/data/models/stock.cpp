/*
 * Turns the server's JSON for stock history rows, godowns and item batches into value structs,
 * reading the fields through a JsonReader; a history row can then name its own kind for display.
 */
#include "data/models/stock.h"

#include "data/models/json_reader.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace orvane {

StockMovement StockMovement::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    StockMovement r;
    r.type = j.text(u"type"_s);
    r.invoiceId = j.optText(u"invoiceId"_s);
    r.reference = j.optText(u"reference"_s);
    r.partyName = j.optText(u"partyName"_s);
    r.quantity = j.number(u"quantity"_s);
    r.pricePerUnit = j.optNumber(u"pricePerUnit"_s);
    r.date = j.text(u"date"_s);
    r.notes = j.optText(u"notes"_s);
    return r;
}

QString StockMovement::label() const
{
    // Built once, on the first call. The lookup's second argument is its fallback, so "sale" gives
    // "Sale" while an unlisted word such as "transfer" comes back unchanged.
    static const QHash<QString, QString> labels = {
        {u"opening"_s, u"Opening Stock"_s},      {u"add"_s, u"Add Adjustment"_s},
        {u"reduce"_s, u"Reduce Adjustment"_s},   {u"sale"_s, u"Sale"_s},
        {u"purchase"_s, u"Purchase"_s},          {u"credit_note"_s, u"Sale Return"_s},
        {u"debit_note"_s, u"Purchase Return"_s},
    };
    return labels.value(type, type);
}

Godown Godown::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // Filled by position, so these reads must follow the order in which Godown declares its
    // fields.
    return {j.optText(u"id"_s), j.text(u"name"_s), j.optText(u"address"_s), j.integerOr(u"itemCount"_s, 0),
            j.numberOr(u"stockValue"_s, 0)};
}

ItemBatch ItemBatch::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"batchNo"_s), j.optText(u"expiryDate"_s), j.optNumber(u"mrp"_s), j.number(u"quantity"_s)};
}

} // namespace orvane
