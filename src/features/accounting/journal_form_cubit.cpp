/*
 * Loads, edits, checks and saves one journal entry, passing the state on as a whole new copy
 * through emit. load() fetches the account lists, then the next number or the stored entry, whose
 * lines become drafts with text amounts. The edit methods change a copy of the state and drop the
 * old error and issue. save() runs firstIssue() and sends body() only when that finds nothing, so
 * body() leans on those checks.
 */
#include "features/accounting/journal_form_cubit.h"

#include "core/api_result.h"
#include "data/repositories/accounting_repository.h"
#include "data/repositories/cash_bank_repository.h"
#include "shared/format.h"

#include <QDate>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// accountOptions() spells out the same keys itself, so a change here must be made there too, or
// body() no longer recognises the account picked.
const QString kCash = u"cash"_s;
const QString kBankPrefix = u"bank:"_s;
const QString kLedgerPrefix = u"ledger:"_s;

// Zero becomes empty text, so the unused side of a loaded line counts as blank and not as a typed
// amount.
QString amountText(double amount)
{
    return amount == 0 ? QString() : numText(amount);
}

// Whether the text is blank, or reads as a number once trimmed and stripped of its grouping commas.
bool readable(const QString &text)
{
    return text.trimmed().isEmpty() || parseNum(text).has_value();
}

} // namespace

JournalFormCubit::JournalFormCubit(AccountingRepository &accounting, CashBankRepository &cashBank,
                                   std::optional<QString> entryId, QString today, QObject *parent)
    : Cubit(JournalFormState {}, parent)
    , m_accounting(&accounting)
    , m_cashBank(&cashBank)
    , m_entryId(std::move(entryId))
{
    // The base gets a default state, so the starting date is emitted here; load() replaces it only
    // for an existing entry.
    JournalFormState initial;
    initial.date = today.isEmpty() ? isoDate(QDate::currentDate()) : today;
    emit(std::move(initial));
}

// Ids count up from 0 and are not handed out again after a removal or a reload, so an old id
// cannot come to mean another line.
JournalLineDraft JournalFormCubit::blankLine()
{
    JournalLineDraft line;
    line.id = m_nextLineId++;
    return line;
}

// A ledger account wins over the money account, and whatever is neither ledger nor "bank" becomes
// cash.
JournalLineDraft JournalFormCubit::draftOf(const JournalLine &line)
{
    JournalLineDraft draft = blankLine();
    if (line.ledgerAccountId)
        draft.account = kLedgerPrefix + *line.ledgerAccountId;
    else if (line.moneyAccount == u"bank"_s)
        draft.account = kBankPrefix + line.bankAccountId.value_or(QString());
    else
        draft.account = kCash;
    draft.debit = amountText(line.debit);
    draft.credit = amountText(line.credit);
    return draft;
}

QCoro::Task<> JournalFormCubit::load()
{
    auto self = selfAs<JournalFormCubit>();
    JournalFormState loading = state();
    loading.loadStatus = LoadStatus::loading;
    loading.error.reset();
    loading.issue.reset();
    emit(std::move(loading));

    // Both lists are asked for at once; each is awaited in turn.
    auto ledgersPending = request([this] { return m_accounting->ledgerAccounts(); });
    auto banksPending = request([this] { return m_cashBank->accounts(); });
    ApiResult<QList<LedgerAccount>> ledgers = co_await attempt(std::move(ledgersPending));
    ApiResult<QList<BankAccount>> banks = co_await attempt(std::move(banksPending));

    // Both requests have finished by now; if both failed, the ledger message is the one kept, and
    // either failure skips the third request.
    std::optional<QString> failure;
    if (!ledgers)
        failure = ledgers.message();
    else if (!banks)
        failure = banks.message();

    JournalFormState next = state();
    if (!failure && !m_entryId) {
        auto numberPending = request([this] { return m_accounting->nextJournalNumber(); });
        ApiResult<QString> number = co_await attempt(std::move(numberPending));
        if (number) {
            // Read again after the await, as the copy taken before it would undo changes made in
            // the meantime.
            next = state();
            next.number = number.value();
            // Two lines are the fewest firstIssue() accepts and the number removeLine() keeps up.
            next.lines = {blankLine(), blankLine()};
        } else {
            failure = number.message();
        }
    } else if (!failure) {
        auto entryPending = request([this] { return m_accounting->journal(*m_entryId); });
        ApiResult<JournalEntry> entry = co_await attempt(std::move(entryPending));
        if (entry) {
            next = state();
            next.number = entry->number;
            next.date = entry->date;
            next.description = entry->description.value_or(QString());
            // Without this, a repeated load would append the entry's lines to the ones already
            // there.
            next.lines.clear();
            for (const JournalLine &line : entry->lines)
                next.lines.append(draftOf(line));
        } else {
            failure = entry.message();
        }
    }
    if (isClosed())
        co_return;
    if (failure) {
        // Built from the current state, so the number, date and lines stay as they were and only
        // the load's outcome changes.
        JournalFormState failed = state();
        failed.loadStatus = LoadStatus::failure;
        failed.error = failure;
        failed.issue.reset();
        emit(std::move(failed));
        co_return;
    }
    // Both results hold a value here, because a failure of either has already returned above.
    next.ledgerAccounts = ledgers.value();
    next.bankAccounts = banks.value();
    next.loadStatus = LoadStatus::success;
    next.error.reset();
    next.issue.reset();
    ++next.formRev;
    emit(std::move(next));
}

