#include "routes/cash_bank_routes.h"

#include "books/books_lock.h"
#include "books/money_audit.h"
#include "http/http_types.h"
#include "routes/access.h"
#include "routes/body_checks.h"
#include "routes/journal_routes.h"
#include "store/books_tables.h"
#include "store/collection_defs.h"
#include "store/store.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

namespace {

const QString kBanks = QStringLiteral("bank-accounts");
const QString kAdjustments = QStringLiteral("fund-adjustments");
const QString kLoans = QStringLiteral("loan-accounts");
const QString kLoanTxns = QStringLiteral("loan-transactions");
const QString kDeposits = QStringLiteral("cheque-deposits");
const QString kCash; // the account of a cash movement

QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

double numberOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toDouble();
}

bool usesBank(const QString &mode)
{
    return modeUsesBank(mode);
}

// One movement of money as the cash and bank statements show it. `account` is the bank account's id, or
// empty for cash; an open cheque has no account yet.
struct Movement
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

    QJsonObject toJson() const
    {
        QJsonObject row {{s("source"), source},
                         {s("id"), id},
                         {s("type"), type},
                         {s("name"), name},
                         {s("date"), date},
                         {s("amount"), paise(amount)},
                         {s("paymentMode"), paymentMode}};
        if (!number.isEmpty())
            row.insert(s("number"), number);
        if (!account.isEmpty())
            row.insert(s("bankAccountId"), account);
        if (!loan.isEmpty())
            row.insert(s("loanAccountId"), loan);
        if (cheque)
            row.insert(s("status"), open ? s("open") : s("closed"));
        return row;
    }
};

struct AdjustmentKind
{
    const char *kind;
    const char *label;
    bool needsBank;
};

constexpr AdjustmentKind kAdjustmentKinds[] = {
    {"cash_add", "Add Cash", false},
    {"cash_reduce", "Reduce Cash", false},
    {"bank_to_cash", "Bank to Cash Transfer", true},
    {"cash_to_bank", "Cash to Bank Transfer", true},
    {"bank_to_bank", "Bank to Bank Transfer", true},
    {"bank_add", "Increase Bank Balance", true},
    {"bank_reduce", "Reduce Bank Balance", true},
};

const AdjustmentKind *adjustmentKind(const QString &kind)
{
    for (const AdjustmentKind &k : kAdjustmentKinds) {
        if (kind == QLatin1String(k.kind))
            return &k;
    }
    return nullptr;
}

// Documents that move money, with the sign of what they received and their label.
struct DocumentMoney
{
    const char *type;
    const char *label;
    double sign;
};

constexpr DocumentMoney kDocuments[] = {
    {"sale", "Sale", 1},
    {"purchase", "Purchase", -1},
    {"credit_note", "Credit Note", -1},
    {"debit_note", "Debit Note", 1},
};

QString loanTxnLabel(const QString &kind)
{
    if (kind == QLatin1String("payment"))
        return s("Payment");
    if (kind == QLatin1String("increase"))
        return s("Loan Increase");
    if (kind == QLatin1String("charge"))
        return s("Charges On Loan");
    return kind;
}

class Ledger
{
public:
    // `totalsOnly`: the ledger answers total() alone, and the documents paid whole in one mode other than a
    // cheque are summed by the database instead of being read one by one.
    Ledger(Store &store, const QString &firmId, bool totalsOnly = false)
        : m_store(store)
        , m_firm(firmId)
        , m_totalsOnly(totalsOnly)
    {
        for (const QJsonObject &d : store.records(firmId, kDeposits))
            m_deposits.insert(textOf(d, "source") + QLatin1Char('/') + textOf(d, "sourceId"), d);
        addPayments();
        addDocuments();
        addExpenses();
        addAdjustments();
        addLoans();
        addJournals();
    }

    const QList<Movement> &movements() const { return m_rows; }

    QList<Movement> ofAccount(const QString &account) const
    {
        QList<Movement> rows;
        for (const Movement &m : m_rows) {
            if (!m.open && m.account == account)
                rows.append(m);
        }
        return rows;
    }

