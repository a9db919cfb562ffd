/*
 * Converts the firm's preferences from JSON and back. One table pairs each plain setting's key
 * with its member, and both directions walk it: reading lets PlainReader overwrite a record that
 * starts with the defaults, and writing emits the values in table order. The prefixes, party
 * fields, reminder days and charge names are handled separately, after the table when reading and
 * in between its entries when writing. The order of the table is therefore the order of the
 * output.
 */
#include "data/models/firm_settings.h"

#include "data/models/json_reader.h"

#include <QJsonArray>

#include <nlohmann/json.hpp>

#include <type_traits>

#include <variant>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// The settings that are a plain flag, whole number, number or text, read and written under the field's
// own name. The structured ones (prefixes, party fields, reminder days, charge names) have rules of their
// own.
using PlainField = std::variant<bool FirmSettings::*, qint64 FirmSettings::*, double FirmSettings::*,
                                QString FirmSettings::*>;

// The variant holds a pointer to a member, not a value, so one entry serves every FirmSettings
// object; std::visit recovers the member's type when it is read or written.
struct KeyedField
{
    QString key;
    PlainField field;
};

// A new plain setting needs an entry here as well as a field in FirmSettings; without one it would
// keep its default on reading and be left out on writing, although equality would still compare
// it. Its place here decides its place in the output.
const std::vector<KeyedField> &plainFields()
{
    static const std::vector<KeyedField> fields = {
        {u"gstEnabled"_s, &FirmSettings::gstEnabled},
        {u"invoicePrefix"_s, &FirmSettings::invoicePrefix},
        {u"defaultRoundOff"_s, &FirmSettings::defaultRoundOff},
        {u"defaultCashSale"_s, &FirmSettings::defaultCashSale},
        {u"blockNegativeStock"_s, &FirmSettings::blockNegativeStock},
        {u"showInvoicePreview"_s, &FirmSettings::showInvoicePreview},
        {u"dueDatesEnabled"_s, &FirmSettings::dueDatesEnabled},
        {u"defaultCreditDays"_s, &FirmSettings::defaultCreditDays},
        {u"invoiceTerms"_s, &FirmSettings::invoiceTerms},
        {u"signatureLabel"_s, &FirmSettings::signatureLabel},
        {u"invoiceTheme"_s, &FirmSettings::invoiceTheme},
        {u"themeColor"_s, &FirmSettings::themeColor},
        {u"thermalWidth"_s, &FirmSettings::thermalWidth},
        {u"shippingAddressEnabled"_s, &FirmSettings::shippingAddressEnabled},
        {u"stockMaintenance"_s, &FirmSettings::stockMaintenance},
        {u"itemWiseDiscount"_s, &FirmSettings::itemWiseDiscount},
        {u"quantityDecimals"_s, &FirmSettings::quantityDecimals},
        {u"defaultUnit"_s, &FirmSettings::defaultUnit},
        {u"wholesalePriceEnabled"_s, &FirmSettings::wholesalePriceEnabled},
        {u"accountingEnabled"_s, &FirmSettings::accountingEnabled},
        {u"serviceRemindersEnabled"_s, &FirmSettings::serviceRemindersEnabled},
        {u"salesmanOwnDataOnly"_s, &FirmSettings::salesmanOwnDataOnly},
        {u"locationTrackingEnabled"_s, &FirmSettings::locationTrackingEnabled},
        {u"godownsEnabled"_s, &FirmSettings::godownsEnabled},
        {u"batchTrackingEnabled"_s, &FirmSettings::batchTrackingEnabled},
        {u"serialTrackingEnabled"_s, &FirmSettings::serialTrackingEnabled},
        {u"mrpEnabled"_s, &FirmSettings::mrpEnabled},
        {u"cessEnabled"_s, &FirmSettings::cessEnabled},
        {u"billDiscountEnabled"_s, &FirmSettings::billDiscountEnabled},
        {u"additionalChargesEnabled"_s, &FirmSettings::additionalChargesEnabled},
        {u"tcsEnabled"_s, &FirmSettings::tcsEnabled},
        {u"tdsEnabled"_s, &FirmSettings::tdsEnabled},
        {u"loyaltyEnabled"_s, &FirmSettings::loyaltyEnabled},
        {u"partyGroupsEnabled"_s, &FirmSettings::partyGroupsEnabled},
        {u"loyaltyEarnPer"_s, &FirmSettings::loyaltyEarnPer},
        {u"loyaltyPointValue"_s, &FirmSettings::loyaltyPointValue},
        {u"autoBackup"_s, &FirmSettings::autoBackup},
        {u"autoBackupKeep"_s, &FirmSettings::autoBackupKeep},
        {u"autoSendInvoices"_s, &FirmSettings::autoSendInvoices},
        {u"autoSendPayments"_s, &FirmSettings::autoSendPayments},
        {u"invoiceMessage"_s, &FirmSettings::invoiceMessage},
        {u"paymentMessage"_s, &FirmSettings::paymentMessage},
        {u"reminderMessage"_s, &FirmSettings::reminderMessage},
        {u"einvoiceEnabled"_s, &FirmSettings::einvoiceEnabled},
        {u"ewayEnabled"_s, &FirmSettings::ewayEnabled},
        {u"upiId"_s, &FirmSettings::upiId},
        {u"upiQrOnInvoice"_s, &FirmSettings::upiQrOnInvoice},
        {u"creditLimitMode"_s, &FirmSettings::creditLimitMode},
        {u"itemImagesOnInvoice"_s, &FirmSettings::itemImagesOnInvoice},
    };
    return fields;
}

