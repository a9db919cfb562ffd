/*
 * Reads the Tally records the service sends and writes outbox vouchers back out as ordered JSON.
 * Each fromJson wraps its object in a JsonReader and leaves nested records to their own type, so a
 * claim or row pulls in its voucher, and the voucher its entries, bills and items. Writing goes
 * down the same voucher tree through toJson. A company takes two steps when the order of skipped
 * kinds matters: fromJson first, then keepWrittenOrder with the same company parsed in key order.
 */
#include "data/models/tally_records.h"

#include "data/models/json_reader.h"

#include <nlohmann/json.hpp>

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvane {

TallyMismatch TallyMismatch::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // A balance missing from the answer counts as 0, while the party name has no such fallback.
    return {j.text(u"party"_s), j.numberOr(u"app"_s, 0), j.numberOr(u"tally"_s, 0)};
}

TallyMirrorReport TallyMirrorReport::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    TallyMirrorReport r;
    r.parties = j.integer(u"parties"_s);
    r.items = j.integer(u"items"_s);
    r.invoices = j.integer(u"invoices"_s);
    r.payments = j.integer(u"payments"_s);
    r.expenses = j.integer(u"expenses"_s);
    r.mismatches = j.list<TallyMismatch>(u"mismatches"_s);
    // The kinds are not fixed here, so each key found becomes a pair. keys() returns them sorted,
    // which is why the sent order is lost at this point and keepWrittenOrder has to restore it.
    r.skipped = j.within(u"skipped"_s, [](const JsonReader &counts) {
        QList<std::pair<QString, qint64>> out;
        for (const QString &kind : counts.object().keys())
            out.append({kind, counts.integer(kind)});
        return out;
    });
    return r;
}

// Reorders only the pairs fromJson has already read; the counts are not taken from `written`.
// Without a report, or when `written` has no skipped object, the list stays as it is. For example,
// the sorted pairs bill 2, journal 1, memo 4 with the written order memo, bill become memo 4, bill
// 2, journal 1.
void TallyCompany::keepWrittenOrder(const OrderedJson &written)
{
    if (!mirrorReport || !written.is_object())
        return;
    const auto report = written.find("mirrorReport");
    if (report == written.end() || !report->is_object())
        return;
    const auto kinds = report->find("skipped");
    if (kinds == report->end() || !kinds->is_object())
        return;
    QList<std::pair<QString, qint64>> ordered;
    QList<std::pair<QString, qint64>> rest = mirrorReport->skipped;
    for (auto it = kinds->begin(); it != kinds->end(); ++it) {
        const QString kind = QString::fromStdString(it.key());
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest.at(i).first == kind) {
                // Taking the pair out of the rest keeps it from being placed twice. The removal
                // shifts the later indexes, so the search stops right after it.
                ordered.append(rest.takeAt(i));
                break;
            }
        }
    }
    // Kinds that `written` did not name follow at the end, still sorted, so no count is dropped.
    mirrorReport->skipped = ordered + rest;
}

TallyCompany TallyCompany::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    TallyCompany r;
    r.id = j.text(u"id"_s);
    r.guid = j.text(u"guid"_s);
    r.name = j.text(u"name"_s);
    r.dataPath = j.optText(u"dataPath"_s);
    r.altMstId = j.integer(u"altMstId"_s);
    r.altVchId = j.integer(u"altVchId"_s);
    r.syncedAlterId = j.integer(u"syncedAlterId"_s);
    r.lastSyncAt = j.optTime(u"lastSyncAt"_s);
    r.lastSyncError = j.optText(u"lastSyncError"_s);
    r.voucherCount = j.integer(u"voucherCount"_s);
    r.ledgerCount = j.integer(u"ledgerCount"_s);
    r.stockItemCount = j.integer(u"stockItemCount"_s);
    r.mirrorFirmId = j.optText(u"mirrorFirmId"_s);
    r.mirrorReport = j.optRecord<TallyMirrorReport>(u"mirrorReport"_s);
    // Sent with the company but not kept; still they must be texts when present.
    for (const QString &key : {u"booksFrom"_s, u"tallyVersion"_s, u"lastVoucherDate"_s})
        j.optText(key);
    return r;
}

bool TallyCompany::operator==(const TallyCompany &o) const
{
    // The tuple holds references into the company, so comparing copies no strings. A new field
    // takes part in equality only once it is added to this list; two companies that differ just in
    // mirrorReport compare equal.
    const auto fields = [](const TallyCompany &c) {
        return std::tie(c.id, c.guid, c.name, c.dataPath, c.altMstId, c.altVchId, c.syncedAlterId,
                        c.lastSyncAt, c.lastSyncError, c.voucherCount, c.ledgerCount, c.stockItemCount,
                        c.mirrorFirmId);
    };
    return fields(*this) == fields(o);
}

