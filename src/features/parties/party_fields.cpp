/*
 * Holds the party form's rules that need no widget: finding the state in a typed GSTIN, and
 * turning custom fields into dialog entries and back into request JSON. customFieldEntries marks
 * where each entry comes from, and additionalFieldsToSend reads that mark for entries without a
 * slot.
 */
#include "features/parties/party_fields.h"

#include "data/models/gst.h"
#include "data/models/party_rules.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace orvane {

std::optional<QString> recognisedStateCode(const QString &typed)
{
    const QString gstin = typed.trimmed().toUpper();
    if (!partyGstinPattern().match(gstin).hasMatch())
        return std::nullopt;
    // "27aaaca1234c1z5" gives "27". A code that fits the pattern but is not in the GST list gives
    // none.
    const QString code = gstin.left(2);
    for (const GstState &state : gstStateCodes()) {
        if (state.code == code)
            return code;
    }
    return std::nullopt;
}

QList<CustomFieldEntry> customFieldEntries(const QList<PartyFieldDef> &defined,
                                           const std::optional<Party> &party)
{
    const QList<AdditionalField> held = party ? party->additionalFields : QList<AdditionalField> {};
    QList<CustomFieldEntry> entries;
    QStringList definedNames;
    for (const PartyFieldDef &def : defined) {
        definedNames << def.name;
        CustomFieldEntry entry {def.name, QString(), true, false};
        for (const AdditionalField &field : held) {
            if (field.name == def.name) {
                entry.value = field.value;
                entry.heldByParty = true;
                break;
            }
        }
        entries.append(entry);
    }
    for (const AdditionalField &field : held) {
        if (!definedNames.contains(field.name))
            entries.append({field.name, field.value, false, true});
    }
    return entries;
}

QJsonArray additionalFieldsToSend(const QList<CustomFieldEntry> &slots, const QList<CustomFieldEntry> &hidden)
{
    QJsonArray fields;
    for (const CustomFieldEntry &slot : slots) {
        const QString name = slot.name.trimmed();
        if (!name.isEmpty())
            fields.append(QJsonObject {{u"name"_s, name}, {u"value"_s, slot.value.trimmed()}});
    }
    // A field the firm defines but the party has no value for is not held, so it is left out here
    // and not sent as an empty value.
    for (const CustomFieldEntry &entry : hidden) {
        if (entry.heldByParty)
            fields.append(QJsonObject {{u"name"_s, entry.name}, {u"value"_s, entry.value}});
    }
    return fields;
}

} // namespace orvane
