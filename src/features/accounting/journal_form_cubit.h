#pragma once

#include "core/state/cubit.h"
#include "features/accounting/journal_form_state.h"

#include <QJsonObject>

#include <QCoroTask>

#include <optional>

namespace orvane {

class AccountingRepository;
class CashBankRepository;

// The journal entry dialog's holder: loads the accounts and the next number or the entry, keeps the lines
// being edited, checks the entry in a fixed order and saves it.
class JournalFormCubit : public Cubit<JournalFormState>
{
public:
    // `entryId` none: a new entry. `today` is the date a new entry starts with ("yyyy-MM-dd"; empty: today).
    JournalFormCubit(AccountingRepository &accounting, CashBankRepository &cashBank,
                     std::optional<QString> entryId, QString today = {}, QObject *parent = nullptr);

    const std::optional<QString> &entryId() const { return m_entryId; }

    QCoro::Task<> load();
    QCoro::Task<> save();
    // The first problem of the current state, or none.
    std::optional<FormIssue> firstIssue() const;
    // The body save sends for the current state (checks not run).
    QJsonObject body() const;

    void addLine();
    void removeLine(int id);
    void accountChanged(int id, std::optional<QString> key);
    void debitChanged(int id, const QString &text);
    void creditChanged(int id, const QString &text);
    void numberChanged(const QString &text);
    void dateChanged(const QString &isoText);
    void descriptionChanged(const QString &text);

private:
    JournalLineDraft blankLine();
    JournalLineDraft draftOf(const JournalLine &line);
    // Applies `edit` to the line `id` and emits; the message and the highlighted problem go.
    template<typename F>
    void editLine(int id, F edit);
    template<typename F>
    void change(F edit);

    AccountingRepository *m_accounting;
    CashBankRepository *m_cashBank;
    std::optional<QString> m_entryId;
    int m_nextLineId = 0;
};

} // namespace orvane
