/*
 * Sends item, catalog and godown requests through a shared ApiClient and turns the answers into
 * model records. A write awaits its request first and publishes on the ChangeBus afterwards, so a
 * throwing request skips the publish; announceUnsureWrite() lets the caller publish all the same.
 * Writes that return records publish before decoding them. The only state is the two borrowed
 * pointers, which must outlive the repository and its suspended coroutines.
 */
#include "data/repositories/items_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {
const QString kItems = u"/items"_s;
const QString kCategories = u"/categories"_s;
const QString kUnits = u"/units"_s;
const QString kGodowns = u"/godowns"_s;
} // namespace

ItemsRepository::ItemsRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

QCoro::Task<QList<Item>> ItemsRepository::list(QString type)
{
    const QueryMap query {repo::param(u"type"_s, type)};
    const QJsonValue answer = co_await m_api->get(kItems, query);
    co_return repo::recordsOf<Item>(answer);
}

// Uses the same path and query as list(), so a change to one request belongs in the other; only
// the decoding is left to the caller.
QCoro::Task<QByteArray> ItemsRepository::listText(QString type)
{
    const QueryMap query {repo::param(u"type"_s, type)};
    co_return co_await m_api->getUndecoded(kItems, query);
}

QCoro::Task<Item> ItemsRepository::save(std::optional<QString> id, QJsonObject body)
{
    // The id decides both path and verb: none posts to /items, one patches that item's own path.
    const QString path = id ? repo::path(kItems, {*id}) : kItems;
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::patch : repo::Verb::post, path, QJsonValue(body));
    m_bus->publish(DataTopic::items);
    co_return repo::recordOf<Item>(answer);
}

QCoro::Task<> ItemsRepository::del(QString id)
{
    const QString path = repo::path(kItems, {id});
    co_await m_api->del(path);
    m_bus->publish(DataTopic::items);
}

QCoro::Task<> ItemsRepository::adjust(QString itemId, QJsonObject body)
{
    const QString path = repo::path(kItems, {itemId}) + u"/adjust"_s;
    co_await m_api->post(path, QJsonValue(body));
    m_bus->publish(DataTopic::items);
}

// Meant for after an item write such as save() or adjust() has thrown: their own publish stands
// behind the co_await and was skipped. It sends no request itself.
void ItemsRepository::announceUnsureWrite()
{
    m_bus->publish(DataTopic::items);
}

QCoro::Task<QList<StockMovement>> ItemsRepository::movements(QString itemId)
{
    const QString path = repo::path(kItems, {itemId}) + u"/movements"_s;
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::recordsOf<StockMovement>(answer);
}

QCoro::Task<QStringList> ItemsRepository::serials(QString itemId)
{
    const QString path = repo::path(kItems, {itemId}) + u"/serials"_s;
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::textsOf(answer);
}

QCoro::Task<QList<ItemBatch>> ItemsRepository::batches(QString itemId, std::optional<QString> godownId)
{
    const QString path = repo::path(kItems, {itemId}) + u"/batches"_s;
    QueryMap query;
    // Without a godown the key is left out of the query altogether, so the request goes out with
    // an empty QueryMap.
    if (godownId)
        query.append(repo::param(u"godownId"_s, *godownId));
    const QJsonValue answer = co_await m_api->get(path, query);
    co_return repo::recordsOf<ItemBatch>(answer);
}

QCoro::Task<QList<GodownStock>> ItemsRepository::stockByGodown(QString itemId)
{
    const QString path = repo::path(kItems, {itemId}) + u"/godowns"_s;
    const QJsonValue answer = co_await m_api->get(path);
    // GodownStock serves two different answers. Here a row sets godownId, name and quantity and
    // leaves itemId, unit and value at their defaults; godownStock() fills another set.
    co_return repo::mapObjects(answer, [](const JsonReader &r) {
        GodownStock row;
        row.godownId = r.optText(u"godownId"_s);
        row.name = r.text(u"name"_s);
        row.quantity = r.number(u"quantity"_s);
        return row;
    });
}

QCoro::Task<QList<Category>> ItemsRepository::categories()
{
    const QJsonValue answer = co_await m_api->get(kCategories);
    co_return repo::recordsOf<Category>(answer);
}

