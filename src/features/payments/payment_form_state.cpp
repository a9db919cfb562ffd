/*
 * Works out the payment form's lookups and totals from its state on each call; nothing is cached,
 * so results follow the current rows and ids.
 */
#include "features/payments/payment_form_state.h"

#include "core/entry_search.h"
#include "data/models/money.h"
#include "shared/format.h"

namespace orvane {

double typedMoney(const QString &text)
{
    return roundMoney(parseNum(text).value_or(0));
}

std::optional<Party> PaymentFormState::party() const
{
    const Party *found = entryWithId(parties, partyId);
    return found ? std::optional<Party>(*found) : std::nullopt;
}

std::optional<Currency> PaymentFormState::currency() const
{
    const Currency *found = entryWhere(currencies, &Currency::code, currencyCode);
    return found ? std::optional<Currency>(*found) : std::nullopt;
}

QString PaymentFormState::currencySymbol() const
{
    if (!currencyCode)
        return QStringLiteral("₹");
    const auto c = currency();
    // A code not found among the loaded currencies serves as its own symbol, so the amount isn't
    // shown as rupees.
    return c ? c->symbol : *currencyCode;
}

double PaymentFormState::linkedTotal() const
{
    double sum = 0;
    for (const LinkRow &row : links)
        sum += typedMoney(row.amount);
    // Rounded again because adding rounded doubles can leave a binary residue, as 0.1 + 0.2 does.
    return roundMoney(sum);
}

double PaymentFormState::extraPartsTotal() const
{
    double sum = 0;
    for (const PartDraft &part : extraParts)
        sum += typedMoney(part.amount);
    return roundMoney(sum);
}

} // namespace orvane
