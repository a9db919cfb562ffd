/*
 * Holds the fixed table of fund adjustment kinds and answers lookups from it. The label lookup and
 * the full list of names read the one static table, while the cash and bank subsets are written
 * out by hand, so a new kind needs a row here and a place in the subset that offers it.
 */
#include "features/cash_bank/adjustment_kinds.h"

using namespace Qt::StringLiterals;

namespace orvane {

const QList<AdjustmentKind> &adjustmentKinds()
{
    static const QList<AdjustmentKind> kinds = {
        {u"cash_add"_s, u"Add Cash"_s, false, QString()},
        {u"cash_reduce"_s, u"Reduce Cash"_s, false, QString()},
        {u"bank_to_cash"_s, u"Bank to Cash Transfer"_s, true, u"From Account"_s},
        {u"cash_to_bank"_s, u"Cash to Bank Transfer"_s, true, u"To Account"_s},
        {u"bank_to_bank"_s, u"Bank to Bank Transfer"_s, true, u"From Account"_s},
        {u"bank_add"_s, u"Increase Bank Balance"_s, true, u"Account"_s},
        {u"bank_reduce"_s, u"Reduce Bank Balance"_s, true, u"Account"_s},
    };
    return kinds;
}

// The pointer aims into the static table, so callers may keep it; an unknown name gives null.
const AdjustmentKind *adjustmentKind(const QString &kind)
{
    for (const AdjustmentKind &k : adjustmentKinds()) {
        if (k.kind == kind)
            return &k;
    }
    return nullptr;
}

QStringList cashAdjustmentKinds()
{
    return {u"cash_add"_s, u"cash_reduce"_s};
}

QStringList bankAdjustmentKinds()
{
    return {u"bank_to_cash"_s, u"cash_to_bank"_s, u"bank_to_bank"_s, u"bank_add"_s, u"bank_reduce"_s};
}

QStringList allAdjustmentKinds()
{
    QStringList all;
    for (const AdjustmentKind &k : adjustmentKinds())
        all << k.kind;
    return all;
}

} // namespace orvane
