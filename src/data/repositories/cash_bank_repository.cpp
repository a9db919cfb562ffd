/*
 * Turns calls about bank accounts, cash, cheques and fund adjustments into requests on a shared
 * ApiClient and reads the JSON answers into records. A write awaits its request first and only
 * then publishes on the ChangeBus, so a request that throws skips the announcement and the error
 * reaches the caller. The client and the bus are held as plain pointers, so both must outlive the
 * repository and its running tasks.
 */
#include "data/repositories/cash_bank_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {
const QString kAccounts = u"/bank-accounts"_s;
const QString kAdjustments = u"/fund-adjustments"_s;

// A cheque is addressed by source and id together, in that order. The action is appended after
// repo::path has done its work, so it goes out exactly as given.
QString chequePath(const MoneyTxn &cheque, const QString &action)
{
    return repo::path(u"/cheques"_s, {cheque.source, cheque.id}) + QLatin1Char('/') + action;
}
} // namespace

CashBankRepository::CashBankRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

QCoro::Task<QList<BankAccount>> CashBankRepository::accounts()
{
    const QJsonValue answer = co_await m_api->get(kAccounts);
    co_return repo::recordsOf<BankAccount>(answer);
}

QCoro::Task<BankAccount> CashBankRepository::saveAccount(std::optional<QString> id, QJsonObject body)
{
    // Path and verb test the same optional and must agree: an id gives PATCH on that account's
    // path, none gives POST to the collection. An empty string in the optional still counts as an
    // id.
    const QString path = id ? repo::path(kAccounts, {*id}) : kAccounts;
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::patch : repo::Verb::post, path, QJsonValue(body));
    // Published before the answer is read, so listeners hear of the change even if reading the
    // record then fails.
    m_bus->publish(DataTopic::accounts);
    co_return repo::recordOf<BankAccount>(answer);
}

// The id is taken by value so that the coroutine owns it across the await; a reference could
// dangle by then.
QCoro::Task<> CashBankRepository::deleteAccount(QString id)
{
    const QString path = repo::path(kAccounts, {id});
    co_await m_api->del(path);
    m_bus->publish(DataTopic::accounts);
}

QCoro::Task<QList<MoneyTxn>> CashBankRepository::accountTransactions(QString accountId)
{
    const QString path = repo::path(kAccounts, {accountId}) + u"/transactions"_s;
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::recordsOf<MoneyTxn>(answer);
}

QCoro::Task<CashInHand> CashBankRepository::cash()
{
    const QJsonValue answer = co_await m_api->get(u"/cash-in-hand"_s);
    const JsonReader reader(asObject(answer));
    CashInHand out;
    out.balance = reader.number(u"balance"_s);
    out.transactions = reader.list<MoneyTxn>(u"transactions"_s);
    co_return out;
}

QCoro::Task<QList<MoneyTxn>> CashBankRepository::cheques()
{
    const QJsonValue answer = co_await m_api->get(u"/cheques"_s);
    co_return repo::recordsOf<MoneyTxn>(answer);
}

QCoro::Task<> CashBankRepository::depositCheque(MoneyTxn cheque, QString bankAccountId)
{
    const QString path = chequePath(cheque, u"deposit"_s);
    QJsonObject body;
    body.insert(u"bankAccountId"_s, bankAccountId);
    co_await m_api->post(path, QJsonValue(body));
    m_bus->publish(DataTopic::accounts);
}

QCoro::Task<> CashBankRepository::reopenCheque(MoneyTxn cheque)
{
    const QString path = chequePath(cheque, u"reopen"_s);
    co_await m_api->post(path);
    m_bus->publish(DataTopic::accounts);
}

QCoro::Task<QJsonObject> CashBankRepository::adjustment(QString id)
{
    const QString path = repo::path(kAdjustments, {id});
    const QJsonValue answer = co_await m_api->get(path);
    co_return asObject(answer);
}

QCoro::Task<> CashBankRepository::createAdjustment(QJsonObject body)
{
    co_await m_api->post(kAdjustments, QJsonValue(body));
    m_bus->publish(DataTopic::accounts);
}

QCoro::Task<> CashBankRepository::updateAdjustment(QString id, QJsonObject body)
{
    // PUT by HTTP's meaning replaces the whole resource, so the body should be a complete
    // adjustment, not just the changed fields.
    const QString path = repo::path(kAdjustments, {id});
    co_await m_api->put(path, QJsonValue(body));
    m_bus->publish(DataTopic::accounts);
}

QCoro::Task<> CashBankRepository::deleteAdjustment(QString id)
{
    const QString path = repo::path(kAdjustments, {id});
    co_await m_api->del(path);
    m_bus->publish(DataTopic::accounts);
}

} // namespace orvane
