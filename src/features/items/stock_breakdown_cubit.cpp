#include "features/items/stock_breakdown_cubit.h"

#include "core/api_result.h"
#include "data/repositories/items_repository.h"

#include <memory>

namespace orvane {

namespace {

template<typename T>
QCoro::Task<T> nothing()
{
    co_return T {};
}

template<typename T>
QCoro::Task<T> orEmpty(QCoro::Task<ApiResult<T>> fetch)
{
    ApiResult<T> result = co_await std::move(fetch);
    co_return result ? std::move(result.value()) : T {};
}

} // namespace

StockBreakdownCubit::StockBreakdownCubit(ItemsRepository &repository, QString itemId, bool godowns,
                                         bool batches, bool serials)
    : Cubit<StockBreakdown>(StockBreakdown {})
    , m_repository(&repository)
    , m_itemId(std::move(itemId))
{
    // Started once the holder is owned, so that the load can keep it alive.
    QMetaObject::invokeMethod(
        this,
        [this, godowns, batches, serials] {
            auto task = loadAll(godowns, batches, serials);
            Q_UNUSED(task);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> StockBreakdownCubit::loadAll(bool godowns, bool batches, bool serials)
{
    auto self = selfAs<StockBreakdownCubit>();
    if (isClosed())
        co_return;
    // The three fetches leave together; each is awaited after all have started.
    auto godownsTask = godowns
        ? orEmpty(attempt(request(&ItemsRepository::stockByGodown, m_repository, m_itemId)))
        : nothing<QList<GodownStock>>();
    auto batchesTask = batches ? orEmpty(attempt(request(&ItemsRepository::batches, m_repository, m_itemId,
                                                         std::optional<QString>())))
                               : nothing<QList<ItemBatch>>();
    auto serialsTask = serials ? orEmpty(attempt(request(&ItemsRepository::serials, m_repository, m_itemId)))
                               : nothing<QStringList>();
    StockBreakdown next;
    next.godowns = co_await std::move(godownsTask);
    next.batches = co_await std::move(batchesTask);
    next.serials = co_await std::move(serialsTask);
    if (isClosed())
        co_return;
    m_loaded = true;
    emit(std::move(next));
    publish(); // the load is done even when every list came back empty
}

} // namespace orvane
