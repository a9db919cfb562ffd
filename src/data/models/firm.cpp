/*
 * Builds the firm's profile from one JSON object, field by field, and hands the nested settings
 * object to the settings' own reader. Optional details stay absent instead of turning into empty
 * text.
 */
#include "data/models/firm.h"

#include "data/models/json_reader.h"

using namespace Qt::StringLiterals;

namespace orvane {

Firm Firm::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // The new record already carries the default settings through its field initialisers, so
    // skipping the settings step below still leaves a complete firm.
    Firm r;
    r.id = j.text(u"id"_s);
    r.name = j.text(u"name"_s);
    r.phone = j.optText(u"phone"_s);
    r.gstin = j.optText(u"gstin"_s);
    r.email = j.optText(u"email"_s);
    r.booksStartDate = j.text(u"booksStartDate"_s);
    r.businessType = j.optText(u"businessType"_s);
    r.businessCategory = j.optText(u"businessCategory"_s);
    r.stateCode = j.optText(u"stateCode"_s);
    r.pincode = j.optText(u"pincode"_s);
    r.address = j.optText(u"address"_s);
    r.city = j.optText(u"city"_s);
    r.tan = j.optText(u"tan"_s);
    r.pan = j.optText(u"pan"_s);
    r.logoFileId = j.optText(u"logoFileId"_s);
    r.signatureFileId = j.optText(u"signatureFileId"_s);
    r.booksLockDate = j.optText(u"booksLockDate"_s);
    // Settings that are missing, null or not an object give the default settings.
    if (j.value(u"settings"_s).isObject())
        r.settings = j.record<FirmSettings>(u"settings"_s);
    return r;
}

} // namespace orvane
