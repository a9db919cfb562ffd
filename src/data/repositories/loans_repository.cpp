/*
 * Maps loan accounts and their transactions to requests on a borrowed ApiClient. Reads decode the
 * answer into records; writes call changed() after the awaited request, so one that throws
 * announces nothing. Transactions are listed and added under their loan's path but changed and
 * deleted under a path of their own.
 */
#include "data/repositories/loans_repository.h"

#include "core/change_bus.h"
#include "data/repositories/repository_support.h"

using namespace Qt::StringLiterals;

namespace orvane {

namespace {
const QString kLoans = u"/loan-accounts"_s;
const QString kLoanTxns = u"/loan-transactions"_s;
} // namespace

LoansRepository::LoansRepository(ApiClient &api, ChangeBus &bus)
    : m_api(&api)
    , m_bus(&bus)
{ }

void LoansRepository::changed()
{
    // Both topics go out in one publish, and their order in the list is the order the header
    // promises.
    m_bus->publish({DataTopic::loans, DataTopic::accounts});
}

QCoro::Task<QList<LoanAccount>> LoansRepository::list()
{
    const QJsonValue answer = co_await m_api->get(kLoans);
    co_return repo::recordsOf<LoanAccount>(answer);
}

QCoro::Task<LoanAccount> LoansRepository::save(std::optional<QString> id, QJsonObject body)
{
    // None posts to /loan-accounts; an id patches that account's own path.
    const QString path = id ? repo::path(kLoans, {*id}) : kLoans;
    const QJsonValue answer =
        co_await repo::send(m_api, id ? repo::Verb::patch : repo::Verb::post, path, QJsonValue(body));
    // Comes before decoding, so the stored change is announced even if recordOf throws.
    changed();
    co_return repo::recordOf<LoanAccount>(answer);
}

QCoro::Task<> LoansRepository::del(QString id)
{
    const QString path = repo::path(kLoans, {id});
    co_await m_api->del(path);
    changed();
}

QCoro::Task<QList<LoanTxn>> LoansRepository::transactions(QString loanId)
{
    const QString path = repo::path(kLoans, {loanId}) + u"/transactions"_s;
    const QJsonValue answer = co_await m_api->get(path);
    co_return repo::recordsOf<LoanTxn>(answer);
}

QCoro::Task<> LoansRepository::addTransaction(QString loanId, QJsonObject body)
{
    const QString path = repo::path(kLoans, {loanId}) + u"/transactions"_s;
    co_await m_api->post(path, QJsonValue(body));
    // The answer is dropped, so the caller gets no record back and has to read transactions()
    // again to see the new entry.
    changed();
}

QCoro::Task<> LoansRepository::updateTransaction(QString transactionId, QJsonObject body)
{
    const QString path = repo::path(kLoanTxns, {transactionId});
    co_await m_api->put(path, QJsonValue(body));
    changed();
}

QCoro::Task<> LoansRepository::deleteTransaction(QString transactionId)
{
    const QString path = repo::path(kLoanTxns, {transactionId});
    co_await m_api->del(path);
    changed();
}

} // namespace orvane
