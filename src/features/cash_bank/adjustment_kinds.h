#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orvane {

// One kind of fund adjustment: the wire name sent as "kind", the label the user sees, and the account
// choices it needs.
struct AdjustmentKind
{
    QString kind;
    QString label;
    bool needsBank = false;
    // The label of the first account choice ("From Account", "To Account", "Account"); empty for cash.
    QString accountLabel;
};

// The seven kinds in their fixed order.
const QList<AdjustmentKind> &adjustmentKinds();
// The label of a wire name, or none when the kind is not in the table.
const AdjustmentKind *adjustmentKind(const QString &kind);

// What each caller offers: the cash-in-hand screen, a bank account's menu, and an Edit from the table.
QStringList cashAdjustmentKinds();
QStringList bankAdjustmentKinds();
QStringList allAdjustmentKinds();

} // namespace orvane
