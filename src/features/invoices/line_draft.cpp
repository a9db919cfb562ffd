/*
 * Works out a line's figures and serial numbers from the typed text on each call.
 */
#include "features/invoices/line_draft.h"

#include "data/doc_math/compute_doc.h"
#include "data/models/money.h"
#include "shared/format.h"

#include <QRegularExpression>

namespace orvane {

double LineDraft::gross() const
{
    return roundMoney(parseNum(qty).value_or(0) * parseNum(price).value_or(0));
}

double LineDraft::discount() const
{
    // With a gross of 200, a typed 250 gives 200; unreadable text counts as 0.
    return clampTo(parseNum(discountAmount).value_or(0), 0, gross());
}

QStringList LineDraft::serials() const
{
    // A Windows line break splits twice; the empty piece between is dropped below.
    static const QRegularExpression separators(QStringLiteral("[,\\r\\n]"));
    QStringList out;
    for (const QString &piece : serialNos.split(separators)) {
        const QString serial = piece.trimmed();
        if (!serial.isEmpty() && !out.contains(serial))
            out.append(serial);
    }
    return out;
}

bool LineDraft::isBlank() const
{
    return name.trimmed().isEmpty() && qty.trimmed().isEmpty() && price.trimmed().isEmpty();
}

} // namespace orvane
