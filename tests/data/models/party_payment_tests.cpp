/*
 * Checks the reading of parties, party groups, statement rows, payments and linkable payments from
 * JSON. The tests read a full object, then copies with keys dropped, nulled or replaced, and
 * compare the records with expected values, which pins what callers see when a key is absent.
 * Payment has fallbacks that depend on other keys: its base amount can come from amount and its
 * label from the payment mode.
 */
#include "data/models/party.h"
#include "data/models/payment.h"
#include "record_check.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::expectRequired;
using test::expectWrongTypeFails;
using test::failurePath;
using test::jsonObject;
using test::with;
using test::without;

const char *const kParty = R"({
  "id": "p-4", "name": "Sharma Traders", "phone": "9876543210", "gstin": "27ABCDE1234F1Z5",
  "gstType": "regular", "stateCode": "27", "email": "accounts@sharma.example", "billingAddress": "12 MG Road",
  "shippingAddress": null, "city": "Pune", "pincode": "411001", "pan": "ABCDE1234F", "tdsSection": "194C",
  "tcsCode": "6CE", "collecteeCode": 1, "openingBalance": -2500, "openingBalanceDate": "2026-04-01",
  "creditLimit": 50000, "additionalFields": [{"name": "Route", "value": "North"}], "groupId": "pg-1",
  "groupName": "Wholesale", "assignedUserId": "u-7", "assignedUserName": "Ravi", "currencyCode": null,
  "loyaltyOpening": 10, "loyaltyPoints": 7.5, "fxBalance": null, "balance": 12450.75
})";

// The label "UPI + Cash" differs from the text for the mode upi, and baseAmount differs from
// amount, so the tests can tell a value that was read from one that was filled in. Keep those
// pairs different.
const char *const kPayment = R"({
  "id": "pay-3", "type": "in", "number": "PI-3", "partyId": "p-4", "partyName": "Sharma Traders",
  "paymentDate": "2026-04-10", "amount": 1000, "paymentMode": "upi", "bankAccountId": "b-1",
  "linkedAmount": 400, "currencyCode": "USD", "exchangeRate": 83.5, "baseAmount": 83500, "fxGain": -120,
  "paymentLabel": "UPI + Cash",
  "parts": [{"mode": "upi", "bankAccountId": "b-1", "amount": 600}, {"mode": "cash", "amount": 400}],
  "allocations": [{"invoiceId": "inv-17", "amount": 400, "number": "INV-17", "invoiceDate": "2026-04-03",
                   "total": 11800.4}],
  "description": "April dues"
})";

// --- Parties ---

TEST(PartyRecord, ReadsRequiresAndDefaults)
{
    const QJsonObject full = jsonObject(kParty);
    const Party party = Party::fromJson(full);
    EXPECT_EQ(party.shippingAddress, std::nullopt);
    EXPECT_EQ(party.collecteeCode, 1);
    EXPECT_DOUBLE_EQ(party.openingBalance, -2500);
    EXPECT_EQ(party.creditLimit, 50000);
    EXPECT_EQ(party.additionalFields, (QList<AdditionalField> {{u"Route"_s, u"North"_s}}));
    EXPECT_EQ(party.loyaltyPoints, 7); // fraction dropped
    EXPECT_EQ(party.loyaltyOpening, 10);
    EXPECT_DOUBLE_EQ(party.balance, 12450.75);

    expectRequired<Party>(full,
                          {u"id"_s, u"name"_s, u"gstType"_s, u"openingBalance"_s, u"openingBalanceDate"_s,
                           u"additionalFields"_s, u"balance"_s});
    expectWrongTypeFails<Party>(
        full, {u"phone"_s, u"collecteeCode"_s, u"creditLimit"_s, u"additionalFields"_s, u"loyaltyPoints"_s});

    // The loyalty keys are removed and the credit limit is set to null. Loyalty then falls back to
    // 0, while the credit limit stays unset.
    const Party bare = Party::fromJson(with(without(without(full, u"loyaltyOpening"_s), u"loyaltyPoints"_s),
                                            u"creditLimit"_s, QJsonValue::Null));
    EXPECT_EQ(bare.loyaltyOpening, 0);
    EXPECT_EQ(bare.loyaltyPoints, 0);
    EXPECT_EQ(bare.creditLimit, std::nullopt); // no limit, not a limit of 0
    EXPECT_NE(Party::fromJson(with(full, u"creditLimit"_s, 0)), bare);

    // additionalFields has to be present even when there are none: an empty list is fine, a
    // missing key fails.
    EXPECT_TRUE(Party::fromJson(with(full, u"additionalFields"_s, QJsonArray {})).additionalFields.isEmpty());
    // A number where the value should be text, to see that the path names the list, the index and
    // the key.
    const QJsonArray badField {QJsonObject {{u"name"_s, u"Route"_s}, {u"value"_s, 4}}};
    EXPECT_EQ(failurePath<Party>(with(full, u"additionalFields"_s, badField)),
              u"additionalFields[0].value"_s);
    EXPECT_NE(party, Party::fromJson(with(full, u"assignedUserName"_s, u"Meena"_s)));
}