    double total(const QString &account) const
    {
        double sum = m_summed.value(account);
        for (const Movement &m : ofAccount(account))
            sum += m.amount;
        return sum;
    }

private:
    // One part of a payment or document: cash, a bank account, or a cheque that stays open until deposited.
    void add(Movement m, const QString &mode, const QString &bankAccountId)
    {
        m.paymentMode = mode.isEmpty() ? s("cash") : mode;
        if (mode == QLatin1String("cheque")) {
            m.cheque = true;
            const auto deposit = m_deposits.constFind(m.source + QLatin1Char('/') + m.id);
            m.open = deposit == m_deposits.constEnd();
            if (!m.open) {
                m.account = textOf(*deposit, "bankAccountId");
                const QString when = textOf(*deposit, "date");
                if (!when.isEmpty())
                    m.date = when;
            }
        } else if (usesBank(mode)) {
            if (bankAccountId.isEmpty())
                return; // a bank payment without an account moves no account the firm keeps
            m.account = bankAccountId;
        } else {
            m.account = kCash;
        }
        m_rows.append(m);
    }

    void addParts(const Movement &base, const QJsonObject &record, const char *partsKey, double total,
                  double sign)
    {
        const QJsonArray parts = record.value(QLatin1String(partsKey)).toArray();
        if (parts.isEmpty()) {
            if (total <= 0)
                return;
            Movement m = base;
            m.amount = sign * total;
            add(m, textOf(record, "paymentMode"), textOf(record, "bankAccountId"));
            return;
        }
        for (const QJsonValue &value : parts) {
            const QJsonObject part = value.toObject();
            if (numberOf(part, "amount") <= 0)
                continue;
            Movement m = base;
            m.amount = sign * numberOf(part, "amount");
            add(m, textOf(part, "mode"), textOf(part, "bankAccountId"));
        }
    }

    void addPayments()
    {
        for (const QJsonObject &p : m_store.records(m_firm, s("payments"))) {
            const bool in = textOf(p, "type") != QLatin1String("out");
            Movement m;
            m.source = in ? s("payment_in") : s("payment_out");
            m.id = textOf(p, "id");
            m.type = in ? s("Payment-In") : s("Payment-Out");
            m.name = textOf(p, "partyName");
            m.number = textOf(p, "number");
            m.date = textOf(p, "paymentDate");
            // A payment in another currency moves the account by its value in rupees.
            const double rate = textOf(p, "currencyCode").isEmpty() ? 0.0 : numberOf(p, "exchangeRate");
            const double toRupees = rate > 0 ? rate : 1.0;
            addParts(m, p, "parts", numberOf(p, "amount"), (in ? 1 : -1) * toRupees);
        }
    }

    void addDocuments()
    {
        for (const DocumentMoney &doc : kDocuments) {
            QList<QJsonObject> documents;
            if (m_totalsOnly) {
                // Paid whole in one mode: the running totals the database keeps by mode and bank account.
                BooksTables books(m_store);
                for (const BooksTables::ReceivedByMode &summed :
                     books.receivedByMode(m_firm, QLatin1String(doc.type))) {
                    if (usesBank(summed.mode) && summed.bank.isEmpty())
                        continue; // a bank payment without an account moves no account the firm keeps
                    m_summed[usesBank(summed.mode) ? summed.bank : kCash] += doc.sign * summed.received;
                }
                // Cheques wait for their deposit, and payments in parts are read part by part.
                documents = books.documentsPaidApart(m_firm, QLatin1String(doc.type));
            } else {
                RecordQuery query;
                query.type = QLatin1String(doc.type);
                documents = m_store.findRecords(m_firm, s("invoices"), query);
            }
            for (const QJsonObject &d : documents) {
                Movement m;
                m.source = QLatin1String(doc.type);
                m.id = textOf(d, "id");
                m.type = QLatin1String(doc.label);
                m.name = textOf(d, "partyName");
                m.number = textOf(d, "number");
                m.date = textOf(d, "invoiceDate");
                addParts(m, d, "payments", numberOf(d, "received"), doc.sign);
            }
        }
    }

