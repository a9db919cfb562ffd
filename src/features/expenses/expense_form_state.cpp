/*
 * Works out the figures and checks of the expense form from its typed text. Nothing is cached: a
 * call to total() parses the lines again, so results follow the current fields. figuresOf turns
 * one line into amounts, totals and taxSplit add these up, and firstIssue sets the split parts
 * against the total. Unreadable numbers count as 0 in the figures, while firstIssue reports them
 * on lines that are not blank.
 */
#include "features/expenses/expense_form_state.h"

#include "data/models/money.h"
#include "data/models/payment_modes.h"
#include "shared/format.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvane {

// The GST rate does not count: a line with just a rate chosen is still blank, and firstIssue skips
// it.
bool ExpenseLineDraft::isBlank() const
{
    return name.trimmed().isEmpty() && qty.trimmed().isEmpty() && price.trimmed().isEmpty();
}

double typedPartAmount(const QString &text)
{
    return roundMoney(parseNum(text).value_or(0));
}

ExpenseLineFigures ExpenseFormState::figuresOf(const ExpenseLineDraft &line) const
{
    return expenseLineFigures(parseNum(line.qty).value_or(0), parseNum(line.price).value_or(0),
                              line.gstRate.value_or(0), pricesIncludeTax, gstSplit());
}

ExpenseTotals ExpenseFormState::totals() const
{
    QList<ExpenseLineFigures> figures;
    figures.reserve(lines.size());
    for (const ExpenseLineDraft &line : lines)
        figures << figuresOf(line);
    return expenseTotals(figures, roundOff);
}

GstSplit ExpenseFormState::gstSplit() const
{
    return gstSplitOf(supplierState.value_or(QString()), firmState);
}

ExpenseTaxSplit ExpenseFormState::taxSplit() const
{
    const GstSplit split = gstSplit();
    ExpenseTaxSplit sum;
    for (const ExpenseLineDraft &line : lines) {
        const ExpenseTaxSplit one = expenseTaxSplit(figuresOf(line).tax, split);
        sum.cgst += one.cgst;
        sum.sgst += one.sgst;
        sum.igst += one.igst;
    }
    // Rounded again because adding doubles can leave a tiny binary remainder.
    return {roundMoney(sum.cgst), roundMoney(sum.sgst), roundMoney(sum.igst)};
}

double ExpenseFormState::extraPartsTotal() const
{
    double sum = 0;
    for (const PartDraft &part : extraParts)
        sum += typedPartAmount(part.amount);
    return roundMoney(sum);
}

double ExpenseFormState::totalQty() const
{
    double sum = 0;
    for (const ExpenseLineDraft &line : lines)
        sum += parseNum(line.qty).value_or(0);
    return sum;
}

std::optional<FormIssue> ExpenseFormState::firstIssue() const
{
    if (!categoryId)
        return FormIssue {u"category"_s, u"Select an expense category."_s};
    // all_of is also true for an empty list, so a form without lines stops here too.
    if (std::all_of(lines.cbegin(), lines.cend(), [](const ExpenseLineDraft &l) { return l.isBlank(); }))
        return FormIssue {u"items"_s, u"Add at least one item."_s};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ExpenseLineDraft &line = lines.at(i);
        if (line.isBlank())
            continue;
        // The key uses the line's id, but the message counts positions with blank lines included:
        // a blank line followed by a bad one reports "Row 2".
        const QString key = u"row:"_s + QString::number(line.id);
        const QString row = u"Row "_s + QString::number(i + 1);
        if (line.name.trimmed().isEmpty())
            return FormIssue {key, row + u": enter the item name."_s};
        const std::optional<double> qty = parseNum(line.qty);
        if (!qty || *qty <= 0)
            return FormIssue {key, row + u": enter a quantity greater than 0."_s};
        // Unlike the quantity, a price of 0 passes.
        const std::optional<double> price = parseNum(line.price);
        if (!price || *price < 0)
            return FormIssue {key, row + u": enter a valid price."_s};
    }
    for (const PartDraft &part : extraParts) {
        if (typedPartAmount(part.amount) <= 0)
            return FormIssue {u"payments"_s,
                              u"Enter the amount of each payment type, or remove the empty one."_s};
        if (modeUsesBank(part.mode) && !bankAccounts.isEmpty() && !part.bankAccountId)
            return FormIssue {u"payments"_s, u"Select the bank account."_s};
    }
    // The parts must stay below the total: with a total of 500, parts of 300 and 200 are refused,
    // 300 and 150 pass. Without the isEmpty test, a form totalling 0 with no parts would fail, as
    // 0 >= 0.
    if (!extraParts.isEmpty() && extraPartsTotal() >= total())
        return FormIssue {u"payments"_s,
                          u"The other payment types add up to the whole amount; remove one or lower them."_s};
    if (const std::optional<QString> problem = bankAccountProblem(paymentMode, bankAccountId, bankAccounts))
        return FormIssue {u"payments"_s, *problem};
    return std::nullopt;
}

// Lines are compared with their id and rev as well as their text. Loaded lists, firm settings and
// submit status are left out, so a change in those alone is no difference.
bool ExpenseFormState::formDiffers(const ExpenseFormState &o) const
{
    return categoryId != o.categoryId || number != o.number || date != o.date || lines != o.lines
        || pricesIncludeTax != o.pricesIncludeTax || roundOff != o.roundOff || paymentMode != o.paymentMode
        || bankAccountId != o.bankAccountId || extraParts != o.extraParts || description != o.description
        || supplierState != o.supplierState || supplierGstin != o.supplierGstin;
}

} // namespace orvane
