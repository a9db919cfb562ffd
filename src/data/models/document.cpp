/*
 * Reads documents, their lines, charges and linked payments from JSON. An Invoice is read in two
 * passes over the same object: its own fields first, then the summary part through
 * InvoiceSummary::fromJson, so a list row and a whole document read the shared fields alike. Some
 * fallbacks use a field read earlier, which makes the order of those statements matter. Figures
 * are taken as sent and are not recomputed.
 */
#include "data/models/document.h"

#include "data/models/json_reader.h"
#include "data/models/payment_modes.h"

using namespace Qt::StringLiterals;

namespace orvane {

InvoiceCharge InvoiceCharge::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    return {j.text(u"name"_s), j.number(u"amount"_s)};
}

// The amount is the part set against this document, which need not be the whole payment.
LinkedPayment LinkedPayment::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    LinkedPayment r;
    r.paymentId = j.text(u"paymentId"_s);
    r.number = j.text(u"number"_s);
    r.date = j.text(u"date"_s);
    r.amount = j.number(u"amount"_s);
    return r;
}

InvoiceLine InvoiceLine::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    InvoiceLine r;
    // Optional fields keep "not sent" apart from an empty text or a 0, and equality of lines sees
    // that difference.
    r.itemId = j.optText(u"itemId"_s);
    r.imageFileId = j.optText(u"imageFileId"_s);
    r.name = j.text(u"name"_s);
    r.quantity = j.number(u"quantity"_s);
    r.unit = j.optText(u"unit"_s);
    r.price = j.number(u"price"_s);
    r.discountPct = j.number(u"discountPct"_s);
    r.discountAmount = j.number(u"discountAmount"_s);
    r.hsnCode = j.optText(u"hsnCode"_s);
    // Tax and cess figures fall back to 0, so a line without GST needs none of these keys.
    r.gstRate = j.numberOr(u"gstRate"_s, 0);
    r.cgst = j.numberOr(u"cgst"_s, 0);
    r.sgst = j.numberOr(u"sgst"_s, 0);
    r.igst = j.numberOr(u"igst"_s, 0);
    r.cessRate = j.numberOr(u"cessRate"_s, 0);
    r.cess = j.numberOr(u"cess"_s, 0);
    r.billDiscount = j.numberOr(u"billDiscount"_s, 0);
    r.batchNo = j.optText(u"batchNo"_s);
    r.mfgDate = j.optText(u"mfgDate"_s);
    r.expiryDate = j.optText(u"expiryDate"_s);
    // Left absent and not set to 0, because a price of 0 would be a statement about the item.
    r.mrp = j.optNumber(u"mrp"_s);
    r.serialNos = j.optText(u"serialNos"_s);
    r.fxPrice = j.optNumber(u"fxPrice"_s);
    r.fxAmount = j.optNumber(u"fxAmount"_s);
    r.amount = j.number(u"amount"_s);
    // Must come after amount, which is its fallback: a line of 250 sent without a taxable value
    // gets 250. Read earlier, it would fall back to the initial 0.
    r.taxableValue = j.numberOr(u"taxableValue"_s, r.amount);
    return r;
}

