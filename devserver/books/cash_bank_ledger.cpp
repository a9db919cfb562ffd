/*
 * Gathers the money movements of a firm's records into signed rows, and derives from them the
 * balances, statements and mode labels that the rest of the books show. The ledger's constructor
 * does the work: it loads the cheque deposits, then runs one adder per kind of record. Payments,
 * documents, expenses, loans and journals pass through `add`, which turns a payment mode into an
 * account, while fund adjustments append their rows directly. Nothing is cached between ledgers,
 * so a figure is as fresh as the ledger it was asked of. Alongside stand the checks that normalise
 * a payment mode and demand a bank account before a record is kept, and the figures built on top
 * of the ledger.
 */
#include "books/cash_bank_ledger.h"

#include "books/books_refusal.h"
#include "store/books_tables.h"
#include "store/own_text.h"
#include "store/store.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

namespace {

using namespace cash_bank;

bool usesBank(const QString &mode)
{
    return modeUsesBank(mode);
}

// Documents that move money, with the sign of what they received and their label.
struct DocumentMoney
{
    const char *type;
    const char *label;
    double sign;
};

// The type serves three ends: it selects the invoices, becomes the movement's source, and so forms
// the first half of the key a cheque deposit is found by. Amounts are stored positive and get
// their direction here, so 500 paid on a purchase becomes -500.
constexpr DocumentMoney kDocuments[] = {
    {"sale", "Sale", 1},
    {"purchase", "Purchase", -1},
    {"credit_note", "Credit Note", -1},
    {"debit_note", "Debit Note", 1},
};

// Each kind here has its own branch in `addAdjustments`. A kind added to this table alone would be
// recognised there but make no movement, and a branch without a row here would not be reached.
constexpr AdjustmentKind kAdjustmentKinds[] = {
    {"cash_add", "Add Cash", false},
    {"cash_reduce", "Reduce Cash", false},
    {"bank_to_cash", "Bank to Cash Transfer", true},
    {"cash_to_bank", "Cash to Bank Transfer", true},
    {"bank_to_bank", "Bank to Bank Transfer", true},
    {"bank_add", "Increase Bank Balance", true},
    {"bank_reduce", "Reduce Bank Balance", true},
};

// What a journal line does to the account it names: debits less credits.
double journalLineEffect(const QJsonObject &line)
{
    // A missing side reads as 0, so a line with only a credit of 250 gives -250.
    return line.value(s("debit")).toDouble() - line.value(s("credit")).toDouble();
}

} // namespace

