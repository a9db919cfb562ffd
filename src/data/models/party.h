#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// The value of one of the firm's custom party fields.
struct AdditionalField
{
    QString name; // as the firm defined the field
    QString value;

    static AdditionalField fromJson(const QJsonObject &json);

    bool operator==(const AdditionalField &) const = default;
};

// A customer or supplier. Balances are signed: above or at zero the party owes the firm ("To Receive"),
// below zero the firm owes the party ("To Pay").
struct Party
{
    QString id;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> gstin;
    QString gstType; // "unregistered", "regular" or "composition"
    std::optional<QString> stateCode; // GST state code
    std::optional<QString> email;
    std::optional<QString> billingAddress;
    std::optional<QString> shippingAddress;
    std::optional<QString> city;
    std::optional<QString> pincode;
    std::optional<QString> pan;
    std::optional<QString> tdsSection; // absent: the firm's default section
    std::optional<QString> tcsCode;
    std::optional<qint64> collecteeCode;
    double openingBalance = 0;
    QString openingBalanceDate; // yyyy-MM-dd
    std::optional<double> creditLimit; // absent: no limit (not a limit of 0)
    QList<AdditionalField> additionalFields;
    std::optional<QString> groupId;
    std::optional<QString> groupName;
    std::optional<QString> assignedUserId; // salesman the party is assigned to
    std::optional<QString> assignedUserName;
    std::optional<QString> currencyCode; // absent for rupees
    qint64 loyaltyOpening = 0;
    qint64 loyaltyPoints = 0;
    std::optional<double> fxBalance;
    double balance = 0;

    static Party fromJson(const QJsonObject &json);

    bool operator==(const Party &) const = default;
};

// A group of parties.
struct PartyGroup
{
    QString id;
    QString name;
    qint64 partyCount = 0;

    static PartyGroup fromJson(const QJsonObject &json);

    bool operator==(const PartyGroup &) const = default;
};

// One row of a party's statement.
struct PartyTxn
{
    std::optional<QString> id; // absent for the opening-balance row
    QString kind = QStringLiteral("opening"); // an InvoiceKind type, "payment_in", "payment_out" or "opening"
    QString type; // as shown to the user
    std::optional<QString> number;
    QString date; // yyyy-MM-dd
    double total = 0;
    double balance = 0; // the party's balance on the row

    static PartyTxn fromJson(const QJsonObject &json);

    bool operator==(const PartyTxn &) const = default;
};

} // namespace orvane