// Reads one plain field: a missing or null key keeps the default already in `settings`.
struct PlainReader
{
    // All three are references, so a reader must not outlive the reader, key and record it was
    // made from; fromJson makes a new one for each entry and uses it at once.
    const JsonReader &json;
    const QString &key;
    FirmSettings &settings;

    // The current value doubles as the fallback, so no default is repeated here. With no
    // "defaultCreditDays" key, for example, the 15 set by the record is read out and assigned
    // back.
    void operator()(bool FirmSettings::*f) const { settings.*f = json.flagOr(key, settings.*f); }
    void operator()(qint64 FirmSettings::*f) const { settings.*f = json.integerOr(key, settings.*f); }
    void operator()(double FirmSettings::*f) const { settings.*f = json.numberOr(key, settings.*f); }
    void operator()(QString FirmSettings::*f) const { settings.*f = json.textOr(key, settings.*f); }
};

// The "prefixes" object: entries whose value is null or empty are dropped, every other text is kept under
// its own key; any other value fails the read.
struct PrefixEntries
{
    QMap<QString, QString> prefixes;

    static PrefixEntries fromJson(const QJsonObject &json)
    {
        const JsonReader j(json);
        PrefixEntries r;
        for (auto it = json.begin(); it != json.end(); ++it) {
            // A null falls back to the empty text and is then dropped by the same test as "". So
            // {"sale": "INV-", "estimate": "", "proforma": null} leaves a single entry, "sale",
            // and the map never holds an empty prefix.
            const QString prefix = j.textOr(it.key(), QString());
            if (!prefix.isEmpty())
                r.prefixes.insert(it.key(), prefix);
        }
        return r;
    }
};

} // namespace

PartyFieldDef PartyFieldDef::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    // The edit mark is not listed and so keeps its 0, which lets two entries read from the same
    // JSON compare equal.
    return {j.text(u"name"_s), j.flagOr(u"showInPrint"_s)};
}

OrderedJson PartyFieldDef::toJson() const
{
    return OrderedJson::object({{"name", jsonText(name)}, {"showInPrint", showInPrint}});
}

const QList<NumberPrefixType> &numberPrefixTypes()
{
    // clang-format off
    static const QList<NumberPrefixType> types = {
        {u"sale"_s, u"Sale Invoice"_s}, {u"estimate"_s, u"Estimate"_s}, {u"sale_order"_s, u"Sale Order"_s},
        {u"delivery_challan"_s, u"Delivery Challan"_s}, {u"proforma"_s, u"Proforma Invoice"_s},
        {u"credit_note"_s, u"Credit Note"_s}, {u"purchase_order"_s, u"Purchase Order"_s},
        {u"debit_note"_s, u"Debit Note"_s}, {u"payment_in"_s, u"Payment-In"_s},
        {u"payment_out"_s, u"Payment-Out"_s},
    };
    // clang-format on
    return types;
}

