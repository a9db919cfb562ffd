/*
 * Checks how a firm and its settings are read from JSON, and how settings are written back.
 * Reading covers defaults, null, fractions and failure paths; writing is checked by passing the
 * written bytes through Qt's parser and comparing the result with what was read. Key order is
 * checked on the ordered JSON instead, because a QJsonObject does not keep the order written. A
 * firm holds its settings as a nested record, so the same failure appears with a "settings."
 * prefix when read through the firm. The last test covers copying settings with a change.
 */
#include "data/models/firm.h"
#include "data/models/firm_settings.h"
#include "record_check.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {
namespace {

using test::expectRequired;
using test::expectWrongTypeFails;
using test::failurePath;
using test::jsonObject;

// The keys of an object in the order written.
QStringList keysOf(const OrderedJson &object)
{
    // The order has to come from the ordered type: QJsonObject sorts its keys, so two objects with
    // different orders would look the same there.
    QStringList keys;
    for (const auto &item : object.items())
        keys << QString::fromStdString(item.key());
    return keys;
}

// A record's JSON as the server reads it.
template<typename Record>
QJsonObject written(const Record &record)
{
    // Going through bytes and a second parser tests the text that is sent, so a null, a whole
    // number or an empty list is seen as a reader would get it. It works for any record with
    // toJson(), a single party field included.
    return QJsonDocument::fromJson(jsonBytes(record.toJson())).object();
}
using test::with;
using test::without;

// Every one of the 53 settings, none at its default, written the way toJson writes them.
const char *const kSettings = R"({
  "gstEnabled": false, "invoicePrefix": "",
  "prefixes": {"sale": "INV-", "estimate": "EST-", "sale_order": "SO-", "delivery_challan": "DC-",
               "proforma": "PF-", "credit_note": "CN-", "purchase_order": "PO-", "debit_note": "DN-",
               "payment_in": "PI-", "payment_out": "PO-"}, "defaultRoundOff": false, "defaultCashSale": true,
  "blockNegativeStock": true, "showInvoicePreview": false, "dueDatesEnabled": true, "defaultCreditDays": 30,
  "invoiceTerms": "Goods once sold will not be taken back.", "signatureLabel": "Proprietor",
  "invoiceTheme": "modern", "themeColor": "#0F766E", "thermalWidth": 58, "shippingAddressEnabled": false,
  "partyFields": [{"name": "Route", "showInPrint": true}, {"name": "Agent", "showInPrint": false}],
  "paymentReminderDays": 10, "stockMaintenance": false, "itemWiseDiscount": false, "quantityDecimals": 3,
  "defaultUnit": "PCS", "wholesalePriceEnabled": false, "accountingEnabled": true,
  "serviceRemindersEnabled": true, "salesmanOwnDataOnly": false, "locationTrackingEnabled": true,
  "godownsEnabled": true, "batchTrackingEnabled": true, "serialTrackingEnabled": true, "mrpEnabled": true,
  "cessEnabled": true, "billDiscountEnabled": true, "additionalChargesEnabled": true, "tcsEnabled": true,
  "tdsEnabled": true, "loyaltyEnabled": true, "partyGroupsEnabled": true, "chargeNames": ["Freight"],
  "loyaltyEarnPer": 250, "loyaltyPointValue": 0.5, "autoBackup": "weekly", "autoBackupKeep": 4,
  "autoSendInvoices": "whatsapp", "autoSendPayments": "sms", "invoiceMessage": "Invoice {number}",
  "paymentMessage": "Receipt {number}", "reminderMessage": "Reminder {amount}", "einvoiceEnabled": true,
  "ewayEnabled": true, "upiId": "sharma@upi", "upiQrOnInvoice": true, "creditLimitMode": "block",
  "itemImagesOnInvoice": true
})";

