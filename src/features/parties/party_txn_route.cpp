/*
 * Decides from a transaction's kind and id whether its row leads to a document's edit page or
 * counts as a payment.
 */
#include "features/parties/party_txn_route.h"

#include "core/routing/location.h"
#include "data/models/invoice_kind.h"

using namespace Qt::StringLiterals;

namespace orvane {

std::optional<QString> documentRouteOf(const PartyTxn &txn)
{
    if (!txn.id || txn.id->isEmpty())
        return std::nullopt;
    const InvoiceKind *kind = InvoiceKind::maybeOf(txn.kind);
    if (!kind)
        return std::nullopt;
    return Location::withSegments(kind->route, {*txn.id, u"edit"_s});
}

// A row without an id is not a payment here, whatever its kind says.
bool isPaymentTxn(const PartyTxn &txn)
{
    return txn.id && (txn.kind == u"payment_in"_s || txn.kind == u"payment_out"_s);
}

} // namespace orvane
