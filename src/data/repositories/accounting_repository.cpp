/*
 * Loads and changes journal vouchers, ledger accounts and currencies through the ApiClient, one
 * request per call. The answers become records through the repo helpers, and no copy of them is
 * kept here. Journal and ledger-account writes publish on the ChangeBus only after their request
 * has completed, so a request that throws announces nothing.
 */
#include "data/repositories/accounting_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {
const QString kJournals = u"/journals"_s;
const QString kLedgers = u"/ledger-accounts"_s;
const QString kCurrencies = u"/currencies"_s;
} // namespace

// Only pointers are kept, so the client and the bus must outlive the repository and any of its
// coroutines still running.
AccountingRepository::AccountingRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

void AccountingRepository::changed()
{
    m_bus->publish({DataTopic::journals, DataTopic::accounts});
}

QCoro::Task<QList<JournalEntry>> AccountingRepository::journals()
{
    const QJsonValue answer = co_await m_api->get(kJournals);
    co_return repo::recordsOf<JournalEntry>(answer);
}

// The id is taken by value so that it lives in the coroutine frame; a reference could dangle once
// the caller has moved on.
QCoro::Task<JournalEntry> AccountingRepository::journal(QString id)
{
    const QString path = repo::path(kJournals, {id});
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::recordOf<JournalEntry>(answer);
}

QCoro::Task<QString> AccountingRepository::nextJournalNumber()
{
    // The number is only read here; saveJournal sends its body as given and does not add it.
    const QJsonValue answer = co_await m_api->get(u"/journals/next-number"_s);
    co_return repo::textAt(answer, u"number"_s);
}

QCoro::Task<JournalEntry> AccountingRepository::saveJournal(std::optional<QString> id, QJsonObject body)
{
    // Without an id this is a POST to "/journals"; with one it is a PUT to the path built from
    // "/journals" and that id.
    const QString path = id ? repo::path(kJournals, {*id}) : kJournals;
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::put : repo::Verb::post, path, QJsonValue(body));
    // Published before the answer is read: the request has gone through by now, so listeners hear
    // of it even if recordOf throws.
    changed();
    co_return repo::recordOf<JournalEntry>(answer);
}

QCoro::Task<> AccountingRepository::deleteJournal(QString id)
{
    const QString path = repo::path(kJournals, {id});
    co_await m_api->del(path);
    changed();
}

QCoro::Task<QList<LedgerAccount>> AccountingRepository::ledgerAccounts()
{
    const QJsonValue answer = co_await m_api->get(kLedgers);
    co_return repo::recordsOf<LedgerAccount>(answer);
}

QCoro::Task<QList<LedgerAccount>> AccountingRepository::saveLedgerAccount(std::optional<QString> id,
                                                                          QString name, QString type)
{
    const QString path = id ? repo::path(kLedgers, {*id}) : kLedgers;
    QJsonObject body;
    body.insert(u"name"_s, name);
    body.insert(u"type"_s, type);
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::put : repo::Verb::post, path, QJsonValue(body));
    // Publishes journals alone, so changed(), which adds accounts, is not used here.
    m_bus->publish(DataTopic::journals);
    co_return repo::recordsOf<LedgerAccount>(answer);
}

QCoro::Task<> AccountingRepository::deleteLedgerAccount(QString id)
{
    const QString path = repo::path(kLedgers, {id});
    co_await m_api->del(path);
    m_bus->publish(DataTopic::journals);
}

QCoro::Task<QList<Currency>> AccountingRepository::currencies()
{
    const QJsonValue answer = co_await m_api->get(kCurrencies);
    co_return repo::recordsOf<Currency>(answer);
}

QCoro::Task<QList<Currency>> AccountingRepository::saveCurrency(QString code, double rate, QString symbol)
{
    QJsonObject body;
    body.insert(u"code"_s, code);
    body.insert(u"symbol"_s, symbol);
    body.insert(u"rate"_s, rate);
    // New and changed currencies take the same PUT without an id in the path, so the code in the
    // body has to name the currency.
    const QJsonValue answer = co_await m_api->put(kCurrencies, QJsonValue(body));
    co_return repo::recordsOf<Currency>(answer);
}

// Returns no list and publishes nothing, so a caller showing currencies must reload them or drop
// the entry itself.
QCoro::Task<> AccountingRepository::deleteCurrency(QString id)
{
    const QString path = repo::path(kCurrencies, {id});
    co_await m_api->del(path);
}

} // namespace orvane