// There is no settings key, so a test that needs settings adds them, and the plain sample shows
// the fallback.
const char *const kFirm = R"({
  "id": "f-1", "name": "Sharma Hardware", "phone": "02012345678", "gstin": "27AAACS1234A1Z1",
  "email": "hello@sharma.example", "booksStartDate": "2026-04-01", "businessType": "Retail",
  "businessCategory": "Hardware", "stateCode": "27", "pincode": "411001", "address": "12 MG Road",
  "city": "Pune", "tan": "PNES12345A", "pan": "AAACS1234A", "logoFileId": "f-logo", "signatureFileId": null,
  "booksLockDate": "2026-03-31", "tallyCompany": "ignored"
})";

// --- Firm ---

TEST(FirmRecord, ReadsRequiresAndFallsBackToDefaultSettings)
{
    const QJsonObject full = jsonObject(kFirm);
    const Firm firm = Firm::fromJson(with(full, u"settings"_s, jsonObject(kSettings)));
    EXPECT_EQ(firm.name, u"Sharma Hardware"_s);
    EXPECT_EQ(firm.signatureFileId, std::nullopt);
    EXPECT_EQ(firm.booksLockDate, u"2026-03-31"_s);
    // The nested settings must be the same as when the same object is read on its own.
    EXPECT_EQ(firm.settings, FirmSettings::fromJson(jsonObject(kSettings)));

    expectRequired<Firm>(full, {u"id"_s, u"name"_s, u"booksStartDate"_s});
    expectWrongTypeFails<Firm>(full, {u"phone"_s, u"stateCode"_s, u"booksLockDate"_s});

    // Absent, null, a list and plain text: none is an object, and each must give the default
    // settings instead of failing the firm. An object with a bad value inside is different and
    // does fail, as the next test shows.
    const QList<QJsonValue> noSettings = {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null),
                                          QJsonArray {1, 2}, QJsonValue(u"x"_s)};
    for (const QJsonValue &settings : noSettings) {
        // A fresh copy for each case keeps the settings inserted for one case out of the next.
        QJsonObject o = full;
        if (!settings.isUndefined())
            o.insert(u"settings"_s, settings);
        EXPECT_EQ(Firm::fromJson(o).settings, FirmSettings::defaults());
    }
    // The two firms differ in their settings alone, so settings take part in the firm's equality.
    EXPECT_NE(Firm::fromJson(full), firm);
}

TEST(FirmRecord, BrokenSettingsFailTheFirmWithTheirPath)
{
    const QJsonObject full = jsonObject(kFirm);
    // The entry has a showInPrint flag but no name, and the name is required.
    const QJsonObject noName {{u"partyFields"_s, QJsonArray {QJsonObject {{u"showInPrint"_s, true}}}}};
    EXPECT_EQ(failurePath<Firm>(with(full, u"settings"_s, noName)), u"settings.partyFields[0].name"_s);
    const QJsonObject numericPrefix {{u"prefixes"_s, QJsonObject {{u"sale"_s, 5}}}};
    EXPECT_EQ(failurePath<Firm>(with(full, u"settings"_s, numericPrefix)), u"settings.prefixes.sale"_s);
    const QJsonObject textFlag {{u"gstEnabled"_s, u"yes"_s}};
    EXPECT_EQ(failurePath<Firm>(with(full, u"settings"_s, textFlag)), u"settings.gstEnabled"_s);
}

// --- Settings ---

