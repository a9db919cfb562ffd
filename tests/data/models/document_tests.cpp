/*
 * Checks how whole invoices, their list rows and the small records inside them are read from JSON.
 * Most cases start from one full sample invoice and replace or remove keys, then look either at
 * the resulting record or at the path of the key that failed. An invoice is also an
 * InvoiceSummary, so the same sample serves both, and the tests fix where the two must agree and
 * that they cannot be compared directly. Defaults, equality and failure paths are covered
 * separately, so a change in reading rules shows up in the test for that rule.
 */
#include "data/models/document.h"
#include "record_check.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::expectRequired;
using test::expectWrongTypeFails;
using test::failurePath;
using test::jsonObject;
using test::with;
using test::without;

// There is no paymentLabel key here, so labels read from this sample come from paymentMode. The
// line's amount (10000) and taxableValue (9750) differ, as do subtotal and taxableAmount, which
// lets the fallback test tell which figure was used.
const char *const kInvoice = R"({
  "id": "inv-17", "type": "sale", "number": "INV-17", "invoiceDate": "2026-04-03", "isCash": false,
  "partyId": "p-4", "partyName": "Sharma Traders", "total": 11800.4, "received": 5000, "balance": 6800.4,
  "paymentMode": "upi", "bankAccountId": "b-1", "dueDate": "2026-04-18", "linkedAmount": 800,
  "currencyCode": "USD", "fxTotal": 141.2, "fxBalance": 81.4, "tdsAmount": 10, "tcsAmount": 1.18,
  "loyaltyAmount": 20, "godownId": "g-2", "einvoiceStatus": "generated", "irn": "IRN123",
  "ewayBillNo": "EWB9", "status": "open", "convertedInvoiceId": null,
  "phone": "9876543210", "billingAddress": "12 MG Road, Pune", "shippingAddress": "Plot 4, Chakan",
  "ackNo": "ACK55", "signedQr": "eyJhbGciOi", "exchangeRate": 83.57, "fxReceived": 59.8,
  "discountPct": 2.5, "discountAmount": 250, "charges": [{"name": "Shipping", "amount": 150}],
  "chargesTotal": 150, "cess": 12.5, "tcsRate": 0.1, "tdsRate": 0.1, "loyaltyEarned": 12.9,
  "loyaltyRedeemed": 20, "payments": [{"mode": "upi", "bankAccountId": "b-1", "amount": 5000}],
  "linkedPayments": [{"paymentId": "pay-3", "number": "PI-3", "date": "2026-04-10", "amount": 800}],
  "stateOfSupply": "27", "pricesIncludeTax": true, "interState": false, "partyGstin": "27ABCDE1234F1Z5",
  "taxableAmount": 9750, "cgst": 877.5, "sgst": 877.5, "igst": 0, "subtotal": 10000, "roundOff": 0.4,
  "description": "Thank you",
  "lines": [{"itemId": "it-1", "imageFileId": "f-9", "name": "Steel bolt M8", "quantity": 100, "unit": "PCS",
             "price": 100, "discountPct": 0, "discountAmount": 0, "hsnCode": "7318", "gstRate": 18,
             "taxableValue": 9750, "cgst": 877.5, "sgst": 877.5, "igst": 0, "cessRate": 0, "cess": 0,
             "billDiscount": 250, "batchNo": "B1", "mfgDate": "2026-01-01", "expiryDate": "2028-01-01",
             "mrp": 120, "serialNos": "S1,S2", "amount": 10000}]
})";

// --- Whole documents ---

