/*
 * Holds what the loan dialogs share outside their text boxes (date, kind, account, bank account
 * list, save status) and sends the saves. Each change copies the current state, alters it and
 * emits the copy, which the dialog draws. Both save methods build a JSON body from the texts and
 * the state, wrap the repository call in an action and hand it to submit, which alone moves the
 * status through submitting to success or failure.
 */
#include "features/loans/loan_form_cubit.h"

#include "core/api_result.h"
#include "data/repositories/cash_bank_repository.h"
#include "data/repositories/loans_repository.h"

#include <QDate>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// An edited transaction wins over the loan, and the loan over today. With a transaction dated
// 2024-05-03 on a loan whose balanceDate is 2024-04-01, the form starts at 2024-05-03; an empty
// date falls through to the next source.
LoanFormState firstState(const LoanFormCubit::Options &o)
{
    LoanFormState s;
    if (o.txn && !o.txn->date.isEmpty())
        s.date = o.txn->date;
    else if (o.loan && !o.loan->balanceDate.isEmpty())
        s.date = o.loan->balanceDate;
    else
        s.date = o.today.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : o.today;
    s.kind = o.txn ? o.txn->kind : o.kind;
    // The transaction decides even when it has no account, so an edited cash entry stays cash
    // instead of taking the loan's account.
    if (o.txn)
        s.bankAccountId = o.txn->bankAccountId;
    else if (o.loan)
        s.bankAccountId = o.loan->bankAccountId;
    return s;
}

// No account is sent as an explicit JSON null, so the key is present in the body either way.
QJsonValue orNull(const std::optional<QString> &id)
{
    return id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

// Takes its arguments by value so they live in the coroutine's own frame after the lambda that
// called it has returned.
QCoro::Task<> saveLoan(LoansRepository *loans, std::optional<QString> id, QJsonObject body)
{
    co_await loans->save(std::move(id), std::move(body));
}

} // namespace

// The base is initialised first, so firstState reads the options before the members below move
// parts out of them.
LoanFormCubit::LoanFormCubit(LoansRepository &loans, CashBankRepository &cashBank, Options options)
    : Cubit(firstState(options))
    , m_loans(&loans)
    , m_cashBank(&cashBank)
    , m_loan(std::move(options.loan))
    , m_txn(std::move(options.txn))
    , m_loanId(std::move(options.loanId))
{ }

QCoro::Task<> LoanFormCubit::load()
{
    auto self = selfAs<LoanFormCubit>();
    auto pending = request(&CashBankRepository::accounts, m_cashBank);
    ApiResult<QList<BankAccount>> accounts = co_await attempt(std::move(pending));
    if (!accounts)
        co_return;
    // Read after the wait, so a date or account chosen while the list was loading is kept.
    LoanFormState next = state();
    next.accounts = std::move(accounts.value());
    next.error.reset();
    emit(std::move(next));
}

void LoanFormCubit::dateChanged(const QString &date)
{
    LoanFormState next = state();
    next.date = date;
    next.error.reset();
    emit(std::move(next));
}

void LoanFormCubit::bankAccountChanged(const std::optional<QString> &id)
{
    LoanFormState next = state();
    next.bankAccountId = id;
    next.error.reset();
    emit(std::move(next));
}

QCoro::Task<> LoanFormCubit::saveAccount(LoanAccountTexts texts)
{
    auto self = selfAs<LoanFormCubit>();
    QJsonObject body = loanAccountBody(texts);
    body.insert(u"balanceDate"_s, state().date);
    body.insert(u"bankAccountId"_s, orNull(state().bankAccountId));
    std::optional<QString> id;
    if (m_loan)
        id = m_loan->id;
    std::function<QCoro::Task<>()> action = [loans = m_loans, id, body] {
        return saveLoan(loans, id, body);
    };
    co_await submit(std::move(action));
}

QCoro::Task<> LoanFormCubit::saveTransaction(LoanTxnTexts texts)
{
    auto self = selfAs<LoanFormCubit>();
    const QJsonObject body = loanTxnBody(texts, state().kind, state().date, state().bankAccountId);
    std::function<QCoro::Task<>()> action;
    // A transaction without an id cannot be updated, so it goes the way of a new one, onto
    // m_loanId.
    if (m_txn && m_txn->id) {
        action = [loans = m_loans, id = *m_txn->id, body] {
            return loans->updateTransaction(id, body);
        };
    } else {
        action = [loans = m_loans, loanId = m_loanId, body] {
            return loans->addTransaction(loanId, body);
        };
    }
    co_await submit(std::move(action));
}

QCoro::Task<> LoanFormCubit::submit(std::function<QCoro::Task<>()> action)
{
    auto self = selfAs<LoanFormCubit>();
    // A second save during a running one ends here without touching the state; the status is set
    // before the first wait, so the check holds.
    if (state().status == SubmitStatus::submitting)
        co_return;
    LoanFormState busy = state();
    busy.status = SubmitStatus::submitting;
    busy.error.reset();
    emit(std::move(busy));
    // Capturing `action` by reference works because it is a parameter kept in this coroutine's
    // frame across the wait.
    const auto start = [this, &action] {
        return request(action);
    };
    ApiResult<void> done = co_await attempt(start);
    LoanFormState next = state();
    if (done) {
        next.status = SubmitStatus::success;
        next.error.reset();
    } else {
        next.status = SubmitStatus::failure;
        next.error = done.message();
    }
    emit(std::move(next));
}

} // namespace orvane

#include "moc_loan_form_cubit.cpp"
