#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane {

// A loan the firm has taken.
struct LoanAccount
{
    QString id;
    QString name;
    std::optional<QString> lender;
    std::optional<QString> accountNumber;
    double openingBalance = 0; // at `balanceDate`
    QString balanceDate; // yyyy-MM-dd
    std::optional<QString> bankAccountId; // the account the loan was received in
    std::optional<double> interestRate; // per cent per year
    std::optional<qint64> termMonths; // must arrive whole
    std::optional<QString> description;
    double balance = 0; // outstanding, as the server computes it

    static LoanAccount fromJson(const QJsonObject &json);

    bool operator==(const LoanAccount &) const = default;
};

// One row of a loan's statement.
struct LoanTxn
{
    std::optional<QString> id; // rows without one (the opening row) cannot be edited or deleted
    QString kind; // "payment", "increase" or "charge"
    QString type; // the row's kind in words
    QString date; // yyyy-MM-dd
    double principal = 0;
    double interest = 0;
    double total = 0;
    double balance = 0; // outstanding after the row
    std::optional<QString> bankAccountId;
    std::optional<QString> description;

    static LoanTxn fromJson(const QJsonObject &json);

    bool operator==(const LoanTxn &) const = default;
};

} // namespace orvane
