#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane {

// One row of the cash-in-hand, bank account or cheque statement.
struct MoneyTxn
{
    // a document type, "payment_in", "payment_out", "expense", "journal", "loan", "adjustment" or "opening"
    QString source;
    QString id; // with `source`, names the record on the server
    QString type; // the row's kind in words, shown as it comes
    QString name;
    std::optional<QString> number;
    QString date; // yyyy-MM-dd
    double amount = 0; // zero or more: money in; below zero: money out
    QString paymentMode;
    std::optional<QString> bankAccountId;
    std::optional<QString> status; // of a cheque: "open" until deposited or withdrawn
    std::optional<QString> loanAccountId; // of a loan's row: the loan it belongs to

    static MoneyTxn fromJson(const QJsonObject &json);

    // True when the cheque is neither deposited nor withdrawn yet (status exactly "open").
    bool isOpenCheque() const;

    bool operator==(const MoneyTxn &) const = default;
};

} // namespace orvane
