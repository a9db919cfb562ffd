#pragma once

#include <QJsonObject>
#include <QString>

namespace orvane {

// What the bank account dialog's boxes hold; the detail boxes are empty while they were never shown.
struct BankAccountTexts
{
    QString name;
    QString openingBalance;
    QString accountNumber;
    QString ifsc;
    QString bankName;
    QString holderName;
    QString upiId;
};

// The request body without "openingDate" (the holder adds it): every text trimmed, the opening balance read
// the way its check reads it and 0 when the box is empty.
QJsonObject bankAccountBody(const BankAccountTexts &texts);

// The IFSC check: 4 letters of either case, a zero, then 6 letters or digits; empty passes.
QString ifscPattern();

} // namespace orvane