InvoiceSummary InvoiceSummary::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    InvoiceSummary r;
    r.id = j.text(u"id"_s);
    r.type = j.text(u"type"_s);
    r.number = j.text(u"number"_s);
    r.invoiceDate = j.text(u"invoiceDate"_s);
    r.isCash = j.flag(u"isCash"_s);
    r.partyId = j.optText(u"partyId"_s);
    r.partyName = j.text(u"partyName"_s);
    r.total = j.number(u"total"_s);
    r.received = j.number(u"received"_s);
    r.balance = j.number(u"balance"_s);
    // Needed before paymentLabel below, which is looked up from it.
    r.paymentMode = j.text(u"paymentMode"_s);
    r.bankAccountId = j.optText(u"bankAccountId"_s);
    r.dueDate = j.optText(u"dueDate"_s);
    // With the fallback of 0, paid() equals the received amount when nothing was linked later.
    r.linkedAmount = j.numberOr(u"linkedAmount"_s, 0);
    // The server's label wins. Without one the mode's own label is used, and a mode without a
    // label gives an empty text.
    r.paymentLabel = j.textOr(u"paymentLabel"_s, paymentModeLabel(r.paymentMode).value_or(QString()));
    r.currencyCode = j.optText(u"currencyCode"_s);
    r.fxTotal = j.optNumber(u"fxTotal"_s);
    r.fxBalance = j.optNumber(u"fxBalance"_s);
    r.tdsAmount = j.numberOr(u"tdsAmount"_s, 0);
    r.tcsAmount = j.numberOr(u"tcsAmount"_s, 0);
    r.loyaltyAmount = j.numberOr(u"loyaltyAmount"_s, 0);
    r.godownId = j.optText(u"godownId"_s);
    // A document sent without an e-invoice status counts as "none", the same as the default in the
    // header.
    r.einvoiceStatus = j.textOr(u"einvoiceStatus"_s, u"none"_s);
    r.irn = j.optText(u"irn"_s);
    r.ewayBillNo = j.optText(u"ewayBillNo"_s);
    r.status = j.optText(u"status"_s);
    r.convertedInvoiceId = j.optText(u"convertedInvoiceId"_s);
    r.convertedType = j.optText(u"convertedType"_s);
    return r;
}

// A new field shared with list rows belongs in InvoiceSummary::fromJson; one that only a whole
// document has belongs here.
Invoice Invoice::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    Invoice r;
    r.phone = j.optText(u"phone"_s);
    r.billingAddress = j.optText(u"billingAddress"_s);
    r.shippingAddress = j.optText(u"shippingAddress"_s);
    r.ackNo = j.optText(u"ackNo"_s);
    r.signedQr = j.optText(u"signedQr"_s);
    // These stay absent for a rupee document, so a missing exchange rate cannot be mistaken for a
    // rate of 0.
    r.exchangeRate = j.optNumber(u"exchangeRate"_s);
    r.fxReceived = j.optNumber(u"fxReceived"_s);
    r.discountPct = j.numberOr(u"discountPct"_s, 0);
    r.discountAmount = j.numberOr(u"discountAmount"_s, 0);
    r.charges = j.optList<InvoiceCharge>(u"charges"_s);
    r.chargesTotal = j.numberOr(u"chargesTotal"_s, 0);
    r.cess = j.numberOr(u"cess"_s, 0);
    r.tcsRate = j.numberOr(u"tcsRate"_s, 0);
    r.tdsRate = j.numberOr(u"tdsRate"_s, 0);
    // Read as whole numbers into 64-bit fields, unlike the money figures around them.
    r.loyaltyEarned = j.integerOr(u"loyaltyEarned"_s, 0);
    r.loyaltyRedeemed = j.integerOr(u"loyaltyRedeemed"_s, 0);
    r.payments = j.optList<PaymentPart>(u"payments"_s);
    r.linkedPayments = j.optList<LinkedPayment>(u"linkedPayments"_s);
    r.stateOfSupply = j.optText(u"stateOfSupply"_s);
    r.pricesIncludeTax = j.flagOr(u"pricesIncludeTax"_s);
    r.interState = j.flagOr(u"interState"_s);
    r.partyGstin = j.optText(u"partyGstin"_s);
    // The document's own tax totals, read separately from those of the lines; totalTax() adds
    // these three and the cess.
    r.cgst = j.numberOr(u"cgst"_s, 0);
    r.sgst = j.numberOr(u"sgst"_s, 0);
    r.igst = j.numberOr(u"igst"_s, 0);
    r.subtotal = j.number(u"subtotal"_s);
    r.roundOff = j.number(u"roundOff"_s);
    // Relies on subtotal having been read two lines earlier: a subtotal of 500 without a taxable
    // amount gives 500.
    r.taxableAmount = j.numberOr(u"taxableAmount"_s, r.subtotal);
    r.description = j.optText(u"description"_s);
    r.lines = j.list<InvoiceLine>(u"lines"_s);
    // The cast to a base reference assigns only the summary part and leaves the fields read above
    // as they are. It replaces that part whole, so a summary field set earlier in this method
    // would be lost.
    static_cast<InvoiceSummary &>(r) = InvoiceSummary::fromJson(json);
    return r;
}

} // namespace orvane
