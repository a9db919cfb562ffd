/*
 * Writes the records read out of TallyPrime as the JSON uploaded to the service. Each toJson
 * builds its object in one literal, and the order of that literal is the key order of the result,
 * because OrderedJson keeps insertion order. Ledgers and vouchers are the containers, handing
 * their lists to jsonArrayOf. Optional fields are passed to the json helpers without a test, so
 * their keys stay in place, whereas the outbox records leave such keys out.
 */
#include "data/models/tally_upload.h"

#include <nlohmann/json.hpp>

namespace orvane {

OrderedJson TallyOpeningBill::toJson() const
{
    return OrderedJson::object({{"name", jsonText(name)},
                                {"date", jsonText(date)},
                                {"creditDays", jsonInteger(creditDays)},
                                {"amount", amount}});
}

OrderedJson TallyLedger::toJson() const
{
    // openingBills is written even when the ledger has none, so the set of keys does not vary
    // between ledgers.
    return OrderedJson::object({{"name", jsonText(name)},
                                {"parent", jsonText(parent)},
                                {"primaryGroup", jsonText(primaryGroup)},
                                {"openingBalance", openingBalance},
                                {"gstin", jsonText(gstin)},
                                {"phone", jsonText(phone)},
                                {"email", jsonText(email)},
                                {"state", jsonText(state)},
                                {"address", jsonText(address)},
                                {"pincode", jsonText(pincode)},
                                {"creditDays", jsonInteger(creditDays)},
                                {"openingBills", jsonArrayOf(openingBills)}});
}

OrderedJson TallyStockItem::toJson() const
{
    // Only hsn and gstRate can be absent here. The quantities and values are plain doubles, so one
    // that was never set uploads as 0, not null.
    return OrderedJson::object({{"name", jsonText(name)},
                                {"parent", jsonText(parent)},
                                {"unit", jsonText(unit)},
                                {"hsn", jsonText(hsn)},
                                {"gstRate", jsonNumber(gstRate)},
                                {"openingQty", openingQty},
                                {"openingValue", openingValue},
                                {"closingQty", closingQty},
                                {"closingValue", closingValue}});
}

OrderedJson TallyStockValue::toJson() const
{
    return OrderedJson::object({{"asOf", jsonText(asOf)}, {"value", value}});
}

OrderedJson TallyEntry::toJson() const
{
    return OrderedJson::object({{"ledger", jsonText(ledger)}, {"amount", amount}});
}

OrderedJson TallyBillAllocation::toJson() const
{
    // A voucher keeps its bills in a flat list beside its entries, so each bill repeats the ledger
    // name to say which entry it belongs to.
    return OrderedJson::object({{"ledger", jsonText(ledger)},
                                {"name", jsonText(name)},
                                {"type", jsonText(type)},
                                {"creditDays", jsonInteger(creditDays)},
                                {"amount", amount}});
}

OrderedJson TallyInventoryLine::toJson() const
{
    return OrderedJson::object({{"item", jsonText(item)},
                                {"qty", qty},
                                {"unit", jsonText(unit)},
                                {"rate", rate},
                                {"amount", amount}});
}

OrderedJson TallyVoucher::toJson() const
{
    // qint64 is long long, which on some platforms is a different type from std::int64_t; the cast
    // gives the JSON library its exact integer type. A cancelled or optional voucher has the same
    // keys as any other and is told apart by its flags.
    return OrderedJson::object({{"guid", jsonText(guid)},
                                {"alterId", static_cast<std::int64_t>(alterId)},
                                {"date", jsonText(date)},
                                {"voucherType", jsonText(voucherType)},
                                {"baseType", jsonText(baseType)},
                                {"number", jsonText(number)},
                                {"party", jsonText(party)},
                                {"reference", jsonText(reference)},
                                {"narration", jsonText(narration)},
                                {"cancelled", cancelled},
                                {"optional", optional},
                                {"entries", jsonArrayOf(entries)},
                                {"bills", jsonArrayOf(bills)},
                                {"items", jsonArrayOf(items)}});
}

} // namespace orvane
