#include "features/parties/party_form_state.h"

namespace orvane {

PartyFormState PartyFormState::from(const std::optional<Party> &party, const QString &today)
{
    PartyFormState s;
    s.asOf = today;
    if (!party)
        return s;
    if (!party->gstType.isEmpty())
        s.gstType = party->gstType;
    s.stateCode = party->stateCode;
    s.groupId = party->groupId;
    s.assignedUserId = party->assignedUserId;
    s.currencyCode = party->currencyCode;
    s.shippingEnabled = party->shippingAddress && !party->shippingAddress->isEmpty();
    // A negative opening balance is owed by the firm to the party.
    s.toReceive = party->openingBalance >= 0;
    if (!party->openingBalanceDate.isEmpty())
        s.asOf = party->openingBalanceDate;
    // A limit of 0 is a limit too.
    s.customLimit = party->creditLimit.has_value();
    return s;
}

} // namespace orvane
