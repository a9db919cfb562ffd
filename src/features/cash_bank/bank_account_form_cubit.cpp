/*
 * Keeps the state of the bank account form and sends its save request. The opening date lives in
 * the state and the other texts arrive with the save call, so save joins both into one body.
 */
#include "features/cash_bank/bank_account_form_cubit.h"

#include "core/api_result.h"
#include "data/repositories/cash_bank_repository.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

BankAccountFormState firstState(const std::optional<BankAccount> &account, QString today)
{
    BankAccountFormState s;
    if (today.isEmpty())
        today = QDate::currentDate().toString(Qt::ISODate);
    // A stored date wins; an account whose date is empty starts at today, as a new one does.
    s.openingDate = account && !account->openingDate.isEmpty() ? account->openingDate : today;
    s.showMore = account && account->hasDetails();
    return s;
}

} // namespace

// The base is initialised before the members, so firstState reads the account before it is moved
// into m_account.
BankAccountFormCubit::BankAccountFormCubit(CashBankRepository &repository, std::optional<BankAccount> account,
                                           QString today)
    : Cubit(firstState(account, std::move(today)))
    , m_repository(&repository)
    , m_account(std::move(account))
{ }

void BankAccountFormCubit::showMoreFields()
{
    BankAccountFormState next = state();
    next.showMore = true;
    next.error.reset();
    emit(std::move(next));
}

void BankAccountFormCubit::openingDateChanged(const QString &date)
{
    BankAccountFormState next = state();
    next.openingDate = date;
    next.error.reset();
    emit(std::move(next));
}

QCoro::Task<> BankAccountFormCubit::save(BankAccountTexts texts)
{
    // Held until the coroutine ends, so closing the dialog during the request does not destroy the
    // cubit under it.
    auto self = selfAs<BankAccountFormCubit>();
    if (state().status == SubmitStatus::submitting)
        co_return;
    BankAccountFormState busy = state();
    busy.status = SubmitStatus::submitting;
    busy.error.reset();
    emit(busy);
    QJsonObject body = bankAccountBody(texts);
    body.insert(u"openingDate"_s, busy.openingDate);
    std::optional<QString> id;
    if (m_account)
        id = m_account->id;
    auto pending = request(&CashBankRepository::saveAccount, m_repository, id, body);
    ApiResult<BankAccount> saved = co_await attempt(std::move(pending));
    // Read afresh after the wait: the date may have changed meanwhile, and emitting a copy of
    // `busy` would undo that.
    BankAccountFormState next = state();
    if (saved) {
        next.status = SubmitStatus::success;
        next.error.reset();
    } else {
        next.status = SubmitStatus::failure;
        next.error = saved.message();
    }
    emit(std::move(next));
}

} // namespace orvane

#include "moc_bank_account_form_cubit.cpp"
