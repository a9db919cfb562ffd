#pragma once

#include "books/cash_bank_ledger.h"
#include "http/http_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cmath>
#include <optional>

namespace orvane::devserver {

class Store;

// Cash, bank and loan statements, as the books' cash and bank ledger (cash_bank_ledger.h) makes them.
//
// Serves "/bank-accounts/{id}/transactions", "/cash-in-hand", "/cheques", "/cheques/{source}/{id}/deposit"
// and "/reopen", the loan statement "/loan-accounts/{id}/transactions" (GET), and checks fund adjustments
// and loan transactions before the generic collections store them.
class CashBankRoutes
{
public:
    explicit CashBankRoutes(Store &store);

    std::optional<Reply> route(const Request &request, const Caller &caller);

private:
    Reply accountTransactions(const Caller &caller, const QString &accountId);
    Reply cashInHand(const Caller &caller);
    Reply cheques(const Caller &caller);
    Reply deposit(const Request &request, const Caller &caller, const QString &source, const QString &id);
    Reply reopen(const Caller &caller, const QString &source, const QString &id);
    Reply loanStatement(const Caller &caller, const QString &loanId);
    void checkAdjustment(const Request &request, const Caller &caller);
    // A bank account that money moved through cannot go; a loan goes with its transactions.
    void checkAccountRemoval(const Caller &caller, const QString &accountId);
    void removeLoanTransactions(const Caller &caller, const QString &loanId);
    void checkLoanTransaction(const Request &request, const Caller &caller, const QString &loanId,
                              const QString &editedId);

    Store &m_store;
};

} // namespace orvane::devserver