QCoro::Task<Category> ItemsRepository::saveCategory(std::optional<QString> id, QString name)
{
    const QString path = id ? repo::path(kCategories, {*id}) : kCategories;
    QJsonObject body;
    body.insert(u"name"_s, name);
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::patch : repo::Verb::post, path, QJsonValue(body));
    // A category write touches two topics where a unit write touches only catalog.
    // deleteCategory() publishes the same pair, so keep the two methods alike.
    m_bus->publish(DataTopic::catalog);
    m_bus->publish(DataTopic::items);
    co_return repo::recordOf<Category>(answer);
}

QCoro::Task<> ItemsRepository::deleteCategory(QString id)
{
    const QString path = repo::path(kCategories, {id});
    co_await m_api->del(path);
    m_bus->publish(DataTopic::catalog);
    m_bus->publish(DataTopic::items);
}

QCoro::Task<QList<Unit>> ItemsRepository::units()
{
    const QJsonValue answer = co_await m_api->get(kUnits);
    co_return repo::recordsOf<Unit>(answer);
}

QCoro::Task<Unit> ItemsRepository::createUnit(QString name, QString shortName)
{
    QJsonObject body;
    body.insert(u"name"_s, name);
    body.insert(u"shortName"_s, shortName);
    const QJsonValue answer = co_await m_api->post(kUnits, QJsonValue(body));
    m_bus->publish(DataTopic::catalog);
    co_return repo::recordOf<Unit>(answer);
}

QCoro::Task<> ItemsRepository::deleteUnit(QString id)
{
    const QString path = repo::path(kUnits, {id});
    co_await m_api->del(path);
    m_bus->publish(DataTopic::catalog);
}

QCoro::Task<QList<Godown>> ItemsRepository::godowns()
{
    const QJsonValue answer = co_await m_api->get(kGodowns);
    co_return repo::recordsOf<Godown>(answer);
}

// `id` and `address` have the same type and stand side by side, so swapped arguments would still
// compile; check the order at each call.
QCoro::Task<QList<Godown>> ItemsRepository::saveGodown(std::optional<QString> id,
                                                       std::optional<QString> address, QString name)
{
    // An existing godown is put, whereas items and categories are patched, so the body below
    // carries both of its fields.
    const QString path = id ? repo::path(kGodowns, {*id}) : kGodowns;
    QJsonObject body;
    body.insert(u"name"_s, name);
    // The address key is present in either case: no address gives {"name": "Shop", "address":
    // null}, not a body without the key.
    body.insert(u"address"_s, address ? QJsonValue(*address) : QJsonValue(QJsonValue::Null));
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::put : repo::Verb::post, path, QJsonValue(body));
    m_bus->publish(DataTopic::items);
    co_return repo::recordsOf<Godown>(answer);
}

QCoro::Task<> ItemsRepository::deleteGodown(QString id)
{
    const QString path = repo::path(kGodowns, {id});
    co_await m_api->del(path);
    m_bus->publish(DataTopic::items);
}

QCoro::Task<QList<GodownStock>> ItemsRepository::godownStock(std::optional<QString> godownId)
{
    // No id becomes the path segment "main", so the request still names a godown.
    const QString path = repo::path(kGodowns, {godownId.value_or(u"main"_s)}) + u"/stock"_s;
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::mapObjects(answer, [](const JsonReader &r) {
        // Rows are items here: itemId, name, unit, quantity and value are set, while godownId
        // keeps its default because the caller has already chosen the godown.
        GodownStock row;
        row.itemId = r.text(u"itemId"_s);
        row.name = r.text(u"name"_s);
        row.unit = r.optText(u"unit"_s);
        row.quantity = r.number(u"quantity"_s);
        row.value = r.number(u"value"_s);
        return row;
    });
}

QCoro::Task<> ItemsRepository::transferStock(QJsonObject body)
{
    // The path names no godown or item, so the details of the transfer have to come in the body,
    // which is passed on as given.
    co_await m_api->post(u"/godowns/transfer"_s, QJsonValue(body));
    m_bus->publish(DataTopic::items);
}

} // namespace orvane