    void addExpenses()
    {
        for (const QJsonObject &e : m_store.records(m_firm, s("expenses"))) {
            Movement m;
            m.source = s("expense");
            m.id = textOf(e, "id");
            m.type = s("Expense");
            m.name = textOf(e, "categoryName");
            if (m.name.isEmpty())
                m.name = textOf(e, "partyName");
            m.number = textOf(e, "number");
            m.date = textOf(e, "date");
            addParts(m, e, "payments", numberOf(e, "total"), -1);
        }
    }

    QString bankName(const QString &id) const
    {
        const auto account = m_store.record(m_firm, kBanks, id);
        return account ? textOf(*account, "name") : QString();
    }

    void addAdjustments()
    {
        for (const QJsonObject &a : m_store.records(m_firm, kAdjustments)) {
            const QString kind = textOf(a, "kind");
            const AdjustmentKind *k = adjustmentKind(kind);
            if (!k)
                continue;
            Movement m;
            m.source = s("adjustment");
            m.id = textOf(a, "id");
            m.type = QLatin1String(k->label);
            m.name = textOf(a, "description");
            m.date = textOf(a, "date");
            m.paymentMode = s("cash");
            const double amount = numberOf(a, "amount");
            const QString bank = textOf(a, "bankAccountId");
            const auto move = [&](const QString &account, double signedAmount) {
                Movement row = m;
                row.account = account;
                row.amount = signedAmount;
                if (!account.isEmpty())
                    row.paymentMode = s("bank");
                m_rows.append(row);
            };
            if (kind == QLatin1String("cash_add"))
                move(kCash, amount);
            else if (kind == QLatin1String("cash_reduce"))
                move(kCash, -amount);
            else if (kind == QLatin1String("bank_to_cash")) {
                move(bank, -amount);
                move(kCash, amount);
            } else if (kind == QLatin1String("cash_to_bank")) {
                move(kCash, -amount);
                move(bank, amount);
            } else if (kind == QLatin1String("bank_to_bank")) {
                // Without a description each side of a transfer names the other account.
                const QString to = textOf(a, "toBankAccountId");
                const QString said = m.name;
                if (said.isEmpty())
                    m.name = bankName(to);
                move(bank, -amount);
                if (said.isEmpty())
                    m.name = bankName(bank);
                move(to, amount);
            } else if (kind == QLatin1String("bank_add"))
                move(bank, amount);
            else if (kind == QLatin1String("bank_reduce"))
                move(bank, -amount);
        }
    }

    // Journal lines on cash or a bank account: a debit brings money in, a credit takes it out.
    void addJournals()
    {
        for (const QJsonObject &row : journalMoneyRows(m_store, m_firm)) {
            Movement m;
            m.source = textOf(row, "source");
            m.id = textOf(row, "id");
            m.type = textOf(row, "type");
            m.name = textOf(row, "name");
            m.number = textOf(row, "number");
            m.date = textOf(row, "date");
            m.amount = numberOf(row, "amount");
            add(m, textOf(row, "paymentMode"), textOf(row, "bankAccountId"));
        }
    }

