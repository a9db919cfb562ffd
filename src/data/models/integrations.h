#pragma once

#include "data/models/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// One setting of an integration, from which the credential form is built.
struct IntegrationField
{
    QString key; // the saved value is sent under it
    QString label;
    bool secret = false; // never sent back by the server
    bool required = false;
    std::optional<QString> help;
    std::optional<QStringList> options; // present: the value is picked from these
    QString value; // "" when the server sends none
    std::optional<QString> stored; // hint of a secret already held on the server

    static IntegrationField fromJson(const QJsonObject &json);

    bool operator==(const IntegrationField &) const = default;
};

// A service the firm can connect.
struct Integration
{
    QString provider; // "google_profile", "whatsapp", "sms", "razorpay" or another
    QString title;
    QString help;
    bool connected = false;
    QList<IntegrationField> fields;
    std::optional<QString> email; // from "info"
    std::optional<QString> location; // from "info"

    static Integration fromJson(const QJsonObject &json);

    bool operator==(const Integration &) const = default;
};

// The transport details of a document for its e-way bill. Every field may be absent.
struct Transport
{
    std::optional<QString> mode; // "road", "rail", "air" or "ship"
    std::optional<QString> transporterId; // the transporter's GSTIN
    std::optional<QString> transporterName;
    std::optional<QString> docNo;
    std::optional<QString> docDate; // yyyy-MM-dd as typed
    std::optional<QString> vehicleNo;
    std::optional<qint64> distanceKm;

    static Transport fromJson(const QJsonObject &json);

    // All seven keys in their order, an absent value as null: the body of the transport save.
    OrderedJson toJson() const;

    bool operator==(const Transport &) const = default;
};

// The e-invoice and e-way bill state of one document.
struct EinvoiceInfo
{
    QString einvoiceStatus; // "generated", "cancelled" or anything else for none yet
    std::optional<QString> irn;
    std::optional<QString> ackNo;
    std::optional<QString> ewayBillNo;
    std::optional<QString> ewayValidUpto;
    Transport transport;
    QStringList einvoiceProblems; // why it cannot be e-invoiced yet
    QStringList ewayProblems; // why no e-way bill can be made yet
    bool portalConnected = false;

    static EinvoiceInfo fromJson(const QJsonObject &json);

    // True when the document has a live IRN (status exactly "generated").
    bool hasIrn() const;

    bool operator==(const EinvoiceInfo &) const = default;
};

// The texts of the linked business listing; "" where the server sends none.
struct GoogleProfileInfo
{
    QString title;
    QString description;
    QString website;
    QString phone;

    static GoogleProfileInfo fromJson(const QJsonObject &json);

    bool operator==(const GoogleProfileInfo &) const = default;
};

// A listing location the user may link.
struct GoogleLocation
{
    QString account;
    QString location;
    QString title;
    std::optional<QString> address;

    static GoogleLocation fromJson(const QJsonObject &json);

    bool operator==(const GoogleLocation &) const = default;
};

struct GoogleReview
{
    QString id;
    QString name;
    qint64 stars = 0;
    QString comment; // "" when none
    std::optional<QString> reply;

    static GoogleReview fromJson(const QJsonObject &json);

    bool operator==(const GoogleReview &) const = default;
};

struct GoogleReviews
{
    std::optional<double> average;
    qint64 total = 0;
    QList<GoogleReview> reviews;

    static GoogleReviews fromJson(const QJsonObject &json);

    bool operator==(const GoogleReviews &) const = default;
};

// One row of the log of messages sent by WhatsApp and SMS.
struct MessageEntry
{
    QString channel; // "whatsapp" or "sms"
    QString kind;
    QString to;
    QString body;
    bool sent = false; // the status was "sent"; anything else counts as failed
    std::optional<QString> error;
    QDateTime createdAt;
    std::optional<QString> partyName;

    static MessageEntry fromJson(const QJsonObject &json);

    bool operator==(const MessageEntry &) const = default;
};

// The online payment link of one invoice.
struct PaymentLink
{
    QString id;
    QString url;
    double amount = 0;
    QString status;

    static PaymentLink fromJson(const QJsonObject &json);

    // True when the status is exactly "paid".
    bool paid() const;

    bool operator==(const PaymentLink &) const = default;
};

} // namespace orvane
