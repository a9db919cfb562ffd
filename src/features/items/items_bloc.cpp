/*
 * Keeps the list, the selection and the selected item's stock movements of one items tab. Requests
 * and change notices both run load(), which fetches the list, settles the selection and goes on to
 * loadMovements(); picking an item runs select(), which ends in the same place. Each coroutine
 * takes the state afresh after waiting, since other events may have changed it meanwhile.
 */
#include "features/items/items_bloc.h"

#include "core/api_result.h"
#include "data/repositories/items_repository.h"

namespace orvane {

namespace {

ItemsState startingAt(std::optional<QString> openId)
{
    ItemsState s;
    s.selectedId = std::move(openId);
    return s;
}

} // namespace

ItemsBloc::ItemsBloc(ItemsRepository &repository, ChangeBus &bus, QString type, std::optional<QString> openId)
    : Bloc<ItemsEvent, ItemsState>(startingAt(std::move(openId)))
    , m_repository(&repository)
    , m_type(std::move(type))
{
    m_subscription =
        bus.on({DataTopic::items, DataTopic::invoices}, this, [this](DataTopic) { add(ItemsChanged {}); });
}

void ItemsBloc::onClose()
{
    QObject::disconnect(m_subscription);
}

void ItemsBloc::dispatch(ItemsEvent event)
{
    if (std::holds_alternative<ItemsRequested>(event) || std::holds_alternative<ItemsChanged>(event)) {
        // The coroutine starts at once and runs on after the task object is dropped, so dispatch()
        // does not wait for the answer.
        auto task = load();
        Q_UNUSED(task);
    } else if (const auto *search = std::get_if<ItemsSearchChanged>(&event)) {
        ItemsState next = state();
        next.search = search->text;
        next.error.reset();
        emit(std::move(next));
    } else if (const auto *selected = std::get_if<ItemSelected>(&event)) {
        auto task = select(selected->id);
        Q_UNUSED(task);
    }
}

QCoro::Task<> ItemsBloc::load()
{
    auto self = selfAs<ItemsBloc>();
    // Only an empty list shows as loading; a reload leaves the present rows in view until the
    // answer comes.
    if (state().items.isEmpty()) {
        ItemsState loading = state();
        loading.status = LoadStatus::loading;
        loading.error.reset();
        emit(std::move(loading));
    }
    ApiResult<QList<Item>> loaded = co_await attempt(request(&ItemsRepository::list, m_repository, m_type));
    if (isClosed())
        co_return;
    if (!loaded) {
        // A failed reload keeps the old items and selection beside the error.
        ItemsState failed = state();
        failed.status = LoadStatus::failure;
        failed.error = loaded.message();
        emit(std::move(failed));
        co_return;
    }
    ItemsState next = state();
    next.items = std::move(loaded.value());
    // The search keys are built from the items, so both must change in the same state.
    next.keys = ItemSearchKeys::of(next.items);
    next.status = LoadStatus::success;
    next.error.reset();
    // A selection that is still in the list survives a reload. If it is gone, or nothing was
    // selected, the first item takes its place, or none when the list is empty.
    if (!next.selected())
        next.selectedId = next.items.isEmpty() ? std::nullopt : std::optional<QString>(next.items.first().id);
    emit(std::move(next));
    co_await loadMovements();
}

QCoro::Task<> ItemsBloc::select(QString id)
{
    auto self = selfAs<ItemsBloc>();
    ItemsState next = state();
    next.selectedId = std::move(id);
    next.movementStatus = LoadStatus::loading;
    // Cleared before the request, so the previous item's movements never stand under the new one.
    next.movements.clear();
    next.error.reset();
    emit(std::move(next));
    co_await loadMovements();
}

QCoro::Task<> ItemsBloc::loadMovements()
{
    auto self = selfAs<ItemsBloc>();
    const std::optional<Item> item = state().selected();
    // Without a selected product there is nothing to ask for; an empty list marked as success ends
    // any loading state.
    if (!item || item->type != QLatin1String("product")) {
        ItemsState none = state();
        none.movementStatus = LoadStatus::success;
        none.movements.clear();
        none.error.reset();
        emit(std::move(none));
        co_return;
    }
    const QString id = item->id;
    ApiResult<QList<StockMovement>> answer =
        co_await attempt(request(&ItemsRepository::movements, m_repository, id));
    // Closed, or another item chosen meanwhile: this answer belongs to nobody.
    if (isClosed() || state().selectedId != id)
        co_return;
    ItemsState next = state();
    if (answer) {
        next.movementStatus = LoadStatus::success;
        next.movements = std::move(answer.value());
        next.error.reset();
    } else {
        // The movements are left as they were: already empty after select(), but still the earlier
        // ones after a reload.
        next.movementStatus = LoadStatus::failure;
        next.error = answer.message();
    }
    emit(std::move(next));
}

} // namespace orvane