TEST(FirmSettingsRecord, DefaultsOfEveryKind)
{
    const FirmSettings d;
    // Reading an empty object, calling defaults() and default construction must agree, so a
    // default cannot be changed in one place and missed in another.
    EXPECT_EQ(FirmSettings::fromJson(QJsonObject()), d);
    EXPECT_EQ(FirmSettings::defaults(), d);
    // These values are what a firm gets for a setting its JSON lacks, so changing one changes the
    // behaviour of firms that were stored without that key.
    EXPECT_TRUE(d.gstEnabled);
    EXPECT_TRUE(d.salesmanOwnDataOnly);
    EXPECT_FALSE(d.tdsEnabled);
    EXPECT_EQ(d.defaultCreditDays, 15);
    EXPECT_EQ(d.thermalWidth, 80);
    EXPECT_EQ(d.quantityDecimals, 2);
    EXPECT_EQ(d.autoBackupKeep, 7);
    EXPECT_EQ(d.paymentReminderDays, 7);
    EXPECT_EQ(d.signatureLabel, u"Authorized Signatory"_s);
    EXPECT_EQ(d.themeColor, u"#1E5EFF"_s);
    EXPECT_EQ(d.creditLimitMode, u"warn"_s);
    EXPECT_EQ(d.chargeNames, (QStringList {u"Shipping"_s, u"Packaging"_s}));
    // The words in braces are kept in the default text as they stand; reading settings does not
    // fill them in.
    EXPECT_EQ(d.invoiceMessage,
              u"Dear {customer}, your invoice {number} for ₹{amount} from {business} is ready. "
              u"Balance due: ₹{balance}. {link}"_s);
    EXPECT_EQ(d.paymentMessage,
              u"Dear {customer}, we received ₹{amount} (receipt {number}). Thank you! — {business}"_s);
    EXPECT_EQ(d.reminderMessage,
              u"Dear {customer}, a payment of ₹{amount} to {business} is overdue. Please pay at "
              u"your earliest. {link}"_s);
    EXPECT_DOUBLE_EQ(d.loyaltyEarnPer, 100);
    EXPECT_DOUBLE_EQ(d.loyaltyPointValue, 1);

    // Null reads like a missing key, for every settings key but the reminder days.
    QJsonObject allNull;
    // The keys come from the written defaults, so a new setting that toJson writes is covered here
    // without changing the loop.
    for (const QString &key : written(FirmSettings()).keys())
        allNull.insert(key, QJsonValue::Null);
    FirmSettings expected;
    // For the reminder days null is a value of its own, so it stays empty here while the other
    // settings return to their defaults.
    expected.paymentReminderDays = std::nullopt;
    EXPECT_EQ(FirmSettings::fromJson(allNull), expected);
}

TEST(FirmSettingsRecord, WritesBackEveryKeyAsRead)
{
    const QJsonObject server = jsonObject(kSettings);
    const FirmSettings settings = FirmSettings::fromJson(server);
    // Rules out a reader that ignores its input and returns the defaults.
    EXPECT_NE(settings, FirmSettings::defaults());
    const QJsonObject back = written(settings);
    // A new setting has to be added to the sample and to both counts.
    EXPECT_EQ(back.size(), 53);
    // This comparison does not depend on key order, which is why the order is checked separately
    // below.
    EXPECT_EQ(back, server);
    // Settings left at their default are written too, not omitted.
    EXPECT_EQ(written(FirmSettings()).size(), 53);
    // The keys go out in the record's order, the structured ones in their places.
    EXPECT_EQ(keysOf(settings.toJson()), keysOf(parseOrderedJson(kSettings)));
}

TEST(FirmSettingsRecord, ReminderDaysMissingNullAndWrittenBack)
{
    // Three distinct inputs: a missing key gives the default 7, null turns the reminder off, and
    // 12.8 loses its fraction and becomes 12.
    const FirmSettings missing = FirmSettings::fromJson(QJsonObject());
    const FirmSettings off = FirmSettings::fromJson(jsonObject(R"({"paymentReminderDays": null})"));
    const FirmSettings fraction = FirmSettings::fromJson(jsonObject(R"({"paymentReminderDays": 12.8})"));
    EXPECT_EQ(missing.paymentReminderDays, 7);
    EXPECT_EQ(off.paymentReminderDays, std::nullopt);
    EXPECT_EQ(fraction.paymentReminderDays, 12);
    EXPECT_EQ(written(missing).value(u"paymentReminderDays"_s), QJsonValue(7));
    // The null has to be written out. If the key were omitted, the next read would take it as
    // missing and bring back 7 days.
    EXPECT_TRUE(written(off).contains(u"paymentReminderDays"_s));
    EXPECT_TRUE(written(off).value(u"paymentReminderDays"_s).isNull());
    EXPECT_EQ(failurePath<FirmSettings>(jsonObject(R"({"paymentReminderDays": "7"})")),
              u"paymentReminderDays"_s);
}

