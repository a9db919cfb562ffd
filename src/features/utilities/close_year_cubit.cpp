/*
 * Loads the firm's closing date and runs the three year-end actions, publishing each step as a new
 * CloseYearState. The free coroutines take a state by value, make one repository call and return
 * that state filled in for success. run() puts the shared handling around them: the one-at-a-time
 * check, the busy state, the failure path and the merge with dates picked meanwhile.
 */
#include "features/utilities/close_year_cubit.h"

#include "core/api_result.h"
#include "data/repositories/firm_repository.h"
#include "data/repositories/utilities_repository.h"
#include "features/utilities/financial_year.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// On 10 May 2026 the closing date starts as 2026-03-31 and the new year as the day after,
// 2026-04-01.
CloseYearState firstState(const QDate &today)
{
    CloseYearState s;
    s.lockUpTo = lastFinancialYearEnd(today);
    s.newYearStart = QDate::fromString(s.lockUpTo, Qt::ISODate).addDays(1).toString(Qt::ISODate);
    return s;
}

// "2026-03-31" becomes "31/03/2026"; text that is not an ISO date gives an empty string.
QString shown(const QString &isoDate)
{
    return QDate::fromString(isoDate, Qt::ISODate).toString(u"dd/MM/yyyy"_s);
}

// Nothing here tests for failure: the lines after the await run only when the call has returned
// normally, and run() receives a failure through attempt().
QCoro::Task<CloseYearState> closeUpTo(UtilitiesRepository *repository, CloseYearState next)
{
    co_await repository->closeBooks(next.lockUpTo);
    next.status = SubmitStatus::success;
    next.lockDate = next.lockUpTo;
    next.message = u"Books closed up to "_s + shown(next.lockUpTo);
    co_return next;
}

QCoro::Task<CloseYearState> reopen(UtilitiesRepository *repository, CloseYearState next)
{
    co_await repository->closeBooks(std::nullopt);
    next.status = SubmitStatus::success;
    next.lockDate.reset();
    next.message = u"Books re-opened"_s;
    co_return next;
}

QCoro::Task<CloseYearState> newYear(UtilitiesRepository *repository, QString name, CloseYearState next)
{
    Company company = co_await repository->startNewYear(name, next.newYearStart);
    next.status = SubmitStatus::success;
    next.message = u"\""_s + company.name + u"\" is ready"_s;
    // Moved last, because the message above still reads the company's name.
    next.created = std::move(company);
    co_return next;
}

} // namespace

CloseYearCubit::CloseYearCubit(UtilitiesRepository &utilities, FirmRepository &firm, QDate today)
    : Cubit(firstState(today))
    , m_utilities(&utilities)
    , m_firm(&firm)
{ }

QCoro::Task<> CloseYearCubit::load()
{
    auto self = selfAs<CloseYearCubit>();
    CloseYearState loading = state();
    loading.loadStatus = LoadStatus::loading;
    loading.error.reset();
    loading.message.reset();
    emit(std::move(loading));
    auto pending = request(&FirmRepository::get, m_firm);
    ApiResult<Firm> firm = co_await attempt(std::move(pending));
    // Read again after the await rather than reused from `loading`, so a new-year date picked
    // meanwhile survives. The closing date gives way only when the firm has a lock date.
    CloseYearState next = state();
    next.message.reset();
    if (!firm) {
        next.loadStatus = LoadStatus::failure;
        next.error = firm.message();
        emit(std::move(next));
        co_return;
    }
    next.loadStatus = LoadStatus::success;
    next.error.reset();
    next.lockDate = firm->booksLockDate;
    if (firm->booksLockDate)
        next.lockUpTo = *firm->booksLockDate;
    next.firmName = firm->name;
    emit(std::move(next));
}

// Clears the last outcome's texts along with the change, but leaves the status as it is, so a
// running action still counts as running.
void CloseYearCubit::lockUpToChanged(const QString &date)
{
    CloseYearState next = state();
    next.lockUpTo = date;
    next.message.reset();
    next.error.reset();
    emit(std::move(next));
}

void CloseYearCubit::newYearStartChanged(const QString &date)
{
    CloseYearState next = state();
    next.newYearStart = date;
    next.message.reset();
    next.error.reset();
    emit(std::move(next));
}

QCoro::Task<> CloseYearCubit::closeBooks()
{
    UtilitiesRepository *repository = m_utilities;
    // The lambda is not a coroutine itself: it passes copies to closeUpTo(), so the running
    // coroutine never reads the lambda's captures.
    Action action = [repository](CloseYearState next) {
        return closeUpTo(repository, std::move(next));
    };
    co_await run(std::move(action));
}

QCoro::Task<> CloseYearCubit::reopenBooks()
{
    UtilitiesRepository *repository = m_utilities;
    Action action = [repository](CloseYearState next) {
        return reopen(repository, std::move(next));
    };
    co_await run(std::move(action));
}

QCoro::Task<> CloseYearCubit::startNewYear(QString name)
{
    UtilitiesRepository *repository = m_utilities;
    const QString trimmed = name.trimmed();
    Action action = [repository, trimmed](CloseYearState next) {
        return newYear(repository, trimmed, std::move(next));
    };
    co_await run(std::move(action));
}

QCoro::Task<> CloseYearCubit::run(Action action)
{
    auto self = selfAs<CloseYearCubit>();
    // No await stands between this check and the busy state below, so a second call finds the
    // first one's mark and returns without doing anything.
    if (state().status == SubmitStatus::submitting)
        co_return;
    CloseYearState busy = state();
    busy.status = SubmitStatus::submitting;
    busy.message.reset();
    busy.error.reset();
    emit(busy);
    auto pending = request(action, busy);
    ApiResult<CloseYearState> done = co_await attempt(std::move(pending));
    if (!done) {
        std::optional<Firm> firm;
        if (done.error().mayHaveLanded() && !isClosed()) {
            // Books closed or re-opened with no answer, or with a server failure, may be so all the same:
            // the firm reads again, so the page says how the books stand; the failure is still told.
            auto reading = request(&FirmRepository::get, m_firm);
            // The status is still submitting during this second read, so no other action can start
            // until the failure is published.
            ApiResult<Firm> read = co_await attempt(std::move(reading));
            if (read)
                firm = std::move(read.value());
        }
        CloseYearState failed = state();
        failed.status = SubmitStatus::failure;
        failed.error = done.message();
        if (firm)
            failed.lockDate = firm->booksLockDate;
        emit(std::move(failed));
        co_return;
    }
    // A date the user changed while the action ran stays as changed.
    CloseYearState next = std::move(done.value());
    // The result grew from the state at the start. If closing began with 2026-03-31 and the user
    // then picked 2026-02-28, lockDate becomes 2026-03-31 and lockUpTo stays 2026-02-28.
    next.lockUpTo = state().lockUpTo;
    next.newYearStart = state().newYearStart;
    emit(std::move(next));
}

} // namespace orvane

#include "moc_close_year_cubit.cpp"
