#pragma once

#include "data/models/payment_part.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// One expense as a list row.
struct ExpenseSummary
{
    QString id;
    QString categoryId;
    QString categoryName;
    std::optional<QString> number;
    QString expenseDate; // yyyy-MM-dd
    double total = 0;
    double taxAmount = 0; // GST contained in the total
    QString paymentMode;
    std::optional<QString> bankAccountId;
    QStringList partModes; // the modes of a split payment's parts, the first included; empty: one mode

    static ExpenseSummary fromJson(const QJsonObject &json);

    bool operator==(const ExpenseSummary &) const = default;

protected:
    void readSummary(const QJsonObject &json);
};

// One item line of an expense.
struct ExpenseLine
{
    QString name;
    double quantity = 0;
    double price = 0;
    double gstRate = 0; // per cent
    double tax = 0;
    double amount = 0;

    static ExpenseLine fromJson(const QJsonObject &json);

    bool operator==(const ExpenseLine &) const = default;
};

// The whole expense with its item lines and split payment parts.
struct Expense : ExpenseSummary
{
    double subtotal = 0; // the lines before round-off
    double taxableAmount = 0; // "subtotal" when the server sends none
    bool pricesIncludeTax = false;
    QList<PaymentPart> payments; // not part of equality
    double roundOff = 0;
    std::optional<QString> description;
    std::optional<QString> supplierState; // GST state code; not part of equality
    std::optional<QString> supplierGstin; // not part of equality
    QList<ExpenseLine> lines;

    static Expense fromJson(const QJsonObject &json);

    bool operator==(const Expense &other) const;
    bool operator==(const ExpenseSummary &) const = delete; // a whole expense never equals a list row
};

// A reusable expense item that the expense form offers for its lines.
struct ExpenseItemDef
{
    QString id;
    QString name;
    double price = 0;
    std::optional<QString> hsnCode;
    std::optional<double> gstRate; // absent when the server sends none
    double total = 0; // spent on the item so far

    static ExpenseItemDef fromJson(const QJsonObject &json);

    bool operator==(const ExpenseItemDef &) const = default;
};

struct ExpenseCategory
{
    QString id;
    QString name;
    double total = 0; // of the category's expenses

    static ExpenseCategory fromJson(const QJsonObject &json);

    bool operator==(const ExpenseCategory &) const = default;
};

} // namespace orvane
