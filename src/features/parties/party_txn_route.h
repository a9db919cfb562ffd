#pragma once

#include "data/models/party.h"

#include <QString>

#include <optional>

namespace orvane {

// Where a row of a party's transactions opens: a document's edit page (its kind's route, the id as one
// encoded segment, "edit"). None for payments (opened in their dialog), the opening balance, rows without
// an id and kinds this program does not know.
std::optional<QString> documentRouteOf(const PartyTxn &txn);

// Whether the row is a payment in or out.
bool isPaymentTxn(const PartyTxn &txn);

} // namespace orvane