// Stops at the first problem: number, count of filled lines, lines from top to bottom, totals.
// Totals come last because unreadable text counts as 0 and would make their difference misleading.
std::optional<FormIssue> JournalFormCubit::firstIssue() const
{
    const JournalFormState &s = state();
    if (s.number.trimmed().isEmpty())
        return FormIssue {u"number"_s, u"Enter the journal number."_s};
    qsizetype filled = 0;
    for (const JournalLineDraft &line : s.lines)
        filled += line.isBlank() ? 0 : 1;
    if (filled < 2)
        return FormIssue {u"lines"_s, u"A journal entry needs at least two lines."_s};
    for (qsizetype i = 0; i < s.lines.size(); ++i) {
        const JournalLineDraft &line = s.lines.at(i);
        if (line.isBlank())
            continue;
        const QString key = u"line:"_s + QString::number(line.id);
        const QString prefix = u"Line "_s + QString::number(i + 1);
        if (!line.account)
            return FormIssue {key, prefix + u": select an account."_s};
        if (!readable(line.debit) || !readable(line.credit))
            return FormIssue {key, prefix + u": enter a valid amount."_s};
        // Exactly one side above zero and the other nothing: a negative other side would be counted in the
        // totals but never sent, so it is refused here too.
        const double debit = line.debitAmount();
        const double credit = line.creditAmount();
        // Both sides are already rounded, so a line holding only 0.001 counts as 0 and is refused.
        if (!((debit > 0 && credit == 0) || (credit > 0 && debit == 0)))
            return FormIssue {key, prefix + u": enter either a debit or a credit amount."_s};
    }
    // The exact comparison with 0 works because difference() rounds its result.
    if (s.difference() != 0)
        return FormIssue {u"totals"_s,
                          u"Debits ("_s + money(s.debitTotal()) + u") and credits ("_s
                              + money(s.creditTotal()) + u") must be equal."_s};
    return std::nullopt;
}

// Skips the same blank lines as firstIssue() and writes one side per line: the debit if above
// zero, otherwise the credit, whatever its value.
QJsonObject JournalFormCubit::body() const
{
    const JournalFormState &s = state();
    QJsonArray lines;
    for (const JournalLineDraft &draft : s.lines) {
        if (draft.isBlank())
            continue;
        QJsonObject line;
        // A line without an account would end up as cash below; save() never sends one, since
        // firstIssue() refuses it.
        const QString key = draft.account.value_or(QString());
        if (key.startsWith(kLedgerPrefix)) {
            line.insert(u"ledgerAccountId"_s, key.mid(kLedgerPrefix.size()));
        } else if (key.startsWith(kBankPrefix)) {
            line.insert(u"moneyAccount"_s, u"bank"_s);
            line.insert(u"bankAccountId"_s, key.mid(kBankPrefix.size()));
        } else {
            line.insert(u"moneyAccount"_s, kCash);
        }
        if (draft.debitAmount() > 0)
            line.insert(u"debit"_s, draft.debitAmount());
        else
            line.insert(u"credit"_s, draft.creditAmount());
        lines.append(line);
    }
    return QJsonObject {{u"number"_s, s.number.trimmed()},
                        {u"date"_s, s.date},
                        {u"description"_s, s.description.trimmed()},
                        {u"lines"_s, lines}};
}

