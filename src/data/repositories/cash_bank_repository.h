#pragma once

#include "data/models/bank_account.h"
#include "data/models/money_txn.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;
class ChangeBus;

// The balance of cash in hand and its rows.
struct CashInHand
{
    double balance = 0;
    QList<MoneyTxn> transactions;

    bool operator==(const CashInHand &) const = default;
};

// Bank accounts, cash in hand, cheques and fund adjustments. Every write announces accounts.
class CashBankRepository
{
public:
    CashBankRepository(ApiClient &api, ChangeBus &bus);

    QCoro::Task<QList<BankAccount>> accounts();
    // Posts a new account (no id) or patches a changed one.
    QCoro::Task<BankAccount> saveAccount(std::optional<QString> id, QJsonObject body);
    QCoro::Task<> deleteAccount(QString id);
    QCoro::Task<QList<MoneyTxn>> accountTransactions(QString accountId);
    QCoro::Task<CashInHand> cash();
    QCoro::Task<QList<MoneyTxn>> cheques();
    // Deposits a cheque received into the account, or withdraws a cheque given from it.
    QCoro::Task<> depositCheque(MoneyTxn cheque, QString bankAccountId);
    QCoro::Task<> reopenCheque(MoneyTxn cheque);
    // The adjustment as the server sent it; the adjustment form reads its fields.
    QCoro::Task<QJsonObject> adjustment(QString id);
    QCoro::Task<> createAdjustment(QJsonObject body);
    QCoro::Task<> updateAdjustment(QString id, QJsonObject body);
    QCoro::Task<> deleteAdjustment(QString id);

private:
    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
