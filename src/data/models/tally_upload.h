#pragma once

#include "data/models/ordered_json.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The records the Tally connector reads out of TallyPrime and uploads to the service's mirror of a company.
// Their JSON form is part of the server interface: every key is always written, in a fixed order, and an
// absent value is written as null.

// A company open in TallyPrime.
struct TallyCompanyInfo
{
    QString name;
    QString guid; // the company's name when Tally gives no GUID
    std::optional<QString> booksFrom; // yyyy-MM-dd
    std::optional<QString> dataPath;
    qint64 altMstId = 0; // Tally's last master alteration id
    qint64 altVchId = 0; // Tally's last voucher alteration id

    bool operator==(const TallyCompanyInfo &) const = default;
};

// An open bill of a ledger's opening balance.
struct TallyOpeningBill
{
    QString name;
    std::optional<QString> date; // yyyy-MM-dd
    std::optional<qint64> creditDays;
    double amount = 0; // debit positive

    OrderedJson toJson() const;
};

struct TallyLedger
{
    QString name;
    QString parent;
    QString primaryGroup;
    double openingBalance = 0; // debit positive
    std::optional<QString> gstin;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> state;
    std::optional<QString> address;
    std::optional<QString> pincode;
    std::optional<qint64> creditDays;
    QList<TallyOpeningBill> openingBills;

    OrderedJson toJson() const;
};

struct TallyStockItem
{
    QString name;
    QString parent;
    QString unit;
    std::optional<QString> hsn;
    std::optional<double> gstRate; // the integrated tax rate, per cent
    double openingQty = 0;
    double openingValue = 0; // a value carries the sign of its quantity
    double closingQty = 0;
    double closingValue = 0;

    OrderedJson toJson() const;
};

// The company's total closing stock value at a date.
struct TallyStockValue
{
    QString asOf; // yyyy-MM-dd
    double value = 0;

    OrderedJson toJson() const;
};

struct TallyEntry
{
    QString ledger;
    double amount = 0; // debit positive, to 2 decimals

    OrderedJson toJson() const;
};

struct TallyBillAllocation
{
    QString ledger; // the ledger entry the bill belongs to
    QString name;
    QString type; // "New Ref" when Tally gives none
    std::optional<qint64> creditDays;
    double amount = 0;

    OrderedJson toJson() const;
};

struct TallyInventoryLine
{
    QString item;
    double qty = 0; // never negative
    QString unit;
    double rate = 0;
    double amount = 0; // never negative

    OrderedJson toJson() const;
};

struct TallyVoucher
{
    QString guid;
    qint64 alterId = 0;
    QString date; // yyyy-MM-dd
    QString voucherType;
    QString baseType; // the top voucher type
    std::optional<QString> number;
    std::optional<QString> party;
    std::optional<QString> reference;
    std::optional<QString> narration;
    bool cancelled = false;
    bool optional = false;
    QList<TallyEntry> entries;
    QList<TallyBillAllocation> bills;
    QList<TallyInventoryLine> items;

    OrderedJson toJson() const;
};

} // namespace orvane
