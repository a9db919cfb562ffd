/*
 * Works out the totals and the first problem from the typed texts at each call, so they can't
 * drift from the entries.
 */
#include "features/payments/link_payments_state.h"

#include "data/models/money.h"
#include "features/payments/payment_form_state.h"
#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane {

double LinkPaymentsState::linked() const
{
    double sum = 0;
    for (const QString &text : amounts)
        sum += typedMoney(text);
    return roundMoney(sum);
}

double LinkPaymentsState::remaining() const
{
    return roundMoney(due - linked());
}

std::optional<QString> LinkPaymentsState::problem() const
{
    // Has to come before the sums: they count an unreadable text such as "abc" as 0 and would let
    // it through.
    for (const LinkablePayment &p : payments) {
        const QString text = amounts.value(p.paymentId).trimmed();
        if (text.isEmpty())
            continue;
        const std::optional<double> value = parseNum(text);
        if (!value || *value < 0)
            return u"Receipt "_s + p.number + u": enter a valid amount."_s;
    }
    const double total = linked();
    if (total > due)
        return u"That is "_s + money(roundMoney(total - due)) + u" more than is left to pay."_s;
    // With 50 due and 40 free, an entry of 60 is already reported above as 10 too much.
    for (const LinkablePayment &p : payments) {
        if (typedMoney(amounts.value(p.paymentId)) > p.free)
            return u"Receipt "_s + p.number + u" only has "_s + money(p.free) + u" free."_s;
    }
    return std::nullopt;
}

} // namespace orvane