TEST(InvoiceRecord, ReadsARealisticDocument)
{
    const Invoice inv = Invoice::fromJson(jsonObject(kInvoice));
    EXPECT_EQ(inv.id, u"inv-17"_s);
    EXPECT_EQ(inv.invoiceDate, u"2026-04-03"_s);
    EXPECT_EQ(inv.partyId, u"p-4"_s);
    EXPECT_DOUBLE_EQ(inv.total, 11800.4); // kept as sent, not rounded
    EXPECT_EQ(inv.paymentLabel, u"UPI"_s);
    // Received 5000 plus linkedAmount 800 gives 5800; the TDS and loyalty amounts in the sample
    // are not counted.
    EXPECT_DOUBLE_EQ(inv.paid(), 5800);
    // The sample sends this key as an explicit null, which reads as no value.
    EXPECT_EQ(inv.convertedInvoiceId, std::nullopt);
    // The sample sends 12.9, so rounding to the nearest would give 13 and fail here.
    EXPECT_EQ(inv.loyaltyEarned, 12); // whole number, fraction dropped
    // The outer parentheses are needed because the preprocessor would otherwise split the macro
    // arguments at the commas inside the braces.
    EXPECT_EQ(inv.charges, (QList<InvoiceCharge> {{u"Shipping"_s, 150}}));
    // ASSERT stops the test on a wrong size, so first() below is not called on an empty list.
    ASSERT_EQ(inv.payments.size(), 1);
    EXPECT_EQ(inv.payments.first().bankAccountId, u"b-1"_s);
    EXPECT_EQ(inv.payments.first().fxAmount, std::nullopt);
    ASSERT_EQ(inv.linkedPayments.size(), 1);
    EXPECT_EQ(inv.linkedPayments.first().number, u"PI-3"_s);
    EXPECT_TRUE(inv.pricesIncludeTax);
    EXPECT_DOUBLE_EQ(inv.taxableAmount, 9750);
    // CGST, SGST and cess add up to 1767.5; IGST is 0 in this sample.
    EXPECT_DOUBLE_EQ(inv.totalTax(), 877.5 + 877.5 + 12.5);
    ASSERT_EQ(inv.lines.size(), 1);
    const InvoiceLine &line = inv.lines.first();
    EXPECT_EQ(line.imageFileId, u"f-9"_s);
    EXPECT_EQ(line.mfgDate, u"2026-01-01"_s);
    // mrp is optional, so an empty one simply compares unequal to 120 and needs no check
    // beforehand.
    EXPECT_EQ(line.mrp, 120);
    EXPECT_EQ(line.fxPrice, std::nullopt);
    EXPECT_DOUBLE_EQ(line.taxableValue, 9750);
}

TEST(InvoiceRecord, RequiredKeysAndWrongTypes)
{
    const QJsonObject full = jsonObject(kInvoice);
    expectRequired<Invoice>(full,
                            {u"id"_s, u"type"_s, u"number"_s, u"invoiceDate"_s, u"isCash"_s, u"partyName"_s,
                             u"total"_s, u"received"_s, u"balance"_s, u"paymentMode"_s, u"subtotal"_s,
                             u"roundOff"_s, u"lines"_s});
    // partyId, charges, interState and others may be missing, yet a value of the wrong type is
    // refused. Defaults stand in for absent values and do not hide malformed ones.
    expectWrongTypeFails<Invoice>(full,
                                  {u"isCash"_s, u"partyId"_s, u"total"_s, u"charges"_s, u"interState"_s,
                                   u"loyaltyEarned"_s, u"lines"_s, u"payments"_s, u"einvoiceStatus"_s});

    // Failures inside lists name the element and the key.
    QJsonArray charges {QJsonObject {{u"name"_s, u"Packing"_s}}};
    EXPECT_EQ(failurePath<Invoice>(with(full, u"charges"_s, charges)), u"charges[0].amount"_s);
    QJsonArray lines = full.value(u"lines"_s).toArray();
    // The first line stays complete and the broken copy goes second, so the expected index 1 shows
    // that the path names the failing element and not just the list.
    lines.append(without(lines.first().toObject(), u"quantity"_s));
    EXPECT_EQ(failurePath<Invoice>(with(full, u"lines"_s, lines)), u"lines[1].quantity"_s);
}

