#pragma once

#include "data/models/firm_settings.h"
#include "data/models/party.h"

#include <QJsonArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace orvane {

// The state code of a typed GSTIN (trimmed, upper-cased) when it is complete and its first two digits are a
// GST state code; none otherwise.
std::optional<QString> recognisedStateCode(const QString &typed);

// One custom-field entry of the party dialog.
struct CustomFieldEntry
{
    QString name;
    QString value;
    bool definedByFirm = false; // its name box is read-only
    bool heldByParty = false; // the party holds a value under this name

    bool operator==(const CustomFieldEntry &) const = default;
};

// How many custom fields the dialog shows.
constexpr int kCustomFieldSlots = 4;

// The custom-field entries of the dialog: one per field the firm defines, in the firm's order, with the
// party's value under that name (the first one; empty when none); then the party's own fields whose names
// the firm does not define, in the party's order. The first four fill the slots.
QList<CustomFieldEntry> customFieldEntries(const QList<PartyFieldDef> &defined,
                                           const std::optional<Party> &party);

// The "additionalFields" to send: every slot (name, value) whose trimmed name is not empty, trimmed; then
// the entries beyond the slots that the party holds, unchanged and in their order, so that saving never drops
// a value the dialog could not show.
QJsonArray additionalFieldsToSend(const QList<CustomFieldEntry> &slots,
                                  const QList<CustomFieldEntry> &hidden);

} // namespace orvane
