/*
 * Turns the text typed in journal lines into amounts, totals and a difference, and lists the
 * accounts a line can use. Amounts are rounded per line, per total and again for the difference,
 * which lets the form's checks compare it with zero exactly.
 */
#include "features/accounting/journal_form_state.h"

#include "data/models/money.h"
#include "features/accounting/ledger_account_types.h"
#include "shared/format.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Blank and unreadable text both give 0, so firstIssue() tests the text itself first.
double amountOf(const QString &text)
{
    return roundMoney(parseNum(text).value_or(0));
}

} // namespace

// A typed "0" or a picked account alone makes the line count as filled.
bool JournalLineDraft::isBlank() const
{
    return !account && debit.trimmed().isEmpty() && credit.trimmed().isEmpty();
}

double JournalLineDraft::debitAmount() const
{
    return amountOf(debit);
}

double JournalLineDraft::creditAmount() const
{
    return amountOf(credit);
}

QList<std::pair<QString, QString>> JournalFormState::accountOptions() const
{
    QList<std::pair<QString, QString>> options;
    options.append({u"cash"_s, u"Cash in hand"_s});
    for (const BankAccount &bank : bankAccounts)
        options.append({u"bank:"_s + bank.id, u"Bank: "_s + bank.name});
    for (const LedgerAccount &ledger : ledgerAccounts)
        options.append(
            {u"ledger:"_s + ledger.id, ledger.name + u"  ("_s + ledgerTypeLabel(ledger.type) + u")"_s});
    return options;
}

double JournalFormState::debitTotal() const
{
    double total = 0;
    for (const JournalLineDraft &line : lines)
        total += line.debitAmount();
    return roundMoney(total);
}

double JournalFormState::creditTotal() const
{
    double total = 0;
    for (const JournalLineDraft &line : lines)
        total += line.creditAmount();
    return roundMoney(total);
}

double JournalFormState::difference() const
{
    return roundMoney(debitTotal() - creditTotal());
}

} // namespace orvane
