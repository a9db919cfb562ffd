#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane {

// One part of a split payment: a document's `payments` or a payment's `parts`.
struct PaymentPart
{
    QString mode; // payment mode
    std::optional<QString> bankAccountId;
    double amount = 0; // rupees
    std::optional<double> fxAmount;

    static PaymentPart fromJson(const QJsonObject &json);

    bool operator==(const PaymentPart &) const = default;
};

} // namespace orvane