TEST(PartyRecord, GroupsAndStatementRows)
{
    const QJsonObject group = jsonObject(R"({"id": "pg-1", "name": "Wholesale", "partyCount": 12.7})");
    // The count of 12.7 is cut to 12, and a missing count reads as 0.
    EXPECT_EQ(PartyGroup::fromJson(group), (PartyGroup {u"pg-1"_s, u"Wholesale"_s, 12}));
    EXPECT_EQ(PartyGroup::fromJson(without(group, u"partyCount"_s)).partyCount, 0);
    expectRequired<PartyGroup>(group, {u"id"_s, u"name"_s});

    const QJsonObject row = jsonObject(R"({"id": "inv-17", "kind": "sale", "type": "Sale", "number": "INV-17",
        "date": "2026-04-03", "total": 11800.4, "balance": 14950.75})");
    EXPECT_EQ(PartyTxn::fromJson(row).kind, u"sale"_s);
    // A row without a kind is taken as the opening row: kind becomes opening, although the JSON
    // has no such key, and id stays unset. A kind of the wrong type fails rather than falling
    // back.
    const PartyTxn opening = PartyTxn::fromJson(
        jsonObject(R"({"type": "Opening Balance", "date": "2026-04-01", "total": -2500, "balance": -2500})"));
    EXPECT_EQ(opening.kind, u"opening"_s);
    EXPECT_EQ(opening.id, std::nullopt);
    expectRequired<PartyTxn>(row, {u"type"_s, u"date"_s, u"total"_s, u"balance"_s});
    expectWrongTypeFails<PartyTxn>(row, {u"id"_s, u"kind"_s, u"number"_s});
}

// --- Payments ---

TEST(PaymentRecord, ReadsRequiresAndDefaults)
{
    const QJsonObject full = jsonObject(kPayment);
    const Payment payment = Payment::fromJson(full);
    EXPECT_EQ(payment.paymentLabel, u"UPI + Cash"_s);
    EXPECT_DOUBLE_EQ(payment.baseAmount, 83500);
    EXPECT_DOUBLE_EQ(payment.fxGain, -120);
    // The amount less the linked part, 1000 - 400 = 600.
    EXPECT_DOUBLE_EQ(payment.unlinkedAmount(), 600);
    ASSERT_EQ(payment.parts.size(), 2);
    EXPECT_EQ(payment.parts.at(1), (PaymentPart {u"cash"_s, std::nullopt, 400, std::nullopt}));
    ASSERT_EQ(payment.allocations.size(), 1);
    EXPECT_EQ(payment.allocations.first(),
              (PaymentAllocation {u"inv-17"_s, 400, u"INV-17"_s, u"2026-04-03"_s, 11800.4}));

    expectRequired<Payment>(full,
                            {u"id"_s, u"type"_s, u"number"_s, u"partyId"_s, u"partyName"_s, u"paymentDate"_s,
                             u"amount"_s, u"paymentMode"_s});
    expectWrongTypeFails<Payment>(
        full,
        {u"amount"_s, u"linkedAmount"_s, u"baseAmount"_s, u"parts"_s, u"allocations"_s, u"paymentLabel"_s});
    EXPECT_EQ(failurePath<Payment>(with(full, u"parts"_s, QJsonArray {QJsonObject {{u"mode"_s, u"upi"_s}}})),
              u"parts[0].amount"_s);

    QJsonObject bare = full;
    for (const char16_t *key :
         {u"baseAmount", u"fxGain", u"linkedAmount", u"parts", u"allocations", u"paymentLabel"})
        bare.remove(QString::fromUtf16(key));
    const Payment plain = Payment::fromJson(bare);
    // With baseAmount gone it falls back to amount, 1000. The exchange rate of 83.5 is still in
    // the JSON and must not be applied, which would give 83500.
    EXPECT_DOUBLE_EQ(plain.baseAmount, plain.amount);
    EXPECT_DOUBLE_EQ(plain.fxGain, 0);
    // A missing linkedAmount counts as 0, so the whole 1000 is unlinked.
    EXPECT_DOUBLE_EQ(plain.unlinkedAmount(), 1000);
    EXPECT_TRUE(plain.parts.isEmpty());
    EXPECT_TRUE(plain.allocations.isEmpty());
    // Without a stored label the text comes from the mode: upi gives UPI, not the UPI + Cash of
    // the full object.
    EXPECT_EQ(plain.paymentLabel, u"UPI"_s);
    EXPECT_NE(plain, payment);
}

