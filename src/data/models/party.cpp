/*
 * Reads parties, their custom fields, party groups and party statement rows from JSON. Small
 * records are returned straight from a braced list, while larger ones are filled member by member.
 * Party::fromJson also builds the nested custom fields, through the list reader and
 * AdditionalField. Balances are copied as sent, with their sign, and nothing is totalled here.
 */
#include "data/models/party.h"

#include "data/models/json_reader.h"

using namespace Qt::StringLiterals;

namespace orvane {

AdditionalField AdditionalField::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // The braces fill the members in declaration order. Both are QString, so swapping them in the
    // struct would still compile but exchange name and value.
    return {j.text(u"name"_s), j.text(u"value"_s)};
}

Party Party::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    Party r;
    r.id = j.text(u"id"_s);
    r.name = j.text(u"name"_s);
    r.phone = j.optText(u"phone"_s);
    r.gstin = j.optText(u"gstin"_s);
    r.gstType = j.text(u"gstType"_s);
    r.stateCode = j.optText(u"stateCode"_s);
    r.email = j.optText(u"email"_s);
    r.billingAddress = j.optText(u"billingAddress"_s);
    r.shippingAddress = j.optText(u"shippingAddress"_s);
    r.city = j.optText(u"city"_s);
    r.pincode = j.optText(u"pincode"_s);
    r.pan = j.optText(u"pan"_s);
    r.tdsSection = j.optText(u"tdsSection"_s);
    r.tcsCode = j.optText(u"tcsCode"_s);
    r.collecteeCode = j.optInteger(u"collecteeCode"_s);
    r.openingBalance = j.number(u"openingBalance"_s);
    r.openingBalanceDate = j.text(u"openingBalanceDate"_s);
    r.creditLimit = j.optNumber(u"creditLimit"_s);
    r.additionalFields = j.list<AdditionalField>(u"additionalFields"_s);
    r.groupId = j.optText(u"groupId"_s);
    r.groupName = j.optText(u"groupName"_s);
    r.assignedUserId = j.optText(u"assignedUserId"_s);
    r.assignedUserName = j.optText(u"assignedUserName"_s);
    r.currencyCode = j.optText(u"currencyCode"_s);
    // Both loyalty figures fall back to 0, as the members are plain integers with no absent state.
    // fxBalance below stays optional, so absent and 0 remain distinct.
    r.loyaltyOpening = j.integerOr(u"loyaltyOpening"_s, 0);
    r.loyaltyPoints = j.integerOr(u"loyaltyPoints"_s, 0);
    r.fxBalance = j.optNumber(u"fxBalance"_s);
    r.balance = j.number(u"balance"_s);
    return r;
}

PartyGroup PartyGroup::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // Filled by position as well: id, name, then partyCount, which falls back to 0.
    return {j.text(u"id"_s), j.text(u"name"_s), j.integerOr(u"partyCount"_s, 0)};
}

PartyTxn PartyTxn::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    PartyTxn r;
    r.id = j.optText(u"id"_s);
    // The fallback is the member's own default, "opening", passed in before the assignment
    // replaces it. Changing that default in the struct changes what a row without a kind becomes.
    r.kind = j.textOr(u"kind"_s, r.kind);
    r.type = j.text(u"type"_s);
    r.number = j.optText(u"number"_s);
    r.date = j.text(u"date"_s);
    r.total = j.number(u"total"_s);
    r.balance = j.number(u"balance"_s);
    return r;
}

} // namespace orvane
