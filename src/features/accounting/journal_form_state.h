#pragma once

#include "core/change_bus.h"
#include "data/models/accounting.h"
#include "data/models/bank_account.h"
#include "shared/form_issue.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvane {

// One line of the journal entry being edited. Amounts are held as typed.
struct JournalLineDraft
{
    int id = 0; // made by the holder, unique within one dialog; names the line in operations and problem keys
    std::optional<QString> account; // "cash", "bank:<id>" or "ledger:<id>"; none until picked
    QString debit;
    QString credit;
    int rev = 0; // raised each time the holder itself empties one side, so the dialog rebuilds the boxes

    // No account and both amounts blank: skipped by the checks and left out of the saved entry.
    bool isBlank() const;
    // The typed amounts as read for the checks, the totals and the saved entry: parsed (none counts 0) and
    // rounded to paise, so what is checked is exactly what is sent.
    double debitAmount() const;
    double creditAmount() const;

    bool operator==(const JournalLineDraft &) const = default;
};

// The journal entry dialog's state.
struct JournalFormState
{
    LoadStatus loadStatus = LoadStatus::loading;
    QList<LedgerAccount> ledgerAccounts;
    QList<BankAccount> bankAccounts;
    QString number;
    QString date; // yyyy-MM-dd
    QString description;
    QList<JournalLineDraft> lines;
    int formRev = 0; // raised at each successful load, so the dialog rebuilds its inputs
    SubmitStatus status = SubmitStatus::idle;
    std::optional<QString> error;
    std::optional<FormIssue> issue;

    // The choices of a line's account as (key, label): cash, the bank accounts, the ledger accounts.
    QList<std::pair<QString, QString>> accountOptions() const;
    double debitTotal() const;
    double creditTotal() const;
    double difference() const;

    bool operator==(const JournalFormState &) const = default;
};

} // namespace orvane
