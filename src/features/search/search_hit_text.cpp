/*
 * Composes the two lines of a search result by branching on the hit's kind. The title joins a
 * label and a number; the subtitle collects parts in a list, drops the blank ones and joins the
 * rest with the dot separator.
 */
#include "features/search/search_hit_text.h"

#include "data/models/invoice_kind.h"
#include "data/models/utilities.h"
#include "shared/format.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

const QString kDot = u" · "_s;

// Every two consecutive spaces become one, in a single pass from the left.
QString singleSpaced(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text.at(i));
        // The second space of a pair is skipped and the scan starts afresh after it, so three
        // spaces become two, not one.
        if (text.at(i) == QLatin1Char(' ') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char(' '))
            ++i;
    }
    return out;
}

QString dateText(const SearchHit &hit)
{
    return hit.date.toString(u"dd/MM/yyyy"_s);
}

} // namespace

QString searchHitTitle(const SearchHit &hit)
{
    // Trimming removes the space left at the end when the hit has no number.
    if (hit.kind == u"invoice"_s)
        return QString(InvoiceKind::of(hit.type.value_or(QString())).label + QLatin1Char(' ') + hit.number)
            .trimmed();
    if (hit.kind == u"payment"_s)
        return (hit.type == u"out"_s ? u"Payment-Out"_s : u"Payment-In"_s) + QLatin1Char(' ') + hit.number;
    // Without a number the pieces meet as "Expense", two spaces, "· Travel"; singleSpaced closes
    // that gap.
    if (hit.kind == u"expense"_s)
        return singleSpaced(u"Expense "_s + hit.number + kDot + hit.category);
    return hit.name;
}

QString searchHitSubtitle(const SearchHit &hit)
{
    QStringList parts;
    if (hit.kind == u"party"_s)
        return hit.phone.value_or(u"Party"_s);
    if (hit.kind == u"item"_s) {
        parts << u"Item"_s << money(hit.amount);
        if (hit.stock)
            parts << u"Stock "_s + qty(hit.stock);
    } else if (hit.kind == u"expense"_s) {
        parts << dateText(hit) << money(hit.amount);
        if (!hit.description.isEmpty())
            parts << hit.description;
    } else {
        parts << hit.partyName << dateText(hit) << money(hit.amount);
    }
    // A part that is not there (a till bill without a customer) leaves no separator behind.
    parts.removeIf([](const QString &part) { return part.trimmed().isEmpty(); });
    return parts.join(kDot);
}

} // namespace orvane