TEST(FirmSettingsRecord, NumbersWholeAndAsSent)
{
    const FirmSettings s = FirmSettings::fromJson(
        jsonObject(R"({"defaultCreditDays": 10.9, "loyaltyPointValue": 0.5, "thermalWidth": 58.0})"));
    // The fraction is cut, not rounded: 10.9 gives 10.
    EXPECT_EQ(s.defaultCreditDays, 10);
    EXPECT_EQ(s.thermalWidth, 58);
    EXPECT_DOUBLE_EQ(s.loyaltyPointValue, 0.5);
    // The point value is not a whole-number setting, so 0.5 must survive both reading and writing.
    EXPECT_EQ(written(s).value(u"loyaltyPointValue"_s), QJsonValue(0.5));
    EXPECT_EQ(written(s).value(u"defaultCreditDays"_s), QJsonValue(10));
}

TEST(FirmSettingsRecord, PrefixesReadLooselyAndWriteTheTenTypes)
{
    // Empty and null prefixes are dropped on reading, while "purchase" is kept although it is not
    // one of the ten types that are written.
    const FirmSettings s = FirmSettings::fromJson(jsonObject(
        R"({"prefixes": {"sale": "INV-", "estimate": "", "sale_order": null, "purchase": "PB-"}})"));
    EXPECT_EQ(s.prefixes, (QMap<QString, QString> {{u"sale"_s, u"INV-"_s}, {u"purchase"_s, u"PB-"_s}}));

    const QJsonObject prefixes = written(s).value(u"prefixes"_s).toObject();
    QStringList types;
    for (const NumberPrefixType &t : numberPrefixTypes())
        types.append(t.type);
    // The list fixes both the types and their order, because toJson writes the prefixes in this
    // order.
    EXPECT_EQ(types,
              (QStringList {u"sale"_s, u"estimate"_s, u"sale_order"_s, u"delivery_challan"_s, u"proforma"_s,
                            u"credit_note"_s, u"purchase_order"_s, u"debit_note"_s, u"payment_in"_s,
                            u"payment_out"_s}));
    // Indexes start at 0, so 8 is the ninth type, "payment_in".
    EXPECT_EQ(numberPrefixTypes().at(8).label, u"Payment-In"_s);
    EXPECT_EQ(keysOf(s.toJson().at("prefixes")),
              types); // exactly the ten in the table's order, no "purchase"
    EXPECT_EQ(prefixes.value(u"sale"_s), QJsonValue(u"INV-"_s));
    // A type without a prefix is still written, as empty text, so all ten keys are present
    // whatever was read.
    EXPECT_EQ(prefixes.value(u"estimate"_s), QJsonValue(QString()));
    EXPECT_EQ(prefixes.value(u"payment_out"_s), QJsonValue(QString()));

    // Loose reading covers null, which gives no prefixes, but not a list in place of the object.
    EXPECT_EQ(failurePath<FirmSettings>(jsonObject(R"({"prefixes": ["INV-"]})")), u"prefixes"_s);
    EXPECT_TRUE(FirmSettings::fromJson(jsonObject(R"({"prefixes": null})")).prefixes.isEmpty());
}