TEST(InvoiceRecord, DefaultsAndFallbacks)
{
    QJsonObject minimal = jsonObject(kInvoice);
    for (const char16_t *key : {u"paymentLabel", u"einvoiceStatus", u"linkedAmount", u"taxableAmount",
                                u"charges", u"payments", u"linkedPayments", u"discountPct", u"cess",
                                u"loyaltyEarned", u"pricesIncludeTax", u"tdsAmount", u"exchangeRate"})
        minimal.remove(QString::fromUtf16(key));
    // The key was removed above and comes back as null, so charges and payments cover an absent
    // list while this one covers a null list. Both must read as empty.
    minimal.insert(u"linkedPayments"_s, QJsonValue::Null);
    // toArray() and toObject() return copies, so the trimmed line has no effect until it is put
    // back into the document below.
    QJsonObject line = minimal.value(u"lines"_s).toArray().first().toObject();
    for (const char16_t *key : {u"taxableValue", u"gstRate", u"cgst", u"billDiscount", u"mrp"})
        line.remove(QString::fromUtf16(key));
    minimal.insert(u"lines"_s, QJsonArray {line});

    const Invoice inv = Invoice::fromJson(minimal);
    EXPECT_EQ(inv.paymentLabel, u"UPI"_s);
    EXPECT_EQ(inv.einvoiceStatus, u"none"_s);
    EXPECT_DOUBLE_EQ(inv.linkedAmount, 0);
    // Without linkedAmount the linked part is 0, so paid() is just the 5000 received.
    EXPECT_DOUBLE_EQ(inv.paid(), inv.received);
    // The subtotal, 10000, stands in for the missing taxable amount.
    EXPECT_DOUBLE_EQ(inv.taxableAmount, inv.subtotal);
    EXPECT_TRUE(inv.charges.isEmpty());
    EXPECT_TRUE(inv.payments.isEmpty());
    EXPECT_TRUE(inv.linkedPayments.isEmpty());
    EXPECT_DOUBLE_EQ(inv.discountPct, 0);
    EXPECT_DOUBLE_EQ(inv.cess, 0);
    EXPECT_EQ(inv.loyaltyEarned, 0);
    EXPECT_FALSE(inv.pricesIncludeTax);
    EXPECT_EQ(inv.exchangeRate, std::nullopt);
    // A line falls back in the same way, to its own amount, not to any figure of the document.
    EXPECT_DOUBLE_EQ(inv.lines.first().taxableValue, inv.lines.first().amount);
    EXPECT_DOUBLE_EQ(inv.lines.first().gstRate, 0);
    // Unlike the rates, a missing mrp has no zero default: no value and a price of 0 stay
    // distinct.
    EXPECT_EQ(inv.lines.first().mrp, std::nullopt);

    // "lines" itself is required even though the other lists are not.
    EXPECT_EQ(failurePath<Invoice>(without(minimal, u"lines"_s)), u"lines"_s);
}

TEST(InvoiceRecord, EqualityIgnoresOnlyTheLinePicture)
{
    const QJsonObject full = jsonObject(kInvoice);
    const Invoice a = Invoice::fromJson(full);
    QJsonArray lines = full.value(u"lines"_s).toArray();

    // Rebuilds the one-element list with a single key changed, so the result of the comparison
    // depends on that key alone.
    const Invoice otherPicture = Invoice::fromJson(
        with(full, u"lines"_s, QJsonArray {with(lines.first().toObject(), u"imageFileId"_s, u"f-10"_s)}));
    EXPECT_EQ(a, otherPicture);

    // The same construction with another key shows that lines do take part in equality, and that
    // the picture is the exception.
    const Invoice otherBatch = Invoice::fromJson(
        with(full, u"lines"_s, QJsonArray {with(lines.first().toObject(), u"batchNo"_s, u"B2"_s)}));
    EXPECT_NE(a, otherBatch);
    EXPECT_NE(a, Invoice::fromJson(with(full, u"description"_s, u"Thanks"_s)));
    EXPECT_NE(a, Invoice::fromJson(with(full, u"irn"_s, u"IRN124"_s)));
    EXPECT_NE(a, Invoice::fromJson(with(full, u"charges"_s, QJsonArray {})));

    // A whole document and a list row are different records and cannot be compared.
    static_assert(!std::is_invocable_v<std::equal_to<>, const Invoice &, const InvoiceSummary &>);
    // An Invoice converts to its InvoiceSummary base, so an ordinary base comparison could accept
    // it and silently ignore the rest of the document. Both operand orders are checked because
    // either one could allow that.
    static_assert(!std::is_invocable_v<std::equal_to<>, const InvoiceSummary &, const Invoice &>);
}