    void addLoans()
    {
        QHash<QString, QString> names;
        for (const QJsonObject &loan : m_store.records(m_firm, kLoans)) {
            names.insert(textOf(loan, "id"), textOf(loan, "name"));
            if (numberOf(loan, "openingBalance") <= 0)
                continue;
            Movement m;
            m.source = s("loan");
            m.id = textOf(loan, "id");
            m.loan = m.id;
            m.type = s("Loan Received");
            m.name = textOf(loan, "name");
            m.date = textOf(loan, "balanceDate");
            m.amount = numberOf(loan, "openingBalance");
            const QString bank = textOf(loan, "bankAccountId");
            add(m, bank.isEmpty() ? s("cash") : s("bank"), bank);
        }
        for (const QJsonObject &t : m_store.records(m_firm, kLoanTxns)) {
            const QString kind = textOf(t, "kind");
            if (kind == QLatin1String("charge"))
                continue; // added to the loan; no money moves
            Movement m;
            m.source = s("loan");
            m.id = textOf(t, "id");
            m.loan = textOf(t, "loanAccountId");
            m.type = kind == QLatin1String("payment") ? s("Loan Payment") : loanTxnLabel(kind);
            m.name = names.value(textOf(t, "loanAccountId"));
            m.date = textOf(t, "date");
            m.amount = kind == QLatin1String("payment")
                ? -(numberOf(t, "principal") + numberOf(t, "interest"))
                : numberOf(t, "principal");
            const QString bank = textOf(t, "bankAccountId");
            add(m, bank.isEmpty() ? s("cash") : s("bank"), bank);
        }
    }

    Store &m_store;
    QString m_firm;
    bool m_totalsOnly = false;
    QHash<QString, double> m_summed; // by account: what the database summed (totalsOnly)
    QHash<QString, QJsonObject> m_deposits;
    QList<Movement> m_rows;
};

// Newest first; on one day in the order the ledger made them.
QJsonArray newestFirst(QList<Movement> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Movement &a, const Movement &b) { return a.date > b.date; });
    QJsonArray answer;
    for (const Movement &m : rows)
        answer.append(m.toJson());
    return answer;
}

// What a loan owes now: its opening balance, more loan taken and charges, less the principal repaid.
// `leaveOut` is a transaction whose stored figures do not count (the one being changed).
double outstanding(Store &store, const QString &firmId, const QJsonObject &loan, const QString &leaveOut = {})
{
    RecordQuery query;
    query.parentId = textOf(loan, "id");
    double balance = numberOf(loan, "openingBalance");
    for (const QJsonObject &t : store.findRecords(firmId, kLoanTxns, query)) {
        if (!leaveOut.isEmpty() && textOf(t, "id") == leaveOut)
            continue;
        const double principal = numberOf(t, "principal");
        balance += textOf(t, "kind") == QLatin1String("payment") ? -principal : principal;
    }
    return balance;
}

void requireNotSalesman(const Caller &caller)
{
    if (!allows(Access::NotSalesman, caller))
        throwForbidden();
}

// An amount of a body: absent or null is 0; anything else must be a number of zero or more.
double amountIn(const QJsonObject &body, const char *key)
{
    const QJsonValue v = body.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return 0;
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throwBadRequest(QString(QLatin1String(key) + s(" must be a number.")));
    if (v.toDouble() < 0)
        throwBadRequest(s("Amount cannot be negative."));
    return v.toDouble();
}

// The business date of a body: absent or null is today; anything else must be a real day (yyyy-MM-dd).
QString dateIn(const QJsonObject &body)
{
    const QJsonValue v = body.value(s("date"));
    if (v.isUndefined() || v.isNull())
        return QDate::currentDate().toString(Qt::ISODate);
    return requireBusinessDay(s("date"), v).toString(Qt::ISODate);
}

} // namespace

QString knownPaymentMode(const QJsonValue &value, const QString &field)
{
    static const QStringList modes {s("cash"), s("bank"), s("upi"), s("cheque"), s("card")};
    if (value.isUndefined() || value.isNull() || (value.isString() && value.toString().trimmed().isEmpty()))
        return s("cash");
    const QString mode = value.toString().trimmed().toLower();
    if (!value.isString() || !modes.contains(mode))
        throwBadRequest(field + s(" must be one of cash, bank, upi, cheque or card."));
    return mode;
}

