/*
 * Turns document summaries into table cells in one of two layouts, chosen by the kind's nonPosting
 * flag. The first three columns are common to both; from column 3 on, an index means something
 * different in each layout. Moving a column therefore means changing the headings, texts, sort
 * values, number columns and colours together.
 */
#include "features/invoices/invoices_model.h"

#include "shared/design/app_colors.h"
#include "shared/format.h"

#include <QBrush>
#include <QColor>

using namespace Qt::StringLiterals;

namespace orvane {

InvoicesModel::InvoicesModel(InvoiceKind kind, QObject *parent)
    : RecordTableModel(parent)
    , m_kind(std::move(kind))
{ }

QString InvoicesModel::statusText(const InvoiceSummary &doc)
{
    // Any status other than "open" reads as converted, an empty one included.
    return doc.status == u"open"_s ? u"Open"_s : u"Converted"_s;
}

int InvoicesModel::columns() const
{
    return convertible() ? 6 : 8;
}

QString InvoicesModel::heading(int column) const
{
    switch (column) {
    case date:
        return u"Date"_s;
    case number:
        return m_kind.numberShortLabel;
    case party:
        return u"Party Name"_s;
    default:
        break;
    }
    if (convertible()) {
        static const QStringList rest {u"Amount"_s, u"Status"_s, u"Actions"_s};
        return rest.value(column - 3);
    }
    // Built on each call because it holds this kind's balance label; a static list, as above,
    // would keep the label of the first kind for all models.
    const QStringList rest {u"Transaction"_s, u"Payment Type"_s, u"Amount"_s, m_kind.balanceLabel,
                            u"Actions"_s};
    return rest.value(column - 3);
}

QString InvoicesModel::display(const InvoiceSummary &doc, int column) const
{
    switch (column) {
    case date:
        // A date that cannot be formatted is shown as stored, so the exception does not leave the
        // cell's drawing.
        try {
            return displayDate(doc.invoiceDate);
        } catch (...) {
            return doc.invoiceDate;
        }
    case number:
        return doc.number;
    case party:
        return doc.partyName;
    default:
        break;
    }
    if (convertible()) {
        if (column == 3)
            return money(doc.total);
        if (column == 4)
            return statusText(doc);
        return {};
    }
    switch (column) {
    case 3:
        return m_kind.label;
    case 4:
        return doc.paymentLabel;
    case 5:
        return money(doc.total);
    case 6:
        return money(doc.balance);
    default:
        return {};
    }
}

QVariant InvoicesModel::sortValue(const InvoiceSummary &doc, int column) const
{
    switch (column) {
    case date:
        return doc.invoiceDate;
    case number: {
        // A whole number sorts as one; anything else as text.
        bool whole = false;
        // As numbers 9 comes before 10, while as text it would come after. "INV-7", or a number
        // too large for 64 bits, fails to convert and stays text.
        const qlonglong value = doc.number.trimmed().toLongLong(&whole);
        return whole ? QVariant(value) : QVariant(doc.number);
    }
    default:
        break;
    }
    // The amounts sort by their value; the text columns (all but the actions) as they read.
    if (column == (convertible() ? 3 : 5))
        return doc.total;
    if (!convertible() && column == 6)
        return doc.balance;
    if (column < actionsColumn())
        return display(doc, column);
    return {};
}

QString InvoicesModel::searchText(const InvoiceSummary &doc) const
{
    return doc.partyName + u" "_s + doc.number;
}

QVariant InvoicesModel::key(const InvoiceSummary &doc) const
{
    return doc.id;
}

bool InvoicesModel::numeric(int column) const
{
    if (convertible())
        return column == 3;
    return column == 5 || column == 6;
}

bool InvoicesModel::sortable(int column) const
{
    return column != actionsColumn();
}

QVariant InvoicesModel::extra(const InvoiceSummary &doc, int column, int role) const
{
    if (role != Qt::ForegroundRole)
        return {};
    // Tests the text that is displayed, so the colour and the wording cannot disagree.
    if (convertible() && column == 4)
        return QBrush(statusText(doc) == u"Open"_s ? AppColors::warning() : AppColors::success());
    // Only a balance above 0 is coloured; at 0 or below the cell keeps its default colour.
    if (!convertible() && column == 6 && doc.balance > 0)
        return QBrush(AppColors::error());
    return {};
}

} // namespace orvane