TallyOutboxBill TallyOutboxBill::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"name"_s), j.text(u"type"_s), j.optInteger(u"creditDays"_s), j.numberOr(u"amount"_s, 0)};
}

OrderedJson TallyOutboxBill::toJson() const
{
    OrderedJson o = OrderedJson::object();
    o["name"] = jsonText(name);
    o["type"] = jsonText(type);
    // Left out when absent rather than written as null, so a bill with 0 credit days stays
    // distinct from one that has none given.
    if (creditDays)
        o["creditDays"] = jsonInteger(creditDays);
    o["amount"] = amount;
    return o;
}

TallyOutboxEntry TallyOutboxEntry::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"ledger"_s), j.numberOr(u"amount"_s, 0), j.optList<TallyOutboxBill>(u"bills"_s)};
}

OrderedJson TallyOutboxEntry::toJson() const
{
    OrderedJson o = OrderedJson::object();
    o["ledger"] = jsonText(ledger);
    o["amount"] = amount;
    // An empty list gives no key at all, so an entry read with an empty bills list is written back
    // without one.
    if (!bills.isEmpty())
        o["bills"] = jsonArrayOf(bills);
    return o;
}

TallyOutboxItem TallyOutboxItem::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    TallyOutboxItem r;
    r.item = j.text(u"item"_s);
    r.qty = j.numberOr(u"qty"_s, 0);
    r.unit = j.textOr(u"unit"_s, QString());
    r.rate = j.numberOr(u"rate"_s, 0);
    r.amount = j.numberOr(u"amount"_s, 0);
    r.ledger = j.text(u"ledger"_s);
    return r;
}

OrderedJson TallyOutboxItem::toJson() const
{
    return OrderedJson::object({{"item", jsonText(item)},
                                {"qty", qty},
                                {"unit", jsonText(unit)},
                                {"rate", rate},
                                {"amount", amount},
                                {"ledger", jsonText(ledger)}});
}

TallyOutboxVoucher TallyOutboxVoucher::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    TallyOutboxVoucher r;
    r.voucherType = j.text(u"voucherType"_s);
    r.baseType = j.text(u"baseType"_s);
    r.date = j.text(u"date"_s);
    r.number = j.optText(u"number"_s);
    r.party = j.optText(u"party"_s);
    r.reference = j.optText(u"reference"_s);
    r.narration = j.optText(u"narration"_s);
    r.entries = j.list<TallyOutboxEntry>(u"entries"_s);
    r.items = j.list<TallyOutboxItem>(u"items"_s);
    return r;
}

OrderedJson TallyOutboxVoucher::toJson() const
{
    OrderedJson o = OrderedJson::object();
    o["voucherType"] = jsonText(voucherType);
    o["baseType"] = jsonText(baseType);
    o["date"] = jsonText(date);
    // Pointers to the optionals let one loop write the four in a fixed order between date and
    // entries. With a number and a party but no reference or narration, just the keys number and
    // party appear.
    const std::pair<const char *, const std::optional<QString> *> optional[] = {
        {"number", &number}, {"party", &party}, {"reference", &reference}, {"narration", &narration}};
    for (const auto &[key, value] : optional) {
        if (*value)
            o[key] = jsonText(*value);
    }
    o["entries"] = jsonArrayOf(entries);
    o["items"] = jsonArrayOf(items);
    return o;
}

bool TallyOutboxVoucher::itemsCredit() const
{
    // The comparison is case-sensitive, so "sales" gives false, as do "Purchase" and "Credit
    // Note".
    return baseType == u"Sales"_s || baseType == u"Debit Note"_s;
}

TallyOutboxClaim TallyOutboxClaim::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    TallyOutboxClaim r;
    r.id = j.text(u"id"_s);
    r.action = j.text(u"action"_s);
    r.voucher = j.record<TallyOutboxVoucher>(u"voucher"_s);
    r.targetGuid = j.optText(u"targetGuid"_s);
    r.marker = j.text(u"marker"_s);
    r.attempts = j.integer(u"attempts"_s);
    return r;
}

TallyOutboxRow TallyOutboxRow::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    TallyOutboxRow r;
    r.id = j.text(u"id"_s);
    r.action = j.text(u"action"_s);
    r.status = j.text(u"status"_s);
    r.voucher = j.record<TallyOutboxVoucher>(u"voucher"_s);
    r.total = j.numberOr(u"total"_s, 0);
    r.error = j.optText(u"error"_s);
    // The row also carries the job's bookkeeping, which it does not keep but which must be well formed.
    j.text(u"marker"_s);
    j.number(u"attempts"_s);
    j.time(u"createdAt"_s);
    for (const QString &key : {u"createdBy"_s, u"approvedBy"_s, u"rejectReason"_s})
        j.optText(key);
    j.optTime(u"postedAt"_s);
    return r;
}

} // namespace orvane