void keepKnownPaymentModes(QJsonObject &body, const char *modeKey, const char *partsKey)
{
    const QString modeField = QLatin1String(modeKey);
    if (body.contains(modeField))
        body.insert(modeField, knownPaymentMode(body.value(modeField), modeField));
    const QString partsField = QLatin1String(partsKey);
    if (!body.value(partsField).isArray())
        return;
    QJsonArray parts = body.value(partsField).toArray();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!parts[i].isObject())
            continue; // the field check names what is wrong with it
        QJsonObject part = parts[i].toObject();
        part.insert(
            s("mode"),
            knownPaymentMode(part.value(s("mode")), partsField + s("[") + QString::number(i) + s("].mode")));
        parts[i] = part;
    }
    body.insert(partsField, parts);
}

bool modeUsesBank(const QString &mode)
{
    return mode == QLatin1String("bank") || mode == QLatin1String("upi") || mode == QLatin1String("card");
}

void requireBankAccount(Store &store, const QString &firmId, const QString &mode,
                        const QString &bankAccountId)
{
    if (!modeUsesBank(mode))
        return;
    if (bankAccountId.isEmpty()) {
        if (store.records(firmId, kBanks).isEmpty())
            throwBadRequest(s("Add a bank account first: bank, UPI and card payments go into one."));
        throwBadRequest(s("Select the bank account."));
    }
    if (!store.record(firmId, kBanks, bankAccountId))
        throwBadRequest(s("The bank account does not exist."));
}

CashBankRoutes::CashBankRoutes(Store &store)
    : m_store(store)
{ }

QJsonObject CashBankRoutes::present(Store &store, const QString &firmId, const QString &collection,
                                    const QJsonObject &record)
{
    QJsonObject result = record;
    if (collection == kBanks) {
        const Ledger ledger(store, firmId, true);
        result.insert(s("balance"),
                      paise(numberOf(record, "openingBalance") + ledger.total(textOf(record, "id"))));
    } else if (collection == kLoans) {
        result.insert(s("balance"), paise(outstanding(store, firmId, record)));
    }
    return result;
}

std::optional<Reply> CashBankRoutes::route(const Request &request, const Caller &caller)
{
    const QStringList &seg = request.segments;
    const QString &m = request.method;
    const bool get = m == QLatin1String("GET");
    const bool post = m == QLatin1String("POST");
    if (get && seg.size() == 1 && seg[0] == QLatin1String("cash-in-hand"))
        return cashInHand(caller);
    if (get && seg.size() == 1 && seg[0] == QLatin1String("cheques"))
        return cheques(caller);
    if (post && seg.size() == 4 && seg[0] == QLatin1String("cheques")) {
        if (seg[3] == QLatin1String("deposit"))
            return deposit(request, caller, seg[1], seg[2]);
        if (seg[3] == QLatin1String("reopen"))
            return reopen(caller, seg[1], seg[2]);
        return std::nullopt;
    }
    if (get && seg.size() == 3 && seg[0] == kBanks && seg[2] == QLatin1String("transactions"))
        return accountTransactions(caller, seg[1]);
    if (m == QLatin1String("DELETE") && seg.size() == 2 && seg[0] == kBanks) {
        checkAccountRemoval(caller, seg[1]);
        return std::nullopt;
    }
    if (m == QLatin1String("DELETE") && seg.size() == 2 && seg[0] == kLoans) {
        removeLoanTransactions(caller, seg[1]);
        return std::nullopt; // the loan itself is the collection's to delete, in the same transaction
    }
    if (seg.size() == 3 && seg[0] == kLoans && seg[2] == QLatin1String("transactions")) {
        if (get)
            return loanStatement(caller, seg[1]);
        if (post)
            checkLoanTransaction(request, caller, seg[1], {});
        return std::nullopt;
    }
    if (seg.size() == 2 && seg[0] == kLoanTxns && m == QLatin1String("PUT")) {
        requireNotSalesman(caller);
        const auto stored = m_store.record(caller.firmId, kLoanTxns, seg[1]);
        if (!stored)
            throwNotFound();
        checkLoanTransaction(request, caller, textOf(*stored, "loanAccountId"), seg[1]);
        return std::nullopt;
    }
    if (seg.size() >= 1 && seg.size() <= 2 && seg[0] == kAdjustments
        && ((post && seg.size() == 1) || (m == QLatin1String("PUT") && seg.size() == 2)))
        checkAdjustment(request, caller);
    return std::nullopt; // stored and answered by the generic collections
}

