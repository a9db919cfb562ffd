#pragma once

#include "core/change_bus.h"
#include "data/models/accounting.h"
#include "data/models/company.h"
#include "data/models/party.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// What the last successful action of the party dialog was.
enum class PartyFormResult { none, saved, savedAndNew, deleted };

// Every choice of the party dialog that is not a plain text box, the three choice lists and the outcome of
// the last save or delete.
struct PartyFormState
{
    QString gstType = QStringLiteral("unregistered");
    std::optional<QString> stateCode;
    bool shippingEnabled = false;
    bool toReceive = true; // the opening balance is owed to the firm
    QString asOf; // yyyy-MM-dd
    bool customLimit = false; // a credit limit is set
    std::optional<QString> groupId;
    std::optional<QString> assignedUserId;
    std::optional<QString> currencyCode; // none: rupees
    QList<PartyGroup> groups;
    QList<Member> salesmen;
    QList<Currency> currencies;
    SubmitStatus status = SubmitStatus::idle;
    PartyFormResult result = PartyFormResult::none;
    std::optional<Party> saved; // the stored party of the last successful save
    std::optional<QString> error;

    // The starting state for `party`, or for a new party (none); `today` is the date of a new opening
    // balance, "yyyy-MM-dd".
    static PartyFormState from(const std::optional<Party> &party, const QString &today);

    bool operator==(const PartyFormState &) const = default;
};

} // namespace orvane
