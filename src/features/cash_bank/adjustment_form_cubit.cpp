/*
 * Holds the state of the adjustment form, loads what the form needs and sends the result to the
 * repository. Each change copies the current state, alters the copy and emits it, so listeners get
 * whole states. load() has to succeed before the form is ready, and submit() then creates or
 * updates depending on whether an edit id was given. Failures of both end in fail(), which numbers
 * them for the view.
 */
#include "features/cash_bank/adjustment_form_cubit.h"

#include "core/api_result.h"
#include "data/repositories/cash_bank_repository.h"
#include "features/cash_bank/adjustment_kinds.h"

#include <QDate>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Without a given day the current date is used in ISO form, year-month-day. An empty list of kinds
// gives an empty kind instead of reading a first entry that is not there.
AdjustmentFormState firstState(const QStringList &kinds, std::optional<QString> bankAccountId, QString today)
{
    AdjustmentFormState s;
    s.kind = kinds.isEmpty() ? QString() : kinds.first();
    s.date = today.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : std::move(today);
    s.bankAccountId = std::move(bankAccountId);
    return s;
}

// A missing key, a null, a value of another type and an empty string all count as no id, so an
// empty id is not taken for a chosen account.
std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (!v.isString() || v.toString().isEmpty())
        return std::nullopt;
    return v.toString();
}