Reply CashBankRoutes::accountTransactions(const Caller &caller, const QString &accountId)
{
    requireNotSalesman(caller);
    const auto account = m_store.record(caller.firmId, kBanks, accountId);
    if (!account)
        throwNotFound();
    return Reply {200, accountMovements(m_store, caller.firmId, *account)};
}

QJsonArray CashBankRoutes::accountMovements(Store &store, const QString &firmId, const QJsonObject &account)
{
    const QString accountId = textOf(account, "id");
    const Ledger ledger(store, firmId);
    QList<Movement> rows = ledger.ofAccount(accountId);
    Movement opening;
    opening.source = s("opening");
    opening.id = accountId;
    opening.type = s("Opening Balance");
    opening.date = textOf(account, "openingDate");
    opening.amount = numberOf(account, "openingBalance");
    opening.paymentMode = s("bank");
    rows.prepend(opening);
    return newestFirst(rows);
}

QJsonArray CashBankRoutes::movementsApart(Store &store, const QString &firmId)
{
    const Ledger ledger(store, firmId, true);
    QJsonArray rows;
    for (const Movement &m : ledger.movements())
        rows.append(m.toJson());
    return rows;
}

CashBankRoutes::Balances CashBankRoutes::balances(Store &store, const QString &firmId)
{
    const Ledger ledger(store, firmId, true);
    double bank = 0;
    for (const QJsonObject &account : store.records(firmId, kBanks))
        bank += paise(numberOf(account, "openingBalance") + ledger.total(textOf(account, "id")));
    return Balances {paise(bank), paise(ledger.total(kCash))};
}

Reply CashBankRoutes::cashInHand(const Caller &caller)
{
    requireNotSalesman(caller);
    const Ledger ledger(m_store, caller.firmId);
    return Reply {200,
                  QJsonObject {{s("balance"), paise(ledger.total(kCash))},
                               {s("transactions"), newestFirst(ledger.ofAccount(kCash))}}};
}

Reply CashBankRoutes::cheques(const Caller &caller)
{
    requireNotSalesman(caller);
    const Ledger ledger(m_store, caller.firmId);
    QList<Movement> rows;
    for (const Movement &m : ledger.movements()) {
        if (m.cheque)
            rows.append(m);
    }
    return Reply {200, newestFirst(rows)};
}