TEST(PaymentRecord, LabelFallsBackToTheModeText)
{
    const QJsonObject full = jsonObject(kPayment);
    const QList<std::pair<QJsonValue, QString>> cases = {
        {QJsonValue(QJsonValue::Undefined), u"Cheque"_s}, // from the table
        {QJsonValue(QJsonValue::Null), u"Cheque"_s},
    };
    for (const auto &[label, expected] : cases) {
        QJsonObject o = with(without(full, u"paymentLabel"_s), u"paymentMode"_s, u"cheque"_s);
        // Undefined stands for a key left out, so nothing is inserted and the copy stays without a
        // label; null goes in as an explicit null. Both have to give the same text.
        if (!label.isUndefined())
            o.insert(u"paymentLabel"_s, label);
        EXPECT_EQ(Payment::fromJson(o).paymentLabel, expected);
    }
    // Unlike a document row, an unknown mode is labelled with its own text.
    EXPECT_EQ(
        Payment::fromJson(with(without(full, u"paymentLabel"_s), u"paymentMode"_s, u"neft"_s)).paymentLabel,
        u"neft"_s);
}

TEST(PaymentRecord, AllocationDefaults)
{
    const QJsonObject allocation = jsonObject(R"({"invoiceId": "inv-1", "amount": 250})");
    // The fallbacks differ by member: number becomes an empty string, the invoice date stays unset
    // and the total is 0.
    EXPECT_EQ(PaymentAllocation::fromJson(allocation),
              (PaymentAllocation {u"inv-1"_s, 250, QString(), std::nullopt, 0}));
    expectRequired<PaymentAllocation>(allocation, {u"invoiceId"_s, u"amount"_s});
}

TEST(PaymentRecord, LinkablePayments)
{
    const QJsonObject answer = jsonObject(R"({"due": 6800.4, "payments": [
        {"paymentId": "pay-5", "number": "PI-5", "date": "2026-04-20", "amount": 2000, "free": 1500,
         "linked": 0},
        {"paymentId": "pay-6", "number": "PI-6", "date": "2026-04-22", "amount": 900, "free": 0,
         "linked": 900}]})");
    const LinkablePayments linkable = LinkablePayments::fromJson(answer);
    EXPECT_DOUBLE_EQ(linkable.due, 6800.4);
    ASSERT_EQ(linkable.payments.size(), 2);
    // A payment already linked in full, 900 of 900, has nothing free and is still listed, so a
    // free amount of 0 is a valid value and not a missing one.
    EXPECT_EQ(linkable.payments.at(1),
              (LinkablePayment {u"pay-6"_s, u"PI-6"_s, u"2026-04-22"_s, 900, 0, 900}));
    expectRequired<LinkablePayments>(answer, {u"due"_s, u"payments"_s});

    QJsonArray payments = answer.value(u"payments"_s).toArray();
    // Only the second element loses free, which makes the expected index 1. The first stays
    // complete and serves as the base for the required-key checks below.
    payments.replace(1, without(payments.at(1).toObject(), u"free"_s));
    EXPECT_EQ(failurePath<LinkablePayments>(with(answer, u"payments"_s, payments)), u"payments[1].free"_s);
    expectRequired<LinkablePayment>(
        payments.at(0).toObject(),
        {u"paymentId"_s, u"number"_s, u"date"_s, u"amount"_s, u"free"_s, u"linked"_s});
}

} // namespace
} // namespace orvane