QCoro::Task<> JournalFormCubit::save()
{
    auto self = selfAs<JournalFormCubit>();
    if (state().status == SubmitStatus::submitting)
        co_return;
    if (const std::optional<FormIssue> issue = firstIssue()) {
        JournalFormState failed = state();
        failed.status = SubmitStatus::failure;
        failed.error = issue->message;
        failed.issue = issue;
        emit(std::move(failed));
        co_return;
    }
    // Emitted before the await, so a second save() during the request meets the check at the top
    // and returns without sending the entry twice.
    JournalFormState busy = state();
    busy.status = SubmitStatus::submitting;
    busy.error.reset();
    busy.issue.reset();
    emit(std::move(busy));

    // The lambda holds this by reference, so it has to be a local that outlives the await.
    const QJsonObject sent = body();
    auto pending = request([this, &sent] { return m_accounting->saveJournal(m_entryId, sent); });
    ApiResult<JournalEntry> saved = co_await attempt(std::move(pending));
    JournalFormState done = state();
    if (saved) {
        done.status = SubmitStatus::success;
        done.error.reset();
    } else {
        done.status = SubmitStatus::failure;
        done.error = saved.message();
    }
    // A failed request leaves only a message, with no field or line to highlight.
    done.issue.reset();
    emit(std::move(done));
}

// The status is left alone, so after a refused save an edit clears the message while the status
// still reads failure. Defined here, the template can be used only within this source file.
template<typename F>
void JournalFormCubit::change(F edit)
{
    JournalFormState s = state();
    edit(s);
    s.error.reset();
    s.issue.reset();
    emit(std::move(s));
}

// An unknown id changes no line, but the error and issue are still cleared and a state is emitted.
template<typename F>
void JournalFormCubit::editLine(int id, F edit)
{
    change([id, &edit](JournalFormState &s) {
        for (JournalLineDraft &line : s.lines) {
            if (line.id == id)
                edit(line);
        }
    });
}

void JournalFormCubit::addLine()
{
    const JournalLineDraft line = blankLine();
    change([&line](JournalFormState &s) { s.lines.append(line); });
}

void JournalFormCubit::removeLine(int id)
{
    // Checked first, because change() would clear the message and emit even with nothing to
    // remove.
    const bool known = std::any_of(state().lines.cbegin(), state().lines.cend(),
                                   [id](const JournalLineDraft &line) { return line.id == id; });
    if (!known)
        return;
    change([this, id](JournalFormState &s) {
        s.lines.removeIf([id](const JournalLineDraft &line) { return line.id == id; });
        // Removing one of two lines leaves the other plus a blank one with a new id.
        while (s.lines.size() < 2)
            s.lines.append(blankLine());
    });
}

void JournalFormCubit::accountChanged(int id, std::optional<QString> key)
{
    editLine(id, [&key](JournalLineDraft &line) { line.account = key; });
}

// Text on one side empties the other, and rev rises only when something was really cleared. With
// credit "200", typing "5" clears it and raises rev; going on to "50" leaves rev alone. Emptying
// the debit does not touch the credit.
void JournalFormCubit::debitChanged(int id, const QString &text)
{
    editLine(id, [&text](JournalLineDraft &line) {
        line.debit = text;
        if (!line.credit.isEmpty() && !text.trimmed().isEmpty()) {
            line.credit.clear();
            ++line.rev;
        }
    });
}

// Mirrors debitChanged(): blank text leaves the debit as it is.
void JournalFormCubit::creditChanged(int id, const QString &text)
{
    editLine(id, [&text](JournalLineDraft &line) {
        line.credit = text;
        if (!line.debit.isEmpty() && !text.trimmed().isEmpty()) {
            line.debit.clear();
            ++line.rev;
        }
    });
}

void JournalFormCubit::numberChanged(const QString &text)
{
    change([&text](JournalFormState &s) { s.number = text; });
}

void JournalFormCubit::dateChanged(const QString &isoText)
{
    change([&isoText](JournalFormState &s) { s.date = isoText; });
}

void JournalFormCubit::descriptionChanged(const QString &text)
{
    change([&text](JournalFormState &s) { s.description = text; });
}

} // namespace orvane