Reply CashBankRoutes::deposit(const Request &request, const Caller &caller, const QString &source,
                              const QString &id)
{
    requireNotSalesman(caller);
    const Ledger ledger(m_store, caller.firmId);
    const auto cheque =
        std::find_if(ledger.movements().begin(), ledger.movements().end(),
                     [&](const Movement &m) { return m.cheque && m.source == source && m.id == id; });
    if (cheque == ledger.movements().end())
        throwNotFound();
    if (!cheque->open)
        throwBadRequest(s("This cheque is already closed."));
    const QString bankAccountId = request.bodyObject().value(s("bankAccountId")).toString();
    if (bankAccountId.isEmpty())
        throwBadRequest(s("Select the bank account."));
    if (!m_store.record(caller.firmId, kBanks, bankAccountId))
        throwBadRequest(s("The bank account does not exist."));
    requireBooksOpen(m_store, caller.firmId, QDate::currentDate().toString(Qt::ISODate));
    const QJsonObject record {{s("id"), Store::newId()},
                              {s("source"), source},
                              {s("sourceId"), id},
                              {s("bankAccountId"), bankAccountId},
                              {s("date"), QDate::currentDate().toString(Qt::ISODate)},
                              {s("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    m_store.insertRecord(caller.firmId, kDeposits, record);
    return Reply {200, record};
}

namespace {

DeletedEntry depositEntry(Store &store, const QString &firmId, const QJsonObject &deposit)
{
    // What the deposit banked: the cheque it closed, named by the record the cheque came with.
    DeletedEntry entry;
    entry.kind = s("cheque_deposit");
    entry.date = deposit.value(s("date"));
    entry.id = deposit.value(s("id"));
    const Ledger ledger(store, firmId);
    for (const Movement &m : ledger.movements()) {
        if (m.cheque && m.source == textOf(deposit, "source") && m.id == textOf(deposit, "sourceId")) {
            entry.number = m.number;
            entry.total = std::abs(m.amount);
            entry.partyName = m.name;
            break;
        }
    }
    return entry;
}

} // namespace

Reply CashBankRoutes::reopen(const Caller &caller, const QString &source, const QString &id)
{
    requireNotSalesman(caller);
    bool found = false;
    for (const QJsonObject &d : m_store.records(caller.firmId, kDeposits)) {
        if (textOf(d, "source") == source && textOf(d, "sourceId") == id) {
            // Re-opening undoes the deposit, which is dated the day it was made.
            requireBooksOpen(m_store, caller.firmId, textOf(d, "date"));
            m_store.deleteRecord(caller.firmId, kDeposits, textOf(d, "id"));
            auditDeletion(m_store, caller, depositEntry(m_store, caller.firmId, d));
            found = true;
        }
    }
    if (!found)
        throwBadRequest(s("This cheque is open already."));
    return Reply {200, QJsonObject {{s("status"), s("open")}}};
}

Reply CashBankRoutes::loanStatement(const Caller &caller, const QString &loanId)
{
    requireNotSalesman(caller);
    const auto loan = m_store.record(caller.firmId, kLoans, loanId);
    if (!loan)
        throwNotFound();
    RecordQuery query;
    query.parentId = loanId;
    QList<QJsonObject> txns = m_store.findRecords(caller.firmId, kLoanTxns, query);
    std::stable_sort(txns.begin(), txns.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return textOf(a, "date") < textOf(b, "date");
    });
    double balance = numberOf(*loan, "openingBalance");
    QJsonArray rows;
    rows.append(QJsonObject {{s("kind"), s("opening")},
                             {s("type"), s("Opening Balance")},
                             {s("date"), textOf(*loan, "balanceDate")},
                             {s("principal"), paise(balance)},
                             {s("interest"), 0},
                             {s("total"), paise(balance)},
                             {s("balance"), paise(balance)}});
    for (const QJsonObject &t : txns) {
        const QString kind = textOf(t, "kind");
        const double principal = numberOf(t, "principal");
        const double interest = kind == QLatin1String("payment") ? numberOf(t, "interest") : 0;
        balance += kind == QLatin1String("payment") ? -principal : principal;
        QJsonObject row {{s("id"), textOf(t, "id")},
                         {s("kind"), kind},
                         {s("type"), loanTxnLabel(kind)},
                         {s("date"), textOf(t, "date")},
                         {s("principal"), paise(principal)},
                         {s("interest"), paise(interest)},
                         {s("total"), paise(principal + interest)},
                         {s("balance"), paise(balance)},
                         {s("description"), textOf(t, "description")}};
        if (!textOf(t, "bankAccountId").isEmpty())
            row.insert(s("bankAccountId"), textOf(t, "bankAccountId"));
        rows.append(row);
    }
    return Reply {200, rows};
}

void CashBankRoutes::checkAdjustment(const Request &request, const Caller &caller)
{
    requireNotSalesman(caller);
    const QJsonObject body = request.bodyObject();
    const QString kind = textOf(body, "kind");
    const AdjustmentKind *k = adjustmentKind(kind);
    if (!k)
        throwBadRequest(QString(s("Unknown adjustment kind: ") + kind));
    const QJsonValue amount = body.value(s("amount"));
    if (!amount.isDouble() || !(amount.toDouble() > 0))
        throwBadRequest(s("Amount must be greater than 0."));
    requireBooksOpen(m_store, caller.firmId, dateIn(body));
    const QString bank = textOf(body, "bankAccountId");
    const QString to = textOf(body, "toBankAccountId");
    if (kind == QLatin1String("bank_to_bank")) {
        if (to.isEmpty())
            throwBadRequest(s("Select the account to transfer to."));
        if (to == bank)
            throwBadRequest(s("Choose two different accounts."));
    }
    if (k->needsBank && bank.isEmpty())
        throwBadRequest(s("Select a bank account."));
    if (!k->needsBank && (!bank.isEmpty() || !to.isEmpty()))
        throwBadRequest(s("A cash adjustment names no bank account."));
    if (kind != QLatin1String("bank_to_bank") && !to.isEmpty())
        throwBadRequest(s("Only a bank to bank transfer names a second account."));
    for (const QString &id : {bank, to}) {
        if (!id.isEmpty() && !m_store.record(caller.firmId, kBanks, id))
            throwBadRequest(s("The bank account does not exist."));
    }
}

void CashBankRoutes::checkAccountRemoval(const Caller &caller, const QString &accountId)
{
    if (!allows(collectionDef(kBanks).write, caller) || !m_store.record(caller.firmId, kBanks, accountId))
        return; // the collection answers
    const Ledger ledger(m_store, caller.firmId);
    bool used = !ledger.ofAccount(accountId).isEmpty();
    for (const QString &collection : {kLoans, kLoanTxns, kDeposits})
        used = used || m_store.countRecords(caller.firmId, collection, s("bankAccountId"), accountId) > 0;
    if (used)
        throwBadRequest(s("Money has moved through this bank account, so it cannot be deleted. Delete or "
                          "change the records that use it first."));
}

void CashBankRoutes::removeLoanTransactions(const Caller &caller, const QString &loanId)
{
    if (!allows(collectionDef(kLoans).write, caller) || !m_store.record(caller.firmId, kLoans, loanId))
        return; // the collection answers
    RecordQuery query;
    query.parentId = loanId;
    for (const QJsonObject &t : m_store.findRecords(caller.firmId, kLoanTxns, query)) {
        requireBooksOpen(m_store, caller.firmId, textOf(t, "date"));
        m_store.deleteRecord(caller.firmId, kLoanTxns, textOf(t, "id"));
        auditDeletion(m_store, caller, *deletedEntryOf(collectionDef(kLoanTxns), t));
    }
}

void CashBankRoutes::checkLoanTransaction(const Request &request, const Caller &caller, const QString &loanId,
                                          const QString &editedId)
{
    requireNotSalesman(caller);
    const auto loan = m_store.record(caller.firmId, kLoans, loanId);
    if (!loan)
        throwNotFound();
    const QJsonObject body = request.bodyObject();
    const QString kind = textOf(body, "kind");
    if (kind != QLatin1String("payment") && kind != QLatin1String("increase")
        && kind != QLatin1String("charge"))
        throwBadRequest(QString(s("Unknown loan transaction kind: ") + kind));
    requireBooksOpen(m_store, caller.firmId, dateIn(body));
    if (!editedId.isEmpty()) {
        if (const auto stored = m_store.record(caller.firmId, kLoanTxns, editedId))
            requireBooksOpen(m_store, caller.firmId, textOf(*stored, "date"));
    }
    const double principal = amountIn(body, "principal");
    const double interest = amountIn(body, "interest");
    const QString bank = textOf(body, "bankAccountId");
    if (!bank.isEmpty() && !m_store.record(caller.firmId, kBanks, bank))
        throwBadRequest(s("The bank account does not exist."));
    if (kind != QLatin1String("payment")) {
        if (!(principal > 0))
            throwBadRequest(s("Amount must be greater than 0."));
        return;
    }
    if (!(principal + interest > 0))
        throwBadRequest(s("Enter the principal repaid or the interest paid."));
    const double owed = outstanding(m_store, caller.firmId, *loan, editedId);
    if (principal > owed + 0.005)
        throwBadRequest(QString(s("Amount cannot be more than the ") + QString::number(paise(owed), 'f', 2)
                                + s(" outstanding.")));
}

} // namespace orvane::devserver
