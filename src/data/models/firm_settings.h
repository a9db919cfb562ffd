#pragma once

#include "data/models/ordered_json.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orvane {

// One of the firm's own fields on every party; a party's additional field of the same name holds its value.
struct PartyFieldDef
{
    QString name;
    bool showInPrint = false; // the value is printed on the party's documents
    // 0 for an entry as read or written. The settings screen gives every entry it edits a new mark, so an
    // edited entry never equals the stored one, even when its old text is typed back; never sent.
    quint64 editMark = 0;

    static PartyFieldDef fromJson(const QJsonObject &json);
    OrderedJson toJson() const; // {"name", "showInPrint"}

    bool operator==(const PartyFieldDef &) const = default;
};

// A document type that carries a number prefix, with the label the settings screen lists it under.
struct NumberPrefixType
{
    QString type;
    QString label;

    bool operator==(const NumberPrefixType &) const = default;
};

// The ten document types with a number prefix, in the order the settings list them (the purchase bill has
// none). FirmSettings::toJson writes its prefixes in this order.
const QList<NumberPrefixType> &numberPrefixTypes();

// The firm's preferences. Every field has a default, so a firm whose settings are missing, or lack a key,
// still gets a complete record; a FirmSettings made without arguments holds the default settings.
struct FirmSettings
{
    bool gstEnabled = true;
    QString invoicePrefix; // sale prefix while `prefixes` has no "sale" entry
    QMap<QString, QString> prefixes; // document type → number prefix; never holds an empty prefix
    bool defaultRoundOff = true;
    bool defaultCashSale = false;
    bool blockNegativeStock = false;
    bool showInvoicePreview = true;
    bool dueDatesEnabled = false;
    qint64 defaultCreditDays = 15;
    QString invoiceTerms;
    QString signatureLabel = QStringLiteral("Authorized Signatory");
    QString invoiceTheme = QStringLiteral("classic"); // "classic", "modern" or "minimal"
    QString themeColor = QStringLiteral("#1E5EFF");
    qint64 thermalWidth = 80; // millimetres: 58 or 80
    bool shippingAddressEnabled = true;
    QList<PartyFieldDef> partyFields;
    std::optional<qint64> paymentReminderDays = 7; // absent: payment reminders are off
    bool stockMaintenance = true;
    bool itemWiseDiscount = true;
    qint64 quantityDecimals = 2;
    QString defaultUnit;
    bool wholesalePriceEnabled = true;
    bool accountingEnabled = false;
    bool serviceRemindersEnabled = false;
    bool salesmanOwnDataOnly = true;
    bool locationTrackingEnabled = false;
    bool godownsEnabled = false;
    bool batchTrackingEnabled = false;
    bool serialTrackingEnabled = false;
    bool mrpEnabled = false;
    bool cessEnabled = false;
    bool billDiscountEnabled = false;
    bool additionalChargesEnabled = false;
    bool tcsEnabled = false;
    bool tdsEnabled = false;
    bool loyaltyEnabled = false;
    bool partyGroupsEnabled = false;
    QStringList chargeNames = {QStringLiteral("Shipping"), QStringLiteral("Packaging")};
    double loyaltyEarnPer = 100; // rupees of sale per point
    double loyaltyPointValue = 1; // rupees per point
    QString autoBackup = QStringLiteral("off"); // "off", "daily" or "weekly"
    qint64 autoBackupKeep = 7;
    QString autoSendInvoices = QStringLiteral("off"); // "off", "whatsapp" or "sms"
    QString autoSendPayments = QStringLiteral("off");
    QString invoiceMessage =
        QStringLiteral("Dear {customer}, your invoice {number} for ₹{amount} from {business} "
                       "is ready. Balance due: ₹{balance}. {link}");
    QString paymentMessage =
        QStringLiteral("Dear {customer}, we received ₹{amount} (receipt {number}). Thank you! — {business}");
    QString reminderMessage =
        QStringLiteral("Dear {customer}, a payment of ₹{amount} to {business} is overdue. "
                       "Please pay at your earliest. {link}");
    bool einvoiceEnabled = false;
    bool ewayEnabled = false;
    QString upiId;
    bool upiQrOnInvoice = false;
    QString creditLimitMode = QStringLiteral("warn"); // "warn" or "block"
    bool itemImagesOnInvoice = false;

    // The settings of a firm that has none yet.
    static const FirmSettings &defaults();

    static FirmSettings fromJson(const QJsonObject &json);
    // All 53 keys in the record's order, the whole record, as the settings screen sends it back.
    OrderedJson toJson() const;

    // A copy changed by `change`, which assigns the fields to replace (clearing `paymentReminderDays` too).
    template<typename Change>
    FirmSettings copyWith(Change &&change) const
    {
        FirmSettings copy = *this;
        std::forward<Change>(change)(copy);
        return copy;
    }

    bool operator==(const FirmSettings &) const = default;
};

} // namespace orvane
