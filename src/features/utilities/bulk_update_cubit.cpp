/*
 * Holds the edits of the bulk grid and turns them into one request. load() fetches the items and
 * starts with no edits; edit() and discard() change the map of edits, and save() checks the
 * changed items, sends them and then runs load() again. Each step copies the current state, alters
 * the copy and emits it. rev goes up whenever the edits are dropped as a whole, which tells the
 * grid to rebuild its rows.
 */
#include "features/utilities/bulk_update_cubit.h"

#include "core/api_client.h"
#include "core/api_result.h"
#include "data/repositories/items_repository.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace orvane {

namespace {

// Empty and unreadable text both become null, so the two cannot be told apart in the body; save()
// therefore runs problem() on each changed item first.
QJsonValue numberOrNull(const QString &text)
{
    const std::optional<double> value = ItemEdit::read(text);
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The body is taken by value so that it lives in the coroutine while the request is under way. The
// answer's content is not used.
QCoro::Task<> sendBulk(ApiClient *api, QJsonObject body)
{
    QJsonValue answer = co_await api->patch(u"/items/bulk"_s, QJsonValue(body));
    Q_UNUSED(answer);
}

} // namespace

BulkUpdateCubit::BulkUpdateCubit(ItemsRepository &items, ApiClient &api, ChangeBus &bus)
    : Cubit(BulkUpdateState {})
    , m_items(&items)
    , m_api(&api)
    , m_bus(&bus)
{ }

QCoro::Task<> BulkUpdateCubit::load()
{
    auto self = selfAs<BulkUpdateCubit>();
    auto pending = request(&ItemsRepository::list, m_items, u"all"_s);
    ApiResult<QList<Item>> items = co_await attempt(std::move(pending));
    // Copied after the wait, so a search typed while the request ran is kept. On failure the old
    // items and edits stay, and reloading is cleared so that the grid is not left locked.
    BulkUpdateState next = state();
    next.reloading = false;
    if (!items) {
        next.loadStatus = LoadStatus::failure;
        next.error = items.message();
        emit(std::move(next));
        co_return;
    }
    next.loadStatus = LoadStatus::success;
    next.items = std::move(items.value());
    next.edits.clear();
    ++next.rev;
    next.error.reset();
    emit(std::move(next));
}

void BulkUpdateCubit::searchChanged(const QString &text)
{
    BulkUpdateState next = state();
    next.search = text;
    next.error.reset();
    emit(std::move(next));
}

void BulkUpdateCubit::edit(const Item &item, const std::function<ItemEdit(ItemEdit)> &change)
{
    // A successful reload clears the edits, so a change accepted now would be lost.
    if (state().reloading)
        return;
    BulkUpdateState next = state();
    // The change starts from the item's current edit, so a new sale price keeps a minimum typed
    // earlier. rev stays as it is, which leaves the open box alone.
    next.edits.insert(item.id, change(next.editOf(item)));
    next.status = SubmitStatus::idle;
    next.error.reset();
    emit(std::move(next));
}

void BulkUpdateCubit::discard()
{
    BulkUpdateState next = state();
    next.edits.clear();
    ++next.rev;
    next.status = SubmitStatus::idle;
    next.error.reset();
    emit(std::move(next));
}

// An item with one changed figure is still sent with all four.
QJsonObject BulkUpdateCubit::body(const BulkUpdateState &state, const QList<Item> &changed)
{
    QJsonArray list;
    for (const Item &item : changed) {
        const ItemEdit e = state.editOf(item);
        list.append(
            QJsonObject {{u"id"_s, item.id},
                         {u"salePrice"_s, numberOrNull(e.salePrice)},
                         {u"purchasePrice"_s, numberOrNull(e.purchasePrice)},
                         {u"gstRate"_s, e.gstRate ? QJsonValue(*e.gstRate) : QJsonValue(QJsonValue::Null)},
                         {u"minStock"_s, numberOrNull(e.minStock)}});
    }
    return QJsonObject {{u"items"_s, list}};
}

QCoro::Task<> BulkUpdateCubit::save()
{
    auto self = selfAs<BulkUpdateCubit>();
    const QList<Item> changed = state().changed();
    if (changed.isEmpty() || state().status == SubmitStatus::submitting || state().reloading)
        co_return;
    // The first problem stops the save before anything is sent, so one bad figure holds back the
    // whole batch.
    for (const Item &item : changed) {
        if (const std::optional<QString> problem = state().editOf(item).problem()) {
            BulkUpdateState failed = state();
            failed.status = SubmitStatus::failure;
            failed.error = item.name + u": "_s + *problem;
            emit(std::move(failed));
            co_return;
        }
    }
    const QJsonObject sent = body(state(), changed);
    BulkUpdateState busy = state();
    busy.status = SubmitStatus::submitting;
    emit(std::move(busy));
    auto pending = request(&sendBulk, m_api, sent);
    ApiResult<void> done = co_await attempt(std::move(pending));
    if (!done) {
        BulkUpdateState failed = state();
        failed.status = SubmitStatus::failure;
        failed.error = done.message();
        emit(std::move(failed));
        co_return;
    }
    m_bus->publish(DataTopic::items);
    BulkUpdateState saved = state();
    saved.status = SubmitStatus::success;
    saved.updated = int(changed.size());
    // Keeps edit() and a second save() out until load() has finished; both of its outcomes clear
    // the flag.
    saved.reloading = true;
    emit(std::move(saved));
    co_await load();
}

} // namespace orvane

#include "moc_bulk_update_cubit.cpp"
