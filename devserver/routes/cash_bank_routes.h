#pragma once

#include "http/http_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cmath>
#include <optional>

namespace orvane::devserver {

class Store;

// An amount in rupees rounded to whole paise.
inline double paise(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

// The payment mode of `value` as the mode table writes it, matched in any case ("UPI" is "upi"); an absent,
// null or empty mode is "cash". Anything else is refused (400), naming `field`: money is never kept in a
// mode the books do not know.
QString knownPaymentMode(const QJsonValue &value, const QString &field);
// Writes `modeKey` of `body` and "mode" of every object under `partsKey` as the mode table writes them.
void keepKnownPaymentModes(QJsonObject &body, const char *modeKey, const char *partsKey);

// Whether money in a payment mode goes through a bank account: "bank", "upi" and "card" do.
bool modeUsesBank(const QString &mode);
// Refuses (400) money moved in a bank mode without one of the firm's bank accounts, or with an account the
// firm does not keep; money in another mode passes.
void requireBankAccount(Store &store, const QString &firmId, const QString &mode,
                        const QString &bankAccountId);

// Cash, bank and loan figures worked out from every record that moves money: payments (split parts
// included), the money received or paid on documents, expenses, fund adjustments, cheque deposits and loan
// transactions. Nothing holds a running balance; each answer adds up the records as they stand, so the bank
// list, an account's statement, cash in hand and the cheques agree whatever was written in between.
//
// Serves "/bank-accounts/{id}/transactions", "/cash-in-hand", "/cheques", "/cheques/{source}/{id}/deposit"
// and "/reopen", the loan statement "/loan-accounts/{id}/transactions" (GET), and checks fund adjustments
// and loan transactions before the generic collections store them.
class CashBankRoutes
{
public:
    explicit CashBankRoutes(Store &store);

    std::optional<Reply> route(const Request &request, const Caller &caller);

    // The figures a stored bank account or loan account is answered with: its "balance" as the records
    // make it now. Other collections' records come back unchanged.
    static QJsonObject present(Store &store, const QString &firmId, const QString &collection,
                               const QJsonObject &record);

    // A bank account's statement: its opening balance and every movement since, newest first, each with
    // "type", "name", "date" and the signed "amount" (in above zero).
    static QJsonArray accountMovements(Store &store, const QString &firmId, const QJsonObject &account);
    // Every movement of money the records make, cash, bank and cheques alike, each with "source", "id",
    // "date" and the signed "amount", a bank account's "bankAccountId", a loan's "loanAccountId", and a
    // cheque's "status" ("open" until deposited: then it moves no account yet); but for the documents paid
    // whole in one mode other than a cheque, whose money the running totals hold. Opening balances of bank
    // accounts are not movements.
    static QJsonArray movementsApart(Store &store, const QString &firmId);

    // Cash in hand and the bank accounts' total as the records make them now, each in paise.
    struct Balances
    {
        double bank = 0;
        double cash = 0;
    };
    static Balances balances(Store &store, const QString &firmId);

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