// --- List rows ---

TEST(InvoiceSummaryRecord, PaymentLabelFallsBackToTheModeThenEmpty)
{
    const QJsonObject full = jsonObject(kInvoice);
    struct Case
    {
        // Undefined stands for a key that is left out and Null for a key sent as null; QJsonValue
        // keeps the two apart.
        QJsonValue label;
        QString mode;
        QString expected;
    };
    // A label that was sent wins over the mode: "UPI + Cash" stays although the mode is "upi".
    // With an absent or null label the mode is turned into display text, and a mode with no known
    // text, "wallet", gives an empty label.
    const QList<Case> cases = {
        {QJsonValue(u"UPI + Cash"_s), u"upi"_s, u"UPI + Cash"_s},
        {QJsonValue(QJsonValue::Undefined), u"upi"_s, u"UPI"_s},
        {QJsonValue(QJsonValue::Null), u"cheque"_s, u"Cheque"_s},
        {QJsonValue(QJsonValue::Undefined), u"wallet"_s, QString()},
    };
    for (const Case &c : cases) {
        QJsonObject o = with(full, u"paymentMode"_s, c.mode);
        // The sample has no paymentLabel, so skipping the insert leaves the key absent.
        if (!c.label.isUndefined())
            o.insert(u"paymentLabel"_s, c.label);
        EXPECT_EQ(InvoiceSummary::fromJson(o).paymentLabel, c.expected) << c.mode.toStdString();
    }
}

TEST(InvoiceSummaryRecord, ReadsTheSummaryFieldsOfADocument)
{
    const QJsonObject full = jsonObject(kInvoice);
    const InvoiceSummary summary = InvoiceSummary::fromJson(full);
    // The cast picks the base part of the invoice, since the direct comparison is ruled out above.
    // It shows that both readers take the same summary values from one document.
    EXPECT_EQ(summary, static_cast<const InvoiceSummary &>(Invoice::fromJson(full)));
    EXPECT_EQ(summary.status, u"open"_s);
    EXPECT_EQ(summary.fxBalance, 81.4);
    // A list row needs no lines.
    EXPECT_EQ(failurePath<InvoiceSummary>(without(full, u"lines"_s)), u"(read)"_s);
    expectRequired<InvoiceSummary>(full, {u"id"_s, u"isCash"_s, u"balance"_s});
    EXPECT_NE(summary, InvoiceSummary::fromJson(with(full, u"ewayBillNo"_s, u"EWB10"_s)));
}

// --- Sub-records ---

TEST(DocumentSubRecords, PaymentPartAndLinkedPayment)
{
    const QJsonObject part =
        jsonObject(R"({"mode": "card", "bankAccountId": "b-2", "amount": 99.5, "fxAmount": 1.2})");
    // The braced values follow the field order: mode, bank account, amount, foreign amount.
    // Reordering the struct's fields would break this.
    EXPECT_EQ(PaymentPart::fromJson(part), (PaymentPart {u"card"_s, u"b-2"_s, 99.5, 1.2}));
    expectRequired<PaymentPart>(part, {u"mode"_s, u"amount"_s});
    expectWrongTypeFails<PaymentPart>(part, {u"bankAccountId"_s, u"fxAmount"_s});

    const QJsonObject linked =
        jsonObject(R"({"paymentId": "pay-1", "number": "PI-1", "date": "2026-05-01", "amount": 300})");
    EXPECT_EQ(LinkedPayment::fromJson(linked), (LinkedPayment {u"pay-1"_s, u"PI-1"_s, u"2026-05-01"_s, 300}));
    // All four keys are required here, unlike a payment part, whose bank account and foreign
    // amount may be absent.
    expectRequired<LinkedPayment>(linked, {u"paymentId"_s, u"number"_s, u"date"_s, u"amount"_s});
}

} // namespace
} // namespace orvane
