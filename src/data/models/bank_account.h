#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane {

// One bank account of the firm. Payments, split parts and fund adjustments name it by `id`.
struct BankAccount
{
    QString id;
    QString name;
    double openingBalance = 0;
    QString openingDate; // yyyy-MM-dd
    std::optional<QString> accountNumber;
    std::optional<QString> ifsc;
    std::optional<QString> bankName;
    std::optional<QString> holderName;
    std::optional<QString> upiId;
    double balance = 0; // as the server computes it

    static BankAccount fromJson(const QJsonObject &json);

    // True when any of the account number, IFSC, bank name, holder name or UPI id is a non-empty text.
    bool hasDetails() const;

    bool operator==(const BankAccount &) const = default;
};

} // namespace orvane
