/*
 * Builds the accounting records from JSON objects. Each fromJson wraps the object in a JsonReader
 * and returns an aggregate filled by position, so the values must stand in the order in which the
 * header declares the fields.
 */
#include "data/models/accounting.h"

#include "data/models/json_reader.h"

using namespace Qt::StringLiterals;

namespace orvane {

JournalLine JournalLine::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // The first four values are all texts, so swapping two of the same type would still compile
    // and put data in the wrong field. A line normally carries one side only, and a missing debit
    // or credit reads as 0.
    return {j.optText(u"ledgerAccountId"_s), j.optText(u"moneyAccount"_s),
            j.optText(u"bankAccountId"_s),   j.textOr(u"accountName"_s, QString()),
            j.numberOr(u"debit"_s, 0),       j.numberOr(u"credit"_s, 0)};
}

JournalEntry JournalEntry::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s),
            j.text(u"number"_s),
            j.text(u"date"_s),
            j.optText(u"description"_s),
            j.numberOr(u"amount"_s, 0),
            j.optList<JournalLine>(u"lines"_s)};
}

LedgerAccount LedgerAccount::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"id"_s), j.text(u"name"_s), j.text(u"type"_s), j.numberOr(u"balance"_s, 0)};
}

Currency Currency::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // The rate is read without a fallback, unlike the ledger balance above, which becomes 0 when
    // absent.
    return {j.text(u"id"_s), j.text(u"code"_s), j.text(u"symbol"_s), j.number(u"rate"_s)};
}

} // namespace orvane
