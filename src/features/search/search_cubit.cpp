/*
 * Debounces typing into one repository search and publishes the outcome as a fresh state.
 * queryChanged emits at once and arms the timer, the timer starts search, and search emits hits or
 * an error only while its query is still the current one.
 */
#include "features/search/search_cubit.h"

#include "core/api_result.h"
#include "data/repositories/utilities_repository.h"

#include <QTimer>

namespace orvane {

SearchCubit::SearchCubit(UtilitiesRepository &repository, std::chrono::milliseconds wait)
    : Cubit(SearchState {})
    , m_repository(&repository)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(wait);
    connect(m_timer, &QTimer::timeout, this, [this] { search(m_waitingFor); });
}

bool SearchCubit::waiting() const
{
    return m_timer->isActive();
}

void SearchCubit::queryChanged(const QString &text)
{
    // onClose has stopped the timer; arming it again here would start a search for a closed
    // holder.
    if (isClosed())
        return;
    m_timer->stop();
    const QString query = text.trimmed();
    SearchState next;
    next.query = query;
    if (query.size() >= 2) {
        next.loading = true;
        // The previous hits are carried over while the new search waits; a text under two
        // characters drops them.
        next.hits = state().hits;
        m_waitingFor = query;
        m_timer->start();
    }
    emit(std::move(next));
}

void SearchCubit::onClose()
{
    m_timer->stop();
}

QCoro::Task<> SearchCubit::search(QString query)
{
    auto self = selfAs<SearchCubit>();
    auto pending = request(&UtilitiesRepository::search, m_repository, query);
    ApiResult<QList<SearchHit>> hits = co_await attempt(std::move(pending));
    if (isClosed() || state().query != query)
        co_return;
    SearchState next;
    next.query = query;
    if (hits)
        next.hits = std::move(*hits);
    else
        next.error = hits.message();
    emit(std::move(next));
}

} // namespace orvane

#include "moc_search_cubit.cpp"
