#pragma once

#include "data/models/payment_part.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <tuple>

namespace orvane {

// A named additional charge on a document.
struct InvoiceCharge
{
    QString name;
    double amount = 0;

    static InvoiceCharge fromJson(const QJsonObject &json);

    bool operator==(const InvoiceCharge &) const = default;
};

// A payment linked to a document after it was made.
struct LinkedPayment
{
    QString paymentId;
    QString number;
    QString date; // yyyy-MM-dd
    double amount = 0; // set against this document

    static LinkedPayment fromJson(const QJsonObject &json);

    bool operator==(const LinkedPayment &) const = default;
};

// One item line of a document. Two lines that differ only in their picture are equal.
struct InvoiceLine
{
    std::optional<QString> itemId; // absent for a free-text line
    std::optional<QString> imageFileId;
    QString name;
    double quantity = 0;
    std::optional<QString> unit;
    double price = 0;
    double discountPct = 0;
    double discountAmount = 0;
    std::optional<QString> hsnCode;
    double gstRate = 0;
    double taxableValue = 0; // "amount" when the server sends none
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double cessRate = 0;
    double cess = 0;
    double billDiscount = 0; // the line's share of the bill discount
    std::optional<QString> batchNo;
    std::optional<QString> mfgDate; // yyyy-MM-dd
    std::optional<QString> expiryDate; // yyyy-MM-dd
    std::optional<double> mrp;
    std::optional<QString> serialNos;
    std::optional<double> fxPrice;
    std::optional<double> fxAmount;
    double amount = 0;

    static InvoiceLine fromJson(const QJsonObject &json);

    // The fields that make two lines equal, in order; the picture is not among them.
    auto props() const
    {
        return std::tie(itemId, name, quantity, unit, price, discountPct, discountAmount, hsnCode, gstRate,
                        taxableValue, cgst, sgst, igst, amount, cessRate, cess, billDiscount, batchNo,
                        mfgDate, expiryDate, mrp, serialNos, fxPrice, fxAmount);
    }
    bool operator==(const InvoiceLine &other) const { return props() == other.props(); }
};

// One document as a row of a document list; also the first half of a whole `Invoice`.
struct InvoiceSummary
{
    QString id;
    QString type; // an InvoiceKind type
    QString number;
    QString invoiceDate; // yyyy-MM-dd
    bool isCash = false;
    std::optional<QString> partyId; // absent when the party was only typed
    QString partyName;
    double total = 0;
    double received = 0; // received or paid with the document itself
    double balance = 0;
    QString paymentMode;
    std::optional<QString> bankAccountId;
    std::optional<QString> dueDate; // yyyy-MM-dd
    double linkedAmount = 0; // payments linked later
    QString paymentLabel; // the server's text, else the mode's label, else empty
    std::optional<QString> currencyCode; // absent for rupees
    std::optional<double> fxTotal;
    std::optional<double> fxBalance;
    double tdsAmount = 0;
    double tcsAmount = 0;
    double loyaltyAmount = 0;
    std::optional<QString> godownId;
    QString einvoiceStatus = QStringLiteral("none");
    std::optional<QString> irn;
    std::optional<QString> ewayBillNo;
    std::optional<QString> status; // non-posting kinds: "open" until converted
    std::optional<QString> convertedInvoiceId;
    std::optional<QString> convertedType;

    static InvoiceSummary fromJson(const QJsonObject &json);

    // Paid with the document and against it later.
    double paid() const { return received + linkedAmount; }

    bool operator==(const InvoiceSummary &) const = default;
};

// A whole document. It never equals a bare summary: comparing the two does not compile.
struct Invoice : InvoiceSummary
{
    std::optional<QString> phone;
    std::optional<QString> billingAddress;
    std::optional<QString> shippingAddress;
    std::optional<QString> ackNo;
    std::optional<QString> signedQr;
    std::optional<double> exchangeRate; // rupees per unit of the foreign currency
    std::optional<double> fxReceived;
    double discountPct = 0;
    double discountAmount = 0;
    QList<InvoiceCharge> charges;
    double chargesTotal = 0;
    double cess = 0;
    double tcsRate = 0;
    double tdsRate = 0;
    qint64 loyaltyEarned = 0;
    qint64 loyaltyRedeemed = 0;
    QList<PaymentPart> payments;
    QList<LinkedPayment> linkedPayments;
    std::optional<QString> stateOfSupply; // GST state code
    bool pricesIncludeTax = false;
    bool interState = false;
    std::optional<QString> partyGstin;
    double taxableAmount = 0; // "subtotal" when the server sends none
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double subtotal = 0;
    double roundOff = 0;
    std::optional<QString> description;
    QList<InvoiceLine> lines;

    static Invoice fromJson(const QJsonObject &json);

    double totalTax() const { return cgst + sgst + igst + cess; }

    bool operator==(const Invoice &) const = default;
    bool operator==(const InvoiceSummary &) const = delete;
};

} // namespace orvane
