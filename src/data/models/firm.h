#pragma once

#include "data/models/firm_settings.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvane {

// The profile of the company the signed-in user works in, with its settings.
struct Firm
{
    QString id;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> gstin;
    std::optional<QString> email;
    QString booksStartDate; // yyyy-MM-dd
    std::optional<QString> businessType;
    std::optional<QString> businessCategory;
    std::optional<QString> stateCode; // GST state code
    std::optional<QString> pincode;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> tan;
    std::optional<QString> pan;
    std::optional<QString> logoFileId;
    std::optional<QString> signatureFileId;
    std::optional<QString> booksLockDate; // yyyy-MM-dd: the books are closed up to this date
    FirmSettings settings; // the default settings unless "settings" holds an object

    static Firm fromJson(const QJsonObject &json);

    bool operator==(const Firm &) const = default;
};

} // namespace orvane
