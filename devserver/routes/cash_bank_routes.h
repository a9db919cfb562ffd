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
// Serves the cash book, the cheques and their deposits, the statements of bank accounts and loans, and
// checks fund adjustments and loan transactions before the generic collections store them.
class CashBankRoutes
{
public:
    explicit CashBankRoutes(Store &store);

    // The endpoints. The checks answer none: the collections then store or delete the record, in the same
    // transaction.
    //
    // GET "/cash-in-hand": the cash book.
    Reply cashInHand(const Request &request, const Caller &caller);
    // GET "/cheques": every cheque, open or closed.
    Reply cheques(const Request &request, const Caller &caller);
    // POST "/cheques/{source}/{id}/deposit" and "/cheques/{source}/{id}/reopen".
    Reply deposit(const Request &request, const Caller &caller);
    Reply reopen(const Request &request, const Caller &caller);
    // GET "/bank-accounts/{id}/transactions".
    Reply accountTransactions(const Request &request, const Caller &caller);
    // DELETE "/bank-accounts/{id}": an account that money moved through cannot go.
    std::optional<Reply> checkAccountRemoval(const Request &request, const Caller &caller);
    // DELETE "/loan-accounts/{id}": a loan goes with its transactions.
    std::optional<Reply> removeLoanTransactions(const Request &request, const Caller &caller);
    // GET "/loan-accounts/{id}/transactions": the loan's statement.
    Reply loanStatement(const Request &request, const Caller &caller);
    // POST "/loan-accounts/{id}/transactions" and PUT "/loan-transactions/{id}".
    std::optional<Reply> checkNewLoanTransaction(const Request &request, const Caller &caller);
    std::optional<Reply> checkLoanTransactionEdit(const Request &request, const Caller &caller);
    // POST "/fund-adjustments" and PUT "/fund-adjustments/{id}".
    std::optional<Reply> checkAdjustment(const Request &request, const Caller &caller);

private:
    void checkLoanTransaction(const Request &request, const Caller &caller, const QString &loanId,
                              const QString &editedId);

    Store &m_store;
};

} // namespace orvane::devserver