QJsonObject MoneyMovement::toJson() const
{
    QJsonObject row {{s("source"), source},
                     {s("id"), id},
                     {s("type"), type},
                     {s("name"), name},
                     {s("date"), date},
                     {s("amount"), paise(amount)},
                     {s("paymentMode"), paymentMode}};
    // The optional keys are left out rather than sent empty, so a reader can tell a cash row by
    // the absence of a bank account id. An open cheque lacks that id too and is told apart by its
    // status.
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

const AdjustmentKind *fundAdjustmentKind(const QString &kind)
{
    // The pointer returned leads into a constant table, so callers may keep it and must not free
    // it.
    for (const AdjustmentKind &k : kAdjustmentKinds) {
        if (kind == QLatin1String(k.kind))
            return &k;
    }
    return nullptr;
}

QString loanTransactionLabel(const QString &kind)
{
    if (kind == QLatin1String("payment"))
        return s("Payment");
    if (kind == QLatin1String("increase"))
        return s("Loan Increase");
    if (kind == QLatin1String("charge"))
        return s("Charges On Loan");
    // A kind without a label is shown by its own text rather than left blank.
    return kind;
}

// `totalsOnly`: the ledger answers total() alone, and the documents paid whole in one mode other than a
// cheque are summed by the database instead of being read one by one.
CashBankLedger::CashBankLedger(Store &store, const QString &firmId, bool totalsOnly)
    : m_store(store)
    , m_firm(firmId)
    , m_totalsOnly(totalsOnly)
{
    // Deposits must be loaded before the adders run, because `add` looks each cheque up here to
    // decide whether it is still open. The key joins source and id, as in "sale/17", so that equal
    // ids in different collections stay apart. Should two deposits name the same source record,
    // the later one read replaces the earlier.
    for (const QJsonObject &d : store.records(firmId, kDeposits))
        m_deposits.insert(textOf(d, "source") + QLatin1Char('/') + textOf(d, "sourceId"), d);
    // The order of these calls is the order of the rows, and it shows: movements of the same date
    // keep it when a statement is sorted.
    addPayments();
    addDocuments();
    addExpenses();
    addAdjustments();
    addLoans();
    addJournals();
}

QList<MoneyMovement> CashBankLedger::ofAccount(const QString &account) const
{
    QList<MoneyMovement> rows;
    for (const MoneyMovement &m : m_rows) {
        // An open cheque has no account set, which is also how a cash row looks. Without the test
        // on `open`, cheques still waiting for deposit would count as cash in hand.
        if (!m.open && m.account == account)
            rows.append(m);
    }
    return rows;
}

double CashBankLedger::total(const QString &account) const
{
    // An account without a summed figure starts from 0. In a full ledger nothing is summed
    // beforehand, so the rows alone make the total; in a totals-only ledger the two parts cover
    // different documents and add up without overlap.
    double sum = m_summed.value(account);
    for (const MoneyMovement &m : ofAccount(account))
        sum += m.amount;
    return sum;
}

// One part of a payment or document: cash, a bank account, or a cheque that stays open until deposited.
void CashBankLedger::add(MoneyMovement m, const QString &mode, const QString &bankAccountId)
{
    // An empty mode is written out as cash for display, and the empty text also falls through to
    // the cash branch below, so label and account agree.
    m.paymentMode = mode.isEmpty() ? s("cash") : mode;
    if (mode == QLatin1String("cheque")) {
        m.cheque = true;
        // The deposit is found by the record, not by the part: if a document was paid with two
        // cheque parts, one deposit settles both.
        const auto deposit = m_deposits.constFind(m.source + QLatin1Char('/') + m.id);
        m.open = deposit == m_deposits.constEnd();
        if (!m.open) {
            // Once deposited, the cheque belongs to the account and the day of its deposit. The
            // bank account passed in is not used for cheques, and the record's own date stays only
            // when the deposit has none.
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
        // Whatever is neither a cheque nor a bank mode lands in cash, including a mode this code
        // does not know.
        m.account = kCash;
    }
    m_rows.append(m);
}

void CashBankLedger::addParts(const MoneyMovement &base, const QJsonObject &record, const char *partsKey,
                              double total, double sign)
{
    // Parts take the place of the total and are not added to it. A sale that received 500 as 200
    // cash and 300 UPI gives rows of +200 and +300, and the 500 is not read. Only a record without
    // parts uses `total` with its own mode and bank account.
    const QJsonArray parts = record.value(QLatin1String(partsKey)).toArray();
    if (parts.isEmpty()) {
        if (total <= 0)
            return;
        MoneyMovement m = base;
        m.amount = sign * total;
        add(m, textOf(record, "paymentMode"), textOf(record, "bankAccountId"));
        return;
    }
    for (const QJsonValue &value : parts) {
        const QJsonObject part = value.toObject();
        // Empty or negative parts make no row; the direction comes from `sign` alone.
        if (numberOf(part, "amount") <= 0)
            continue;
        MoneyMovement m = base;
        m.amount = sign * numberOf(part, "amount");
        add(m, textOf(part, "mode"), textOf(part, "bankAccountId"));
    }
}

void CashBankLedger::addPayments()
{
    for (const QJsonObject &p : m_store.records(m_firm, s("payments"))) {
        // Anything but "out" counts as money received, a missing type included.
        const bool in = textOf(p, "type") != QLatin1String("out");
        MoneyMovement m;
        m.source = in ? s("payment_in") : s("payment_out");
        m.id = textOf(p, "id");
        m.type = in ? s("Payment-In") : s("Payment-Out");
        m.name = textOf(p, "partyName");
        m.number = textOf(p, "number");
        m.date = textOf(p, "paymentDate");
        // A payment in another currency moves the account by its value in rupees.
        const double rate = textOf(p, "currencyCode").isEmpty() ? 0.0 : numberOf(p, "exchangeRate");
        // The rate is folded into the sign, so it scales split parts and whole payments alike.
        // Paying out 100 at a rate of 83 passes -83 and moves the account by -8300. Without a
        // currency code, or with a rate of 0, the amount is taken as rupees.
        const double toRupees = rate > 0 ? rate : 1.0;
        addParts(m, p, "parts", numberOf(p, "amount"), (in ? 1 : -1) * toRupees);
    }
}

void CashBankLedger::addDocuments()
{
    for (const DocumentMoney &doc : kDocuments) {
        QList<QJsonObject> documents;
        // Both branches must lead to the same totals. The first takes most of the money as sums
        // and reads only the remaining documents, so it yields fewer rows; the second reads every
        // document of the type and suits a statement that lists them.
        if (m_totalsOnly) {
            // Paid whole in one mode: the running totals the database keeps by mode and bank account.
            BooksTables books(m_store);
            for (const BooksTables::ReceivedByMode &summed : books.receivedByMode(m_firm, QLatin1String(doc.type))) {
                if (usesBank(summed.mode) && summed.bank.isEmpty())
                    continue; // a bank payment without an account moves no account the firm keeps
                // Sums of different modes and document types meet in one figure per account. A
                // bank account with 1000 received on sales by UPI and 400 paid on purchases by
                // card ends at 600.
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
            MoneyMovement m;
            m.source = QLatin1String(doc.type);
            m.id = textOf(d, "id");
            m.type = QLatin1String(doc.label);
            m.name = textOf(d, "partyName");
            m.number = textOf(d, "number");
            m.date = textOf(d, "invoiceDate");
            // No exchange rate is applied here, unlike for payments: `DocumentRules::work` has
            // already stored the received amount and its parts in the home currency, and
            // converting again would count the rate twice.
            addParts(m, d, "payments", numberOf(d, "received"), doc.sign);
        }
    }
}

void CashBankLedger::addExpenses()
{
    for (const QJsonObject &e : m_store.records(m_firm, s("expenses"))) {
        MoneyMovement m;
        m.source = s("expense");
        m.id = textOf(e, "id");
        m.type = s("Expense");
        m.name = textOf(e, "categoryName");
        if (m.name.isEmpty())
            m.name = textOf(e, "partyName");
        m.number = textOf(e, "number");
        m.date = textOf(e, "date");
        // An expense has no received figure to go by, so without parts its whole total leaves the
        // account.
        addParts(m, e, "payments", numberOf(e, "total"), -1);
    }
}

QString CashBankLedger::bankName(const QString &id) const
{
    const auto account = m_store.record(m_firm, kBanks, id);
    return account ? textOf(*account, "name") : QString();
}

void CashBankLedger::addAdjustments()
{
    for (const QJsonObject &a : m_store.records(m_firm, kAdjustments)) {
        const QString kind = textOf(a, "kind");
        const AdjustmentKind *k = fundAdjustmentKind(kind);
        // A kind missing from the table is passed over, since neither its direction nor its
        // accounts are known.
        if (!k)
            continue;
        MoneyMovement m;
        m.source = s("adjustment");
        m.id = textOf(a, "id");
        m.type = QLatin1String(k->label);
        m.name = textOf(a, "description");
        m.date = textOf(a, "date");
        m.paymentMode = s("cash");
        const double amount = numberOf(a, "amount");
        const QString bank = textOf(a, "bankAccountId");
        // The lambda copies `m` as it stands at each call, so a name changed between two calls
        // reaches only the later row. It appends straight to the rows, without going through
        // `add`, because the accounts are already known.
        const auto move = [&](const QString &account, double signedAmount) {
            MoneyMovement row = m;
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
            // A transfer makes two rows with the same id and opposite amounts. Moving 500 from
            // bank to cash gives -500 on the bank and +500 on cash, leaving the firm's money as a
            // whole unchanged.
            move(bank, -amount);
            move(kCash, amount);
        } else if (kind == QLatin1String("cash_to_bank")) {
            move(kCash, -amount);
            move(bank, amount);
        } else if (kind == QLatin1String("bank_to_bank")) {
            // Without a description each side of a transfer names the other account.
            const QString to = textOf(a, "toBankAccountId");
            // The original description is kept aside because `m.name` is overwritten for the first
            // row. Testing `m.name` again would find the other bank's name and leave it on both
            // sides.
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
void CashBankLedger::addJournals()
{
    for (const QJsonObject &row : journalMoneyRows(m_store, m_firm)) {
        MoneyMovement m;
        m.source = textOf(row, "source");
        m.id = textOf(row, "id");
        m.type = textOf(row, "type");
        m.name = textOf(row, "name");
        m.number = textOf(row, "number");
        m.date = textOf(row, "date");
        m.amount = numberOf(row, "amount");
        // The amount already carries its sign, so the row goes straight to `add`, which only has
        // to pick the account from the mode.
        add(m, textOf(row, "paymentMode"), textOf(row, "bankAccountId"));
    }
}

void CashBankLedger::addLoans()
{
    QHash<QString, QString> names;
    for (const QJsonObject &loan : m_store.records(m_firm, kLoans)) {
        // Names are collected before the opening balance is tested, so that a loan which starts at
        // 0 can still name its transactions. This loop has to finish before the next one looks the
        // names up.
        names.insert(textOf(loan, "id"), textOf(loan, "name"));
        if (numberOf(loan, "openingBalance") <= 0)
            continue;
        MoneyMovement m;
        m.source = s("loan");
        m.id = textOf(loan, "id");
        m.loan = m.id;
        m.type = s("Loan Received");
        m.name = textOf(loan, "name");
        m.date = textOf(loan, "balanceDate");
        m.amount = numberOf(loan, "openingBalance");
        const QString bank = textOf(loan, "bankAccountId");
        // Loan records carry no payment mode, so the presence of a bank account decides between
        // bank and cash.
        add(m, bank.isEmpty() ? s("cash") : s("bank"), bank);
    }
    for (const QJsonObject &t : m_store.records(m_firm, kLoanTxns)) {
        const QString kind = textOf(t, "kind");
        if (kind == QLatin1String("charge"))
            continue; // added to the loan; no money moves
        MoneyMovement m;
        m.source = s("loan");
        m.id = textOf(t, "id");
        m.loan = textOf(t, "loanAccountId");
        m.type = kind == QLatin1String("payment") ? s("Loan Payment") : loanTransactionLabel(kind);
        m.name = names.value(textOf(t, "loanAccountId"));
        m.date = textOf(t, "date");
        // A repayment takes principal and interest out of the account, although only the principal
        // lowers the debt in `loanOutstanding`. With 900 principal and 100 interest the account
        // moves by -1000 and the loan falls by 900.
        m.amount = kind == QLatin1String("payment") ? -(numberOf(t, "principal") + numberOf(t, "interest"))
                                                    : numberOf(t, "principal");
        const QString bank = textOf(t, "bankAccountId");
        add(m, bank.isEmpty() ? s("cash") : s("bank"), bank);
    }
}

// Newest first; on one day in the order the ledger made them.
QJsonArray movementsNewestFirst(QList<MoneyMovement> rows)
{
    // Dates are compared as text, which gives the order of time only while they are written year
    // first. The sort must be stable to keep rows of one date in ledger order. Rows without a date
    // come last.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const MoneyMovement &a, const MoneyMovement &b) { return a.date > b.date; });
    QJsonArray answer;
    for (const MoneyMovement &m : rows)
        answer.append(m.toJson());
    return answer;
}

// What a loan owes now: its opening balance, more loan taken and charges, less the principal repaid.
// `leaveOut` is a transaction whose stored figures do not count (the one being changed).
double loanOutstanding(Store &store, const QString &firmId, const QJsonObject &loan, const QString &leaveOut)
{
    RecordQuery query;
    query.parentId = textOf(loan, "id");
    double balance = numberOf(loan, "openingBalance");
    for (const QJsonObject &t : store.findRecords(firmId, kLoanTxns, query)) {
        // The test for an empty `leaveOut` matters: without it, a transaction lacking an id would
        // match the default argument and be dropped.
        if (!leaveOut.isEmpty() && textOf(t, "id") == leaveOut)
            continue;
        const double principal = numberOf(t, "principal");
        // Charges raise the debt here even though `addLoans` makes no movement for them. An
        // opening balance of 10000, an increase of 2000, a charge of 100 and a repayment with 3000
        // principal leave 9100.
        balance += textOf(t, "kind") == QLatin1String("payment") ? -principal : principal;
    }
    return balance;
}

QString knownPaymentMode(const QJsonValue &value, const QString &field)
{
    static const QStringList modes {s("cash"), s("bank"), s("upi"), s("cheque"), s("card")};
    if (value.isUndefined() || value.isNull() || (value.isString() && value.toString().trimmed().isEmpty()))
        return s("cash");
    // A value that is not a text converts to an empty one, so the separate type test below is what
    // gets a number or an object refused. " UPI " passes and comes back as "upi".
    const QString mode = value.toString().trimmed().toLower();
    if (!value.isString() || !modes.contains(mode))
        refuseBooks(field + s(" must be one of cash, bank, upi, cheque or card."));
    return mode;
}

void keepKnownPaymentModes(QJsonObject &body, const char *modeKey, const char *partsKey)
{
    const QString modeField = QLatin1String(modeKey);
    // A record without the mode key is left without it, whereas each part object below gets a mode
    // written, cash if it had none.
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
        // The index in the field name counts from 0, so a bad mode in the second part is reported
        // under a name such as "payments[1].mode".
        part.insert(
            s("mode"),
            knownPaymentMode(part.value(s("mode")), partsField + s("[") + QString::number(i) + s("].mode")));
        // `part` and `parts` are copies, so the change has to be written back twice: the part into
        // the array, and after the loop the array into the body.
        parts[i] = part;
    }
    body.insert(partsField, parts);
}

bool modeUsesBank(const QString &mode)
{
    // A cheque is not among these because it reaches a bank account through its deposit, not when
    // it is received. Ledger, totals and checks all rest on this one answer; a mode added here
    // also needs a place in `knownPaymentMode` and a label in `paymentModesLabel`.
    return mode == QLatin1String("bank") || mode == QLatin1String("upi") || mode == QLatin1String("card");
}

void requireBankAccount(Store &store, const QString &firmId, const QString &mode,
                        const QString &bankAccountId)
{
    if (!modeUsesBank(mode))
        return;
    if (bankAccountId.isEmpty()) {
        // The two messages tell apart a firm that has no bank account to choose from and one where
        // the choice was not made.
        if (store.records(firmId, kBanks).isEmpty())
            refuseBooks(s("Add a bank account first: bank, UPI and card payments go into one."));
        refuseBooks(s("Select the bank account."));
    }
    if (!store.record(firmId, kBanks, bankAccountId))
        refuseBooks(s("The bank account does not exist."));
}

QString paymentModesLabel(const QJsonArray &parts, const QString &mode)
{
    static const QHash<QString, QString> labels {{s("cash"), s("Cash")},
                                                 {s("bank"), s("Bank")},
                                                 {s("upi"), s("UPI")},
                                                 {s("cheque"), s("Cheque")},
                                                 {s("card"), s("Card")}};
    QStringList named;
    // The single mode counts only when there are no parts. A mode without a label is shown as it
    // is written.
    if (parts.isEmpty())
        named << labels.value(mode, mode);
    for (const QJsonValue &part : parts) {
        const QString m = part.toObject().value(s("mode")).toString();
        const QString label = labels.value(m, m);
        // Repeats are dropped by label and the order of first appearance is kept: parts paid by
        // UPI, cash and UPI again read "UPI + Cash".
        if (!named.contains(label))
            named << label;
    }
    return named.join(s(" + "));
}

QList<QJsonObject> journalMoneyRows(Store &store, const QString &firmId)
{
    QList<QJsonObject> rows;
    for (const QJsonObject &entry : store.records(firmId, s("journals"))) {
        const QString number = entry.value(s("number")).toString();
        QString name = entry.value(s("description")).toString().trimmed();
        if (name.isEmpty())
            name = s("Journal ") + number;
        for (const QJsonValue &value : entry.value(s("lines")).toArray()) {
            const QJsonObject line = value.toObject();
            const QString money = line.value(s("moneyAccount")).toString();
            // A line that names a ledger account is skipped even if it also carries a money
            // account, so only lines on cash or bank alone move money.
            if (!line.value(s("ledgerAccountId")).toString().isEmpty()
                || (money != QLatin1String("cash") && money != QLatin1String("bank")))
                continue;
            // The id is the entry's, so an entry with several money lines gives several rows with
            // the same id.
            QJsonObject row {{s("source"), s("journal")},
                             {s("id"), entry.value(s("id"))},
                             {s("type"), s("Journal")},
                             {s("name"), name},
                             {s("number"), number},
                             {s("date"), entry.value(s("date"))},
                             {s("amount"), double(std::llround(journalLineEffect(line) * 100.0)) / 100.0},
                             {s("paymentMode"), money}};
            if (money == QLatin1String("bank"))
                row.insert(s("bankAccountId"), line.value(s("bankAccountId")));
            rows.append(row);
        }
    }
    return rows;
}

QJsonObject CashBankFigures::present(Store &store, const QString &firmId, const QString &collection,
                                     const QJsonObject &record)
{
    QJsonObject result = record;
    if (collection == kBanks) {
        // Each bank account presented builds a ledger of its own from the firm's records. Only a
        // total is needed, so the summed form will do.
        const CashBankLedger ledger(store, firmId, true);
        // The opening balance is not a movement of the ledger and has to be added here. The sum is
        // rounded once, at the end.
        result.insert(s("balance"),
                      paise(numberOf(record, "openingBalance") + ledger.total(textOf(record, "id"))));
    } else if (collection == kLoans) {
        result.insert(s("balance"), paise(loanOutstanding(store, firmId, record)));
    }
    return result;
}

QJsonArray CashBankFigures::accountMovements(Store &store, const QString &firmId, const QJsonObject &account)
{
    const QString accountId = textOf(account, "id");
    // The full ledger is needed here, because a totals-only one would lack the rows of documents
    // paid whole in one mode.
    const CashBankLedger ledger(store, firmId);
    QList<MoneyMovement> rows = ledger.ofAccount(accountId);
    // The ledger makes no row for the opening balance, so one is built here. With it, the amounts
    // of the statement add up to the balance that `present` gives.
    MoneyMovement opening;
    opening.source = s("opening");
    opening.id = accountId;
    opening.type = s("Opening Balance");
    opening.date = textOf(account, "openingDate");
    opening.amount = numberOf(account, "openingBalance");
    opening.paymentMode = s("bank");
    rows.prepend(opening);
    return movementsNewestFirst(rows);
}

QJsonArray CashBankFigures::movementsApart(Store &store, const QString &firmId)
{
    const CashBankLedger ledger(store, firmId, true);
    QJsonArray rows;
    // This walks all rows of the ledger rather than those of one account, so open cheques are
    // included.
    for (const MoneyMovement &m : ledger.movements())
        rows.append(m.toJson());
    return rows;
}

CashBankFigures::Balances CashBankFigures::balances(Store &store, const QString &firmId)
{
    const CashBankLedger ledger(store, firmId, true);
    double bank = 0;
    // One ledger serves all accounts. Each balance is rounded before it is added, so that the
    // total matches the balances shown one by one: two accounts at 10.004 give 20.00, where
    // rounding only the sum would give 20.01.
    for (const QJsonObject &account : store.records(firmId, kBanks))
        bank += paise(numberOf(account, "openingBalance") + ledger.total(textOf(account, "id")));
    // Cash has no account record and so no opening balance; its figure is the ledger's total
    // alone.
    return Balances {paise(bank), paise(ledger.total(kCash))};
}

} // namespace orvane::devserver