QJsonValue orNull(const std::optional<QString> &id)
{
    return id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The base class is initialised before the members, so firstState() reads the kinds before they
// are moved into m_kinds. The id and the day are moved there at once, as they live on in the
// state.
AdjustmentFormCubit::AdjustmentFormCubit(CashBankRepository &repository, QStringList kinds,
                                         std::optional<QString> bankAccountId, std::optional<QString> editId,
                                         QString today)
    : Cubit(firstState(kinds, std::move(bankAccountId), std::move(today)))
    , m_repository(&repository)
    , m_kinds(std::move(kinds))
    , m_editId(std::move(editId))
{ }

// Fetches the accounts and then, when editing, the stored adjustment. Success is emitted once,
// after both, so the form gets the chosen ids together with the accounts they refer to. If either
// request fails, the load status becomes failure and nothing that was fetched is kept.
QCoro::Task<> AdjustmentFormCubit::load()
{
    auto self = selfAs<AdjustmentFormCubit>();
    auto pendingAccounts = request(&CashBankRepository::accounts, m_repository);
    ApiResult<QList<BankAccount>> accounts = co_await attempt(std::move(pendingAccounts));
    if (!accounts) {
        fail(accounts.message(), false);
        co_return;
    }
    // Copied after the wait, so a kind or date chosen while the accounts were loading is kept.
    AdjustmentFormState next = state();
    if (m_editId) {
        auto pendingAdjustment = request(&CashBankRepository::adjustment, m_repository, *m_editId);
        ApiResult<QJsonObject> stored = co_await attempt(std::move(pendingAdjustment));
        if (!stored) {
            fail(stored.message(), false);
            co_return;
        }
        // The state may have changed during the second wait, so it is read again. The stored
        // adjustment then replaces kind, date and both account ids, including an initial kind set
        // by the caller.
        next = state();
        const QJsonObject &a = stored.value();
        next.kind = a.value(u"kind"_s).toString();
        next.date = a.value(u"date"_s).toString();
        next.bankAccountId = optionalText(a, u"bankAccountId"_s);
        next.toBankAccountId = optionalText(a, u"toBankAccountId"_s);
        const QJsonValue amount = a.value(u"amount"_s);
        // An amount that is not a JSON number becomes none, which keeps it distinct from a stored
        // 0.
        next.initialAmount = amount.isDouble() ? std::optional<double>(amount.toDouble()) : std::nullopt;
        next.initialDescription = a.value(u"description"_s).toString();
    }
    next.loadStatus = LoadStatus::success;
    next.accounts = std::move(accounts.value());
    next.error.reset();
    emit(std::move(next));
}

// The account ids stay in the state when the kind changes, so going back to a transfer finds the
// earlier choice. body() leaves out the ids that the current kind does not use.
void AdjustmentFormCubit::kindChanged(const QString &kind)
{
    AdjustmentFormState next = state();
    next.kind = kind;
    next.error.reset();
    emit(std::move(next));
}

void AdjustmentFormCubit::dateChanged(const QString &date)
{
    AdjustmentFormState next = state();
    next.date = date;
    next.error.reset();
    emit(std::move(next));
}

void AdjustmentFormCubit::bankAccountChanged(const std::optional<QString> &id)
{
    AdjustmentFormState next = state();
    next.bankAccountId = id;
    next.error.reset();
    emit(std::move(next));
}

void AdjustmentFormCubit::toBankAccountChanged(const std::optional<QString> &id)
{
    AdjustmentFormState next = state();
    next.toBankAccountId = id;
    next.error.reset();
    emit(std::move(next));
}

// Returns the first problem found, and the order decides the message. A transfer with neither
// account asks for the target first; from "a" to "a" asks for two different accounts. With a
// target but no source the ids differ, so the last test catches it if the kind needs a bank
// account.
std::optional<QString> AdjustmentFormCubit::accountProblem(const AdjustmentFormState &s)
{
    if (s.isTransfer() && !s.toBankAccountId)
        return u"Select the account to transfer to."_s;
    if (s.isTransfer() && s.toBankAccountId == s.bankAccountId)
        return u"Choose two different accounts."_s;
    if (s.needsBank() && !s.bankAccountId)
        return u"Select a bank account."_s;
    return std::nullopt;
}

// All six keys are present in every body. An id the kind does not use is sent as an explicit null,
// even if the state still holds one from an earlier kind.
QJsonObject AdjustmentFormCubit::body(const AdjustmentFormState &s, double amount, const QString &description)
{
    return QJsonObject {
        {u"kind"_s, s.kind},
        {u"bankAccountId"_s, s.needsBank() ? orNull(s.bankAccountId) : QJsonValue(QJsonValue::Null)},
        {u"toBankAccountId"_s, s.isTransfer() ? orNull(s.toBankAccountId) : QJsonValue(QJsonValue::Null)},
        {u"amount"_s, amount},
        {u"date"_s, s.date},
        {u"description"_s, description.trimmed()},
    };
}

QCoro::Task<> AdjustmentFormCubit::submit(double amount, QString description)
{
    auto self = selfAs<AdjustmentFormCubit>();
    // A second call during a running submit is dropped, so a double press does not record the
    // adjustment twice.
    if (state().status == SubmitStatus::submitting)
        co_return;
    // Account choices are checked before the status changes, so a refused form sends no request
    // and does not pass through the submitting state.
    if (const auto problem = accountProblem(state())) {
        fail(*problem, true);
        co_return;
    }
    AdjustmentFormState busy = state();
    busy.status = SubmitStatus::submitting;
    busy.error.reset();
    // Emitted as a copy, because the request body is built from the same state next. The body is
    // complete before the wait, so changes made meanwhile do not reach the request.
    emit(busy);
    const QJsonObject payload = body(busy, amount, description);
    auto pending = m_editId ? request(&CashBankRepository::updateAdjustment, m_repository, *m_editId, payload)
                            : request(&CashBankRepository::createAdjustment, m_repository, payload);
    ApiResult<void> done = co_await attempt(std::move(pending));
    if (!done) {
        fail(done.message(), true);
        co_return;
    }
    // Starts from the state as it is after the wait, not from the earlier copy, which would undo
    // changes made in between.
    AdjustmentFormState next = state();
    next.status = SubmitStatus::success;
    next.error.reset();
    emit(std::move(next));
}

// The flag picks which status fails: true for the submit, false for the load. The other status is
// left as it was, so a failed submit keeps the loaded accounts usable. The number goes up each
// time, which lets the view show a repeated message again.
void AdjustmentFormCubit::fail(const QString &message, bool submitting)
{
    AdjustmentFormState next = state();
    if (submitting)
        next.status = SubmitStatus::failure;
    else
        next.loadStatus = LoadStatus::failure;
    next.error = message;
    ++next.errorRev;
    emit(std::move(next));
}

// When editing, the title follows the current kind, and an unknown one gives "Edit Adjustment".
// When adding, it depends on the offered kinds alone and stays the same as the user switches
// between them.
QString AdjustmentFormCubit::title(const QStringList &kinds, bool editing, const QString &kind)
{
    if (editing) {
        const AdjustmentKind *k = adjustmentKind(kind);
        return QString(u"Edit "_s + (k ? k->label : u"Adjustment"_s));
    }
    return cashOnly(kinds) ? u"Adjust Cash"_s : u"Deposit / Withdraw / Transfer"_s;
}

// One kind outside the cash group is enough for false. "cash_to_bank" is excluded by name, since
// it has the prefix but is not a cash-only kind. An empty list is false too, which the loop alone
// would have reported as true.
bool AdjustmentFormCubit::cashOnly(const QStringList &kinds)
{
    if (kinds.isEmpty())
        return false;
    for (const QString &kind : kinds) {
        if (!kind.startsWith(u"cash_"_s) || kind == u"cash_to_bank"_s)
            return false;
    }
    return true;
}

} // namespace orvane

#include "moc_adjustment_form_cubit.cpp"