const FirmSettings &FirmSettings::defaults()
{
    // Built on the first call and shared by all callers, so the returned reference stays valid;
    // use copyWith to get a changed version.
    static const FirmSettings settings;
    return settings;
}

FirmSettings FirmSettings::fromJson(const QJsonObject &json)
{
    const JsonReader j(json);
    FirmSettings s;
    // Must start from a fresh record, since every key that is absent leaves what the record held
    // before.
    for (const KeyedField &entry : plainFields())
        std::visit(PlainReader {j, entry.key, s}, entry.field);
    // Without a prefixes object the map ends up empty, and the sale prefix is then the one in
    // invoicePrefix.
    s.prefixes = j.optRecord<PrefixEntries>(u"prefixes"_s).value_or(PrefixEntries {}).prefixes;
    s.partyFields = j.optList<PartyFieldDef>(u"partyFields"_s);
    // A missing key keeps the 7 days; null switches payment reminders off.
    if (!j.value(u"paymentReminderDays"_s).isUndefined())
        s.paymentReminderDays = j.optInteger(u"paymentReminderDays"_s);
    // A list that is sent replaces the two default names instead of adding to them.
    if (j.has(u"chargeNames"_s))
        s.chargeNames = j.textList(u"chargeNames"_s);
    return s;
}

OrderedJson FirmSettings::toJson() const
{
    // The keys go out in the order of the record's fields, the structured ones in their places among them.
    OrderedJson o = OrderedJson::object();
    // Assigning to a new key appends it at the end of the ordered object, so the sequence of these
    // calls is the sequence of the keys.
    const auto put = [&o](const QString &key, OrderedJson value) {
        o[key.toStdString()] = std::move(value);
    };
    for (const KeyedField &entry : plainFields()) {
        std::visit(
            [&](auto field) {
                // The lambda is compiled once for each member type, and the constexpr branches
                // keep a conversion from being applied to the wrong one. Text and whole numbers go
                // through their helpers; flags and doubles are stored directly.
                const auto &value = this->*field;
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
                    put(entry.key, jsonText(value));
                else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, qint64>)
                    put(entry.key, jsonInteger(value));
                else
                    put(entry.key, value);
            },
            entry.field);
        // Each structured setting is written right after the plain key that precedes it in the
        // record. These comparisons rely on the exact table keys: renaming one there without
        // changing it here would silently drop the settings that follow it.
        if (entry.key == u"invoicePrefix"_s) {
            OrderedJson prefixObject = OrderedJson::object();
            // Walks the fixed list and not the map, which is sorted by key and would put
            // "credit_note" before "sale". All ten types are written, including those with no
            // prefix.
            for (const NumberPrefixType &prefixType : numberPrefixTypes())
                prefixObject[prefixType.type.toStdString()] = jsonText(prefixes.value(prefixType.type));
            put(u"prefixes"_s, std::move(prefixObject));
        } else if (entry.key == u"shippingAddressEnabled"_s) {
            put(u"partyFields"_s, jsonArrayOf(partyFields));
            put(u"paymentReminderDays"_s, jsonInteger(paymentReminderDays));
        } else if (entry.key == u"partyGroupsEnabled"_s) {
            OrderedJson names = OrderedJson::array();
            for (const QString &name : chargeNames) {
                // Names are cleaned only on the way out: " Packaging " is sent as "Packaging" and
                // a name of blanks is left out, while the record itself stays unchanged.
                const QString trimmed = name.trimmed();
                if (!trimmed.isEmpty())
                    names.push_back(jsonText(trimmed));
            }
            put(u"chargeNames"_s, std::move(names));
        }
    }
    return o;
}

} // namespace orvane
