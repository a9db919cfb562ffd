#pragma once

#include "data/models/loan.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace orvane {

class ApiClient;
class ChangeBus;

// Loan accounts and their transactions. Every write announces loans, then accounts.
class LoansRepository
{
public:
    LoansRepository(ApiClient &api, ChangeBus &bus);

    QCoro::Task<QList<LoanAccount>> list();
    // Posts a new loan account (no id) or patches a changed one.
    QCoro::Task<LoanAccount> save(std::optional<QString> id, QJsonObject body);
    QCoro::Task<> del(QString id);
    QCoro::Task<QList<LoanTxn>> transactions(QString loanId);
    QCoro::Task<> addTransaction(QString loanId, QJsonObject body);
    // A transaction is addressed by its own id alone.
    QCoro::Task<> updateTransaction(QString transactionId, QJsonObject body);
    QCoro::Task<> deleteTransaction(QString transactionId);

private:
    void changed();

    ApiClient *m_api;
    ChangeBus *m_bus;
};

} // namespace orvane
