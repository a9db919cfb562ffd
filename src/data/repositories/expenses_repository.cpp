/*
 * Maps expenses, their categories and reusable expense items onto three server collections that
 * share one pattern: GET for the list, POST or an update by id, and DELETE. The save methods pick
 * path and verb by whether an id is given. They publish after the request has succeeded but before
 * the answer is read, so a failed request tells listeners nothing, while an unreadable answer
 * still lets them refresh.
 */
#include "data/repositories/expenses_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {
const QString kExpenses = u"/expenses"_s;
const QString kExpenseCategories = u"/expense-categories"_s;
const QString kExpenseItems = u"/expense-items"_s;
} // namespace

ExpensesRepository::ExpensesRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

QCoro::Task<QList<ExpenseSummary>> ExpensesRepository::list(QString categoryId)
{
    // An empty categoryId gets no special treatment here; it goes to repo::param like any other.
    const QueryMap query {repo::param(u"categoryId"_s, categoryId)};
    const QJsonValue answer = co_await m_api->get(kExpenses, query);
    co_return repo::recordsOf<ExpenseSummary>(answer);
}

QCoro::Task<Expense> ExpensesRepository::get(QString id)
{
    const QString path = repo::path(kExpenses, {id});
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::recordOf<Expense>(answer);
}

QCoro::Task<Expense> ExpensesRepository::save(std::optional<QString> id, QJsonObject body)
{
    // With the id "7" this is a PUT to that expense's own path; with no id it is a POST to
    // /expenses. The verb below tests the same optional, so change both together.
    const QString path = id ? repo::path(kExpenses, {*id}) : kExpenses;
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::put : repo::Verb::post, path, QJsonValue(body));
    // del() publishes the same two topics in the same order; keep the two in step.
    m_bus->publish({DataTopic::expenses, DataTopic::accounts});
    co_return repo::recordOf<Expense>(answer);
}

QCoro::Task<> ExpensesRepository::del(QString id)
{
    const QString path = repo::path(kExpenses, {id});
    co_await m_api->del(path);
    m_bus->publish({DataTopic::expenses, DataTopic::accounts});
}

QCoro::Task<QList<ExpenseCategory>> ExpensesRepository::categories()
{
    const QJsonValue answer = co_await m_api->get(kExpenseCategories);
    co_return repo::recordsOf<ExpenseCategory>(answer);
}

QCoro::Task<ExpenseCategory> ExpensesRepository::saveCategory(std::optional<QString> id, QString name)
{
    const QString path = id ? repo::path(kExpenseCategories, {*id}) : kExpenseCategories;
    QJsonObject body;
    body.insert(u"name"_s, name);
    // PATCH rather than the PUT used for expenses and items, since the body carries the name
    // alone.
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::patch : repo::Verb::post, path, QJsonValue(body));
    m_bus->publish(DataTopic::expenses);
    co_return repo::recordOf<ExpenseCategory>(answer);
}

QCoro::Task<> ExpensesRepository::deleteCategory(QString id)
{
    const QString path = repo::path(kExpenseCategories, {id});
    co_await m_api->del(path);
    m_bus->publish(DataTopic::expenses);
}

QCoro::Task<QList<ExpenseItemDef>> ExpensesRepository::itemDefs()
{
    const QJsonValue answer = co_await m_api->get(kExpenseItems);
    co_return repo::recordsOf<ExpenseItemDef>(answer);
}

QCoro::Task<QList<ExpenseItemDef>> ExpensesRepository::saveItemDef(std::optional<QString> id,
                                                                   QJsonObject body)
{
    const QString path = id ? repo::path(kExpenseItems, {*id}) : kExpenseItems;
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::put : repo::Verb::post, path, QJsonValue(body));
    m_bus->publish(DataTopic::expenses);
    // Read with recordsOf, not recordOf as in save(), because the answer is a list even though one
    // item was written.
    co_return repo::recordsOf<ExpenseItemDef>(answer);
}

// Gives nothing back, so a caller who needs the list after a delete must call itemDefs() again.
QCoro::Task<> ExpensesRepository::deleteItemDef(QString id)
{
    const QString path = repo::path(kExpenseItems, {id});
    co_await m_api->del(path);
    m_bus->publish(DataTopic::expenses);
}

} // namespace orvane
