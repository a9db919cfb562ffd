#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cmath>

namespace orvane::devserver {

class Store;

// An amount in rupees rounded to whole paise.
inline double paise(double amount)
{
    return std::round(amount * 100.0) / 100.0;
}

// The collections of money beside the documents and payments, and how their records are read.
namespace cash_bank {
inline const QString kBanks = QStringLiteral("bank-accounts");
inline const QString kAdjustments = QStringLiteral("fund-adjustments");
inline const QString kLoans = QStringLiteral("loan-accounts");
inline const QString kLoanTxns = QStringLiteral("loan-transactions");
inline const QString kDeposits = QStringLiteral("cheque-deposits");
inline const QString kCash; // the account of a cash movement

// A text member of a record; the empty text when it is absent or not a text.
inline QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

inline double numberOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toDouble();
}
} // namespace cash_bank

// ---- Payment modes ---------------------------------------------------------------------------------------

// The payment mode of `value` as the mode table writes it, matched in any case ("UPI" is "upi"); an absent,
// null or empty mode is "cash". Anything else is refused, naming `field`: money is never kept in a mode the
// books do not know.
QString knownPaymentMode(const QJsonValue &value, const QString &field);
// Writes `modeKey` of `body` and "mode" of every object under `partsKey` as the mode table writes them.
void keepKnownPaymentModes(QJsonObject &body, const char *modeKey, const char *partsKey);

// Whether money in a payment mode goes through a bank account: "bank", "upi" and "card" do.
bool modeUsesBank(const QString &mode);
// Refuses money moved in a bank mode without one of the firm's bank accounts, or with an account the firm
// does not keep; money in another mode passes.
void requireBankAccount(Store &store, const QString &firmId, const QString &mode,
                        const QString &bankAccountId);

// How the money of a payment or a document is named in lists and on paper: the labels of its parts' modes,
// each once ("Cash + UPI"), or of its one mode when it has no parts.
QString paymentModesLabel(const QJsonArray &parts, const QString &mode);

// ---- The cash and bank ledger ----------------------------------------------------------------------------

// One movement of money as the cash and bank statements show it. `account` is the bank account's id, or
// empty for cash; an open cheque has no account yet.
struct MoneyMovement
{
    QString source;
    QString id;
    QString type;
    QString name;
    QString number;
    QString date;
    double amount = 0; // signed: in above zero, out below
    QString paymentMode;
    QString account;
    QString loan; // a loan's row: the loan it belongs to
    bool cheque = false;
    bool open = false;

    QJsonObject toJson() const;
};

// Every movement of money the records make: payments (split parts included), the money received or paid on
// documents, expenses, fund adjustments, cheque deposits, loans and their transactions, and journal lines on
// cash or a bank account. Nothing holds a running balance; each ledger adds up the records as they stand, so
// the bank list, an account's statement, cash in hand and the cheques agree whatever was written in between.
class CashBankLedger
{
public:
    // `totalsOnly`: the ledger answers total() alone, and the documents paid whole in one mode other than a
    // cheque are summed by the database instead of being read one by one.
    CashBankLedger(Store &store, const QString &firmId, bool totalsOnly = false);

    const QList<MoneyMovement> &movements() const { return m_rows; }
    // The movements of a bank account (by id), or of cash (the empty id); open cheques move neither.
    QList<MoneyMovement> ofAccount(const QString &account) const;
    double total(const QString &account) const;

private:
    void add(MoneyMovement m, const QString &mode, const QString &bankAccountId);
    void addParts(const MoneyMovement &base, const QJsonObject &record, const char *partsKey, double total,
                  double sign);
    void addPayments();
    void addDocuments();
    void addExpenses();
    QString bankName(const QString &id) const;
    void addAdjustments();
    void addJournals();
    void addLoans();

    Store &m_store;
    QString m_firm;
    bool m_totalsOnly = false;
    QHash<QString, double> m_summed; // by account: what the database summed (totalsOnly)
    QHash<QString, QJsonObject> m_deposits;
    QList<MoneyMovement> m_rows;
};

// Newest first; on one day in the order the ledger made them.
QJsonArray movementsNewestFirst(QList<MoneyMovement> rows);

// A kind of fund adjustment ("cash_add", "bank_to_bank", ...): its label and whether it names a bank account.
struct AdjustmentKind
{
    const char *kind;
    const char *label;
    bool needsBank;
};
// The fund adjustment of that kind; none for a kind the books do not know.
const AdjustmentKind *fundAdjustmentKind(const QString &kind);

// How a loan transaction of a kind ("payment", "increase", "charge") is named in statements.
QString loanTransactionLabel(const QString &kind);
// What a loan owes now: its opening balance, more loan taken and charges, less the principal repaid.
// `leaveOut` is a transaction whose stored figures do not count (the one being changed).
double loanOutstanding(Store &store, const QString &firmId, const QJsonObject &loan,
                       const QString &leaveOut = {});

// The cash and bank movements of every journal line on cash or a bank account, shaped as the rows of the
// cash and bank statements: "source" "journal", the entry's "id", "number" and "date", "type" "Journal",
// "name" (the narration, or "Journal " and the number), "paymentMode" "cash" or "bank" with its
// "bankAccountId", and "amount" signed: a debit brings money in, a credit takes it out.
QList<QJsonObject> journalMoneyRows(Store &store, const QString &firmId);

// ---- Figures of the accounts -----------------------------------------------------------------------------

class CashBankFigures
{
public:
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
};

} // namespace orvane::devserver
