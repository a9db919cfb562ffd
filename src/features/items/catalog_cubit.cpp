/*
 * Loads the categories and units together and publishes them as one state, again whenever the bus
 * reports a change to the catalog or the items. The subscription lasts until onClose(), and a load
 * that finishes after closing publishes nothing.
 */
#include "features/items/catalog_cubit.h"

#include "core/api_result.h"
#include "data/repositories/items_repository.h"

namespace orvane {

CatalogCubit::CatalogCubit(ItemsRepository &repository, ChangeBus &bus)
    : Cubit<CatalogState>(CatalogState {})
    , m_repository(&repository)
{
    m_subscription = bus.on({DataTopic::catalog, DataTopic::items}, this, [this](DataTopic) {
        if (!isClosed()) {
            auto task = load();
            Q_UNUSED(task);
        }
    });
}

void CatalogCubit::onClose()
{
    QObject::disconnect(m_subscription);
}

QCoro::Task<> CatalogCubit::load()
{
    auto self = selfAs<CatalogCubit>();
    // Both requests leave before either answer is awaited.
    auto categoriesTask = attempt(request(&ItemsRepository::categories, m_repository));
    auto unitsTask = attempt(request(&ItemsRepository::units, m_repository));
    ApiResult<QList<Category>> categories = co_await std::move(categoriesTask);
    ApiResult<QList<Unit>> units = co_await std::move(unitsTask);
    if (isClosed())
        co_return;
    CatalogState next = state();
    // Both answers are needed: if one list fails, the other's new answer is dropped too, so the
    // state does not mix lists from two loads.
    if (categories && units) {
        next.status = LoadStatus::success;
        next.categories = std::move(categories.value());
        next.units = std::move(units.value());
        next.error.reset();
    } else {
        next.status = LoadStatus::failure;
        // When both requests fail, the message of the categories request is the one shown.
        next.error = categories ? units.message() : categories.message();
    }
    emit(std::move(next));
}

std::optional<Unit> CatalogCubit::unitByShortName(const QString &shortName) const
{
    for (const Unit &unit : state().units) {
        // The comparison is exact, so "kg" does not find "KG"; with duplicates the first one wins.
        if (unit.shortName == shortName)
            return unit;
    }
    return std::nullopt;
}

} // namespace orvane
