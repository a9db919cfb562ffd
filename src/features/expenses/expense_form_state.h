#pragma once

#include "core/change_bus.h"
#include "data/doc_math/expense_math.h"
#include "data/models/bank_account.h"
#include "data/models/expense.h"
#include "shared/form_issue.h"
#include "shared/part_draft.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// What the last successful save asked the page to do: close, or stay with a fresh form.
enum class ExpenseFormResult { none, saved, savedAndNew };

// One item line of the expense form as typed. `rev` rises each time a picked expense item rewrites the line,
// so that the page rebuilds only that row's inputs.
struct ExpenseLineDraft
{
    int id = 0;
    QString name;
    QString qty;
    QString price;
    std::optional<double> gstRate; // none: the line carries no GST
    int rev = 0;

    bool isBlank() const;

    bool operator==(const ExpenseLineDraft &) const = default;
};

// A typed money amount read with the money rounding rule; blank or unreadable counts 0. The checks, the
// totals and the request body all read split parts this way, so the parts sent add up to the total.
double typedPartAmount(const QString &text);

// The expense form's state. Every value is kept as typed; every figure is computed from it. A change never
// carries `error` or `issue` over.
struct ExpenseFormState
{
    LoadStatus loadStatus = LoadStatus::loading;
    QList<ExpenseCategory> categories;
    QList<BankAccount> bankAccounts;
    std::optional<QString> bankAccountId;
    std::optional<QString> categoryId;
    QString number;
    QString date; // yyyy-MM-dd
    QList<ExpenseLineDraft> lines;
    QList<ExpenseItemDef> itemDefs;
    bool gstEnabled = false;
    bool pricesIncludeTax = false;
    bool roundOff = true;
    QString paymentMode = QStringLiteral("cash");
    QList<PartDraft> extraParts;
    QString description;
    std::optional<QString> supplierState; // two-digit GST state code; none: the firm's own state
    QString firmState; // the firm's GST state code, empty when it has none
    QString supplierGstin;
    int formRev = 0;
    SubmitStatus submitStatus = SubmitStatus::idle;
    ExpenseFormResult result = ExpenseFormResult::none;
    std::optional<QString> savedId;
    std::optional<QString> error;
    std::optional<FormIssue> issue;

    ExpenseLineFigures figuresOf(const ExpenseLineDraft &line) const;
    double amountOf(const ExpenseLineDraft &line) const { return figuresOf(line).amount; }
    ExpenseTotals totals() const;
    double subtotal() const { return totals().subtotal; }
    double total() const { return totals().total; }
    double roundOffValue() const { return totals().roundOffValue; }
    double taxableTotal() const { return totals().taxableTotal; }
    double taxTotal() const { return totals().taxTotal; }
    // How the GST is levied: two equal halves within the firm's state, IGST from a supplier in another.
    GstSplit gstSplit() const;
    // The GST of the lines as CGST and SGST, or IGST from a supplier in another state.
    ExpenseTaxSplit taxSplit() const;
    double extraPartsTotal() const;
    double totalQty() const;

    // The first problem of the form in the fixed order of the checks, or none when it can be saved.
    std::optional<FormIssue> firstIssue() const;
    // Some value the user enters differs between the two states.
    bool formDiffers(const ExpenseFormState &other) const;

    bool operator==(const ExpenseFormState &) const = default;
};

} // namespace orvane