TEST(FirmSettingsRecord, ChargeNamesAndPartyFields)
{
    // An empty list means that there are no charge names and is kept; null means that nothing was
    // set and gives the defaults.
    EXPECT_TRUE(FirmSettings::fromJson(jsonObject(R"({"chargeNames": []})")).chargeNames.isEmpty());
    EXPECT_EQ(FirmSettings::fromJson(jsonObject(R"({"chargeNames": null})")).chargeNames,
              FirmSettings().chargeNames);
    const FirmSettings spaced =
        FirmSettings::fromJson(jsonObject(R"({"chargeNames": [" Freight ", "   ", "Loading"]})"));
    EXPECT_EQ(spaced.chargeNames, (QStringList {u" Freight "_s, u"   "_s, u"Loading"_s})); // read untrimmed
    // Writing trims " Freight " and drops the entry that is just spaces, so settings with such
    // names do not come back the same after a round trip.
    EXPECT_EQ(written(spaced).value(u"chargeNames"_s), (QJsonArray {u"Freight"_s, u"Loading"_s}));
    // A cleared list must be written as an empty array. If it were left out, the default names
    // would return on the next read.
    EXPECT_EQ(written(FirmSettings().copyWith([](FirmSettings &s) {
                  s.chargeNames.clear();
              })).value(u"chargeNames"_s),
              QJsonArray());
    EXPECT_EQ(failurePath<FirmSettings>(jsonObject(R"({"chargeNames": ["Freight", 4]})")),
              u"chargeNames[1]"_s);

    // The flag may be missing and then reads as false; the name may not.
    const FirmSettings fields = FirmSettings::fromJson(jsonObject(R"({"partyFields": [{"name": "Route"}]})"));
    EXPECT_EQ(fields.partyFields, (QList<PartyFieldDef> {{u"Route"_s, false}}));
    EXPECT_EQ(written(PartyFieldDef {u"Agent"_s, true}),
              (QJsonObject {{u"name"_s, u"Agent"_s}, {u"showInPrint"_s, true}}));
}

TEST(FirmSettingsRecord, CopyWithAndEquality)
{
    const FirmSettings original = FirmSettings::fromJson(jsonObject(kSettings));
    // copyWith hands the function a copy to change and returns it, so the original keeps its
    // colour, as the checks below confirm.
    const FirmSettings recoloured = original.copyWith([](FirmSettings &s) { s.themeColor = u"#B91C1C"_s; });
    EXPECT_NE(recoloured, original);
    EXPECT_EQ(original.themeColor, u"#0F766E"_s);
    // Undoing the one change gives back an equal record, so the copy lost nothing else.
    EXPECT_EQ(recoloured.copyWith([](FirmSettings &s) { s.themeColor = u"#0F766E"_s; }), original);

    const FirmSettings off = original.copyWith([](FirmSettings &s) { s.paymentReminderDays = std::nullopt; });
    EXPECT_EQ(off.paymentReminderDays, std::nullopt);
    // Clearing the optional in the copy must leave the 10 days of the original alone.
    EXPECT_EQ(original.paymentReminderDays, 10);
    // Fields the change does not assign are kept, the cleared reminder days among them: the copy differs
    // from its source in the one field, key for key.
    const FirmSettings retitled = off.copyWith([](FirmSettings &s) { s.signatureLabel = u"Owner"_s; });
    EXPECT_EQ(retitled.paymentReminderDays, std::nullopt);
    // The expected result is the source's own JSON with one key replaced, so any other setting
    // altered by the copy would show up here.
    QJsonObject expected = written(off);
    expected.insert(u"signatureLabel"_s, u"Owner"_s);
    EXPECT_EQ(written(retitled), expected);
    EXPECT_NE(retitled, off);

    // The second party field is hidden in print in the sample, so this flips a flag inside a list
    // element. Equality has to look into the list and, in the next check, into the prefix map.
    EXPECT_NE(original, original.copyWith([](FirmSettings &s) { s.partyFields[1].showInPrint = true; }));
    EXPECT_NE(original, original.copyWith([](FirmSettings &s) { s.prefixes.remove(u"sale"_s); }));
}

} // namespace
} // namespace orvane
