#include "books/books_statements.h"

#include "books/cash_bank_ledger.h"
#include "store/own_text.h"
#include "store/running_totals.h"
#include "books/stock_figures.h"
#include "store/books_tables.h"
#include "store/json_rows.h"
#include "store/store.h"

#include <QDate>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orvane::devserver {

namespace {

// Where an account stands: the first three on the Balance Sheet, the last two in Profit & Loss.
enum class AccountKind { Asset, Liability, Capital, Income, Expense };

const char *kindLabel(AccountKind kind)
{
    switch (kind) {
    case AccountKind::Asset:
        return "Assets";
    case AccountKind::Liability:
        return "Liabilities";
    case AccountKind::Capital:
        return "Capital";
    case AccountKind::Income:
        return "Income";
    case AccountKind::Expense:
        return "Expenses";
    }
    return "";
}

bool inProfitAndLoss(AccountKind kind)
{
    return kind == AccountKind::Income || kind == AccountKind::Expense;
}

// The firm's own ledger accounts by their type; a type the service does not know stands with the assets.
AccountKind kindOfLedgerType(const QString &type)
{
    if (type == QLatin1String("liability"))
        return AccountKind::Liability;
    if (type == QLatin1String("equity"))
        return AccountKind::Capital;
    if (type == QLatin1String("income"))
        return AccountKind::Income;
    if (type == QLatin1String("expense"))
        return AccountKind::Expense;
    return AccountKind::Asset;
}

struct BookAccount
{
    QString name;
    AccountKind kind = AccountKind::Asset;
    int order = 0; // within its kind: the service's own accounts first, the firm's own ledger last
};

// One line of a voucher, in paise: a debit above zero, a credit below.
struct BookPosting
{
    QString account;
    qint64 amount = 0;
};

struct BookVoucher
{
    QString date;
    QString type;
    QString number;
    QString particulars;
    QList<BookPosting> lines;

    void post(const QString &account, qint64 amount)
    {
        if (amount != 0)
            lines.append({account, amount});
    }
};

qint64 toBookPaise(double rupees)
{
    return std::llround(rupees * 100.0);
}

double fromBookPaise(qint64 paise)
{
    return double(paise) / 100.0;
}

QString bookText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

double bookNumber(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toDouble();
}

QJsonObject bookColumn(const char *key, const char *label, const char *type)
{
    return {{s("key"), s(key)}, {s("label"), s(label)}, {s("type"), s(type)}};
}

QJsonObject bookFigure(const char *label, const QJsonValue &value, const char *type)
{
    return {{s("label"), s(label)}, {s("value"), value}, {s("type"), s(type)}};
}

// A row of a two-column statement; a heading has no amount.
QJsonObject statementLine(const QString &particular, std::optional<qint64> amount = std::nullopt,
                          bool bold = false)
{
    QJsonObject row {{s("particular"), particular}};
    if (amount)
        row.insert(s("amount"), fromBookPaise(*amount));
    if (bold)
        row.insert(s("_bold"), true);
    return row;
}

const QString kBookParty = s("party:");
const QString kBookDebtors = s("debtors");
const QString kBookCreditors = s("creditors");
const QString kBookBroughtForward = s("profit-brought-forward");
const QString kBookCheques = s("cheques");

// A product's stock through time: its opening quantity from its opening date, then every movement.
struct StockHistory
{
    QJsonObject item;
    QString openingDate;
    double openingQty = 0;
    QList<std::pair<QString, double>> movements; // date, signed quantity

    // What `quantity` of the item is worth, as its stock figures value it.
    qint64 valueOf(double quantity) const
    {
        QJsonObject held = item;
        held.insert(s("stockQty"), quantity);
        refreshStockFigures(held);
        return toBookPaise(held.value(s("stockValue")).toDouble());
    }
    // The stock held at the end of `day` ("" is before the first day).
    qint64 heldOn(const QString &day) const
    {
        double quantity = !day.isEmpty() && openingDate <= day ? openingQty : 0;
        for (const auto &[date, moved] : movements) {
            if (!day.isEmpty() && date <= day)
                quantity += moved;
        }
        return valueOf(quantity);
    }
    // The opening stock, once its day has come.
    qint64 openedBy(const QString &day) const
    {
        return !day.isEmpty() && openingDate <= day ? valueOf(openingQty) : 0;
    }
};

QString dayBefore(const QString &day)
{
    return QDate::fromString(day, Qt::ISODate).addDays(-1).toString(Qt::ISODate);
}

const QString kBookStock = s("stock");
const QString kBookOpeningStock = s("stock-opening");
const QString kBookClosingStock = s("stock-closing");
const QString kBookOpenings = s("opening");
const QString kBookRoundOff = s("round-off");
const QString kBookBank = s("bank:");

} // namespace

// A document as the books read it: the texts empty and the figures 0 where it has none; tax and the like in
// paise.
struct BooksStatements::BookDocument
{
    QString id;
    QString type;
    QString date;
    QString number;
    QString partyId;
    QString partyName;
    QString paymentMode;
    QString bankAccountId;
    double total = 0;
    double received = 0;
    qint64 splitParts = 0;
    qint64 tax = 0; // GST and cess
    qint64 tcs = 0;
    qint64 rounding = 0;
    qint64 tds = 0;
    qint64 loyalty = 0;
};

namespace {

using BookDocument = BooksStatements::BookDocument;

// The documents of the books paid in parts or by cheque.
// Whether a document's money is read one by one: paid in parts, or by a cheque that waits for its deposit.
bool paidApart(const BookDocument &doc)
{
    return doc.splitParts > 0 || (doc.received > 0 && doc.paymentMode == QLatin1String("cheque"));
}

// What a document paid whole in one mode other than a cheque moved, as the cash and bank books take it: the
// money `sign` brought in, into cash or the bank account (none when a bank mode names no account).
QList<QJsonObject> paidWhole(const BookDocument &doc, qint64 sign)
{
    const double received = doc.received;
    const QString &mode = doc.paymentMode;
    const QString &bank = doc.bankAccountId;
    if (received <= 0 || (modeUsesBank(mode) && bank.isEmpty()))
        return {};
    QJsonObject movement {{s("amount"), paise(double(sign) * received)}, {s("date"), doc.date}};
    if (modeUsesBank(mode))
        movement.insert(s("bankAccountId"), bank);
    return {movement};
}

// Stored documents, as the books read them: what the record's own columns hold (as they were taken from its
// body when written) and the few figures only its body holds, picked out of it by the database.
void addDocument(const BooksTables::DocumentFigures &figures, QMap<qint64, BookDocument> &into)
{
    BookDocument doc;
    doc.id = figures.id;
    doc.type = figures.type;
    doc.date = figures.date;
    doc.number = figures.number;
    doc.partyId = figures.partyId;
    doc.total = figures.total;
    doc.received = figures.received;
    doc.paymentMode = figures.paymentMode;
    doc.bankAccountId = figures.bankAccountId;
    doc.splitParts = figures.splitParts;
    // The values in the order of BooksTables::documentFiguresFromBody().
    const QJsonArray &body = figures.fromBody;
    const QJsonValue name = body.at(0);
    doc.partyName = name.isString() ? name.toString() : QString();
    doc.tax = toBookPaise(body.at(1).toDouble()) + toBookPaise(body.at(2).toDouble())
        + toBookPaise(body.at(3).toDouble()) + toBookPaise(body.at(4).toDouble());
    doc.tcs = toBookPaise(body.at(5).toDouble());
    doc.rounding = toBookPaise(body.at(6).toDouble());
    doc.tds = toBookPaise(body.at(7).toDouble());
    doc.loyalty = toBookPaise(body.at(8).toDouble());
    into.insert(figures.seq, doc);
}

} // namespace

struct BooksStatements::Books
{
    QHash<QString, BookAccount> accounts;
    QList<BookVoucher> vouchers;
    QList<StockHistory> stock;
    // What the documents that are not among the vouchers posted (the running totals).
    QList<BooksTables::BooksTotal> totals;

    void define(const QString &key, const QString &name, AccountKind kind, int order)
    {
        if (!accounts.contains(key))
            accounts.insert(key, BookAccount {name, kind, order});
    }

    // The money a record moved (its movements as the cash and bank books hold them) against `counter`:
    // cash, a bank account, or cheques in hand until the cheque is deposited, on the day it is.
    void settle(BookVoucher voucher, const QList<QJsonObject> &movements, const QString &counter)
    {
        for (const QJsonObject &m : movements) {
            const qint64 amount = toBookPaise(bookNumber(m, "amount"));
            const QString status = bookText(m, "status");
            const QString bank = bookText(m, "bankAccountId");
            QString account = bank.isEmpty() ? s("cash") : s("bank:") + bank;
            if (!bank.isEmpty())
                define(account, s("Bank account"), AccountKind::Asset, 11);
            if (status == QLatin1String("open"))
                account = kBookCheques;
            const QString date = bookText(m, "date");
            if (status == QLatin1String("closed") && date != voucher.date) {
                voucher.post(kBookCheques, amount);
                voucher.post(counter, -amount);
                BookVoucher deposit {date, s("Cheque Deposit"), voucher.number, voucher.particulars, {}};
                deposit.post(account, amount);
                deposit.post(kBookCheques, -amount);
                vouchers.append(deposit);
            } else {
                voucher.post(account, amount);
                voucher.post(counter, -amount);
            }
        }
        if (!voucher.lines.isEmpty())
            vouchers.append(voucher);
    }

    // Balances as at `to`, income and expenses from `from` only: what they came to before then stands as
    // profit brought forward. Parties owing the firm are the debtors, those it owes the creditors.
    //
    // Goods are bought into purchases and sold out of sales; the stock in hand is counted at each end of the
    // period as the items' stock figures value it: what was held before the period (and the opening stock
    // of items started within it) is an expense of the period, what is held at its end comes back as
    // income and stands with the assets (`withClosing`; the Trial Balance lists the balances before it).
    // The opening stock of an item is part of the opening balances.
    QHash<QString, qint64> balances(const QString &from, const QString &to, bool withClosing = true) const
    {
        QHash<QString, qint64> sums;
        for (const BookVoucher &v : vouchers) {
            if (v.date > to)
                continue;
            for (const BookPosting &p : v.lines) {
                const bool result = inProfitAndLoss(accounts.value(p.account).kind);
                sums[result && v.date < from ? kBookBroughtForward : p.account] += p.amount;
            }
        }
        for (const BooksTables::BooksTotal &total : totals) {
            if (inProfitAndLoss(accounts.value(total.account).kind)) {
                sums[kBookBroughtForward] += total.before;
                sums[total.account] += total.within;
            } else {
                sums[total.account] += total.before + total.within;
            }
        }
        QHash<QString, qint64> answer;
        for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
            if (it.key().startsWith(kBookParty))
                answer[*it > 0 ? kBookDebtors : kBookCreditors] += *it;
            else
                answer[it.key()] += *it;
        }
        const QString before = dayBefore(from);
        for (const StockHistory &item : stock) {
            const qint64 held = item.heldOn(before);
            const qint64 openedBefore = item.openedBy(before);
            const qint64 opened = item.openedBy(to);
            answer[kBookOpeningStock] += held + opened - openedBefore;
            answer[kBookOpenings] -= opened;
            answer[kBookBroughtForward] -= held - openedBefore;
            if (withClosing) {
                const qint64 closing = item.heldOn(to);
                answer[kBookStock] += closing;
                answer[kBookClosingStock] -= closing;
            }
        }
        for (auto it = answer.begin(); it != answer.end();)
            it = *it == 0 ? answer.erase(it) : std::next(it);
        return answer;
    }

    // The accounts of `balances`, in the order the statements list them.
    QStringList ordered(const QHash<QString, qint64> &balances) const
    {
        QStringList keys = balances.keys();
        std::sort(keys.begin(), keys.end(), [this](const QString &a, const QString &b) {
            const BookAccount &x = accounts[a];
            const BookAccount &y = accounts[b];
            if (x.kind != y.kind)
                return x.kind < y.kind;
            if (x.order != y.order)
                return x.order < y.order;
            const int byName = QString::compare(x.name, y.name, Qt::CaseInsensitive);
            return byName != 0 ? byName < 0 : a < b;
        });
        return keys;
    }
};

BooksStatements::BooksStatements(Store &store, const QString &firmId)
    : m_store(store)
    , m_firmId(firmId)
    , m_books(std::make_unique<Books>())
{
    Books &b = *m_books;
    b.define(s("cash"), s("Cash in hand"), AccountKind::Asset, 10);
    b.define(kBookStock, s("Closing stock"), AccountKind::Asset, 12);
    b.define(kBookOpeningStock, s("Opening stock"), AccountKind::Expense, 39);
    b.define(kBookClosingStock, s("Closing stock"), AccountKind::Income, 49);
    b.define(kBookCheques, s("Cheques in hand"), AccountKind::Asset, 12);
    b.define(kBookDebtors, s("Sundry debtors"), AccountKind::Asset, 13);
    b.define(s("gst-in"), s("GST input credit"), AccountKind::Asset, 14);
    b.define(s("tcs-in"), s("TCS receivable"), AccountKind::Asset, 15);
    b.define(s("tds-in"), s("TDS receivable"), AccountKind::Asset, 16);
    b.define(kBookCreditors, s("Sundry creditors"), AccountKind::Liability, 20);
    b.define(s("gst-out"), s("GST payable"), AccountKind::Liability, 21);
    b.define(s("tcs-out"), s("TCS payable"), AccountKind::Liability, 22);
    b.define(s("tds-out"), s("TDS payable"), AccountKind::Liability, 23);
    b.define(s("expenses-unpaid"), s("Expenses payable"), AccountKind::Liability, 24);
    b.define(kBookOpenings, s("Opening balances"), AccountKind::Capital, 30);
    b.define(s("capital"), s("Owner's capital (cash and bank adjustments)"), AccountKind::Capital, 31);
    b.define(kBookBroughtForward, s("Profit brought forward"), AccountKind::Capital, 32);
    b.define(s("sales"), s("Sales"), AccountKind::Income, 40);
    b.define(s("sales-returns"), s("Sales returns"), AccountKind::Income, 41);
    b.define(kBookRoundOff, s("Round off"), AccountKind::Income, 42);
    b.define(s("purchases"), s("Purchases"), AccountKind::Expense, 40);
    b.define(s("purchase-returns"), s("Purchase returns"), AccountKind::Expense, 41);
    b.define(s("loyalty"), s("Loyalty points redeemed"), AccountKind::Expense, 46);
    b.define(s("loan-interest"), s("Interest on loans"), AccountKind::Expense, 47);
    b.define(s("loan-charges"), s("Charges on loans"), AccountKind::Expense, 48);
}

void BooksStatements::read(const QList<BookDocument> &documents)
{
    Store &store = m_store;
    const QString &firmId = m_firmId;
    Books &b = *m_books;

    QHash<QString, qsizetype> products;
    for (const QJsonObject &item : store.records(firmId, s("items"))) {
        if (bookText(item, "type") != QLatin1String("product"))
            continue;
        products.insert(bookText(item, "id"), b.stock.size());
        b.stock.append(
            StockHistory {item, bookText(item, "openingDate"), bookNumber(item, "openingQty"), {}});
    }
    for (const QJsonObject &movement : store.records(firmId, s("stock-movements"))) {
        const auto product = products.constFind(bookText(movement, "itemId"));
        if (product != products.cend())
            b.stock[*product].movements.append(
                {bookText(movement, "date"), bookNumber(movement, "quantity")});
    }

    // What moved cash, a bank account or a cheque, by the record that moved it; a document paid whole in one
    // mode other than a cheque moved it as it says itself.
    QHash<QString, QList<QJsonObject>> moved;
    for (const QJsonValue &value : CashBankFigures::movementsApart(store, firmId)) {
        const QJsonObject m = value.toObject();
        moved[bookText(m, "source") + QLatin1Char('/') + bookText(m, "id")].append(m);
    }
    const auto movementsOf = [&moved](const QString &source, const QString &id) {
        return moved.take(source + QLatin1Char('/') + id);
    };

    for (const QJsonObject &account : store.records(firmId, s("ledger-accounts")))
        b.define(s("ledger:") + bookText(account, "id"), bookText(account, "name"),
                 kindOfLedgerType(bookText(account, "type")), 50);
    for (const QJsonObject &bank : store.records(firmId, s("bank-accounts"))) {
        const QString key = s("bank:") + bookText(bank, "id");
        b.define(key, bookText(bank, "name"), AccountKind::Asset, 11);
        BookVoucher opening {
            bookText(bank, "openingDate"), s("Opening Balance"), {}, bookText(bank, "name"), {}};
        opening.post(key, toBookPaise(bookNumber(bank, "openingBalance")));
        opening.post(kBookOpenings, -toBookPaise(bookNumber(bank, "openingBalance")));
        if (!opening.lines.isEmpty())
            b.vouchers.append(opening);
    }
    b.define(kBookParty, s("Cash customers"), AccountKind::Asset, 13);
    for (const QJsonObject &party : store.records(firmId, s("parties"))) {
        b.define(kBookParty + bookText(party, "id"), bookText(party, "name"), AccountKind::Asset, 13);
        BookVoucher opening {
            bookText(party, "openingBalanceDate"), s("Opening Balance"), {}, bookText(party, "name"), {}};
        opening.post(kBookParty + bookText(party, "id"), toBookPaise(bookNumber(party, "openingBalance")));
        opening.post(kBookOpenings, -toBookPaise(bookNumber(party, "openingBalance")));
        if (!opening.lines.isEmpty())
            b.vouchers.append(opening);
    }

    // A bank account no longer kept, as the money of the documents paid whole names it, before the firm's
    // own journals do.
    for (const BooksTables::BooksTotal &total : std::as_const(b.totals)) {
        if (total.account.startsWith(kBookBank))
            b.define(total.account, s("Bank account"), AccountKind::Asset, 11);
    }

    // Documents: the party owes (or is owed) the total; the goods go to sales or purchases, the tax to GST
    // and TCS; TDS and loyalty points settle part of it; what was paid with the document settles the rest.
    static const QHash<QString, QString> documentLabels {{s("sale"), s("Sale")},
                                                         {s("purchase"), s("Purchase")},
                                                         {s("credit_note"), s("Credit Note")},
                                                         {s("debit_note"), s("Debit Note")}};
    for (const BookDocument &doc : documents) {
        const QString &type = doc.type;
        if (!documentLabels.contains(type))
            continue;
        BookVoucher v {doc.date, documentLabels.value(type), doc.number, doc.partyName, {}};
        const QString party = kBookParty + doc.partyId;
        b.define(party, doc.partyName, AccountKind::Asset, 13);
        const bool outward = type == QLatin1String("sale") || type == QLatin1String("credit_note");
        // +1 where the party comes to owe the firm (a sale, a return to a supplier), -1 the other way.
        const qint64 owes = type == QLatin1String("sale") || type == QLatin1String("debit_note") ? 1 : -1;
        const qint64 total = toBookPaise(doc.total);
        const qint64 tax = doc.tax;
        const qint64 tcs = doc.tcs;
        // The round-off stands apart, so that the goods are the document's taxable value.
        const qint64 rounding = doc.rounding;
        v.post(party, owes * total);
        if (outward) {
            v.post(s("gst-out"), -owes * tax);
            v.post(s("tcs-out"), -owes * tcs);
            v.post(type == QLatin1String("sale") ? s("sales") : s("sales-returns"),
                   -owes * (total - tax - tcs - rounding));
        } else {
            v.post(s("gst-in"), -owes * tax);
            v.post(s("tcs-in"), -owes * tcs);
            v.post(type == QLatin1String("purchase") ? s("purchases") : s("purchase-returns"),
                   -owes * (total - tax - tcs - rounding));
        }
        v.post(kBookRoundOff, -owes * rounding);
        const qint64 tds = doc.tds;
        v.post(party, -owes * tds);
        v.post(outward ? s("tds-in") : s("tds-out"), owes * tds);
        const qint64 loyalty = doc.loyalty;
        v.post(party, -owes * loyalty);
        v.post(s("loyalty"), owes * loyalty);
        b.settle(v, paidApart(doc) ? movementsOf(type, doc.id) : paidWhole(doc, owes), party);
    }

    for (const QJsonObject &payment : store.records(firmId, s("payments"))) {
        const bool out = bookText(payment, "type") == QLatin1String("out");
        b.define(kBookParty + bookText(payment, "partyId"), bookText(payment, "partyName"),
                 AccountKind::Asset, 13);
        const BookVoucher v {bookText(payment, "paymentDate"),
                             out ? s("Payment-Out") : s("Payment-In"),
                             bookText(payment, "number"),
                             bookText(payment, "partyName"),
                             {}};
        b.settle(v, movementsOf(out ? s("payment_out") : s("payment_in"), bookText(payment, "id")),
                 kBookParty + bookText(payment, "partyId"));
    }

    // Expenses: the category takes the amount before GST, the GST is input credit; paid through their parts.
    for (const QJsonObject &expense : store.records(firmId, s("expenses"))) {
        const QString category = s("expense:") + bookText(expense, "categoryId");
        b.define(category, bookText(expense, "categoryName"), AccountKind::Expense, 45);
        BookVoucher v {bookText(expense, "date"),
                       s("Expense"),
                       bookText(expense, "number"),
                       bookText(expense, "categoryName"),
                       {}};
        const qint64 total = toBookPaise(bookNumber(expense, "total"));
        const qint64 tax = toBookPaise(bookNumber(expense, "taxAmount"));
        v.post(category, total - tax);
        v.post(s("gst-in"), tax);
        v.post(s("expenses-unpaid"), -total);
        b.settle(v, movementsOf(s("expense"), bookText(expense, "id")), s("expenses-unpaid"));
    }

    // Cash put in or taken out is the owner's; a transfer between cash and a bank nets to nothing there.
    for (const QJsonObject &adjustment : store.records(firmId, s("fund-adjustments"))) {
        const QList<QJsonObject> movements = movementsOf(s("adjustment"), bookText(adjustment, "id"));
        const QString type = movements.isEmpty() ? s("Adjustment") : bookText(movements.first(), "type");
        b.settle(
            BookVoucher {bookText(adjustment, "date"), type, {}, bookText(adjustment, "description"), {}},
            movements, s("capital"));
    }

    // Loans: what was received and repaid moves the loan; interest and charges are expenses.
    QHash<QString, QString> loanNames;
    for (const QJsonObject &loan : store.records(firmId, s("loan-accounts"))) {
        const QString id = bookText(loan, "id");
        loanNames.insert(id, bookText(loan, "name"));
        b.define(s("loan:") + id, bookText(loan, "name"), AccountKind::Liability, 25);
        b.settle(
            BookVoucher {bookText(loan, "balanceDate"), s("Loan Received"), {}, bookText(loan, "name"), {}},
            movementsOf(s("loan"), id), s("loan:") + id);
    }
    for (const QJsonObject &txn : store.records(firmId, s("loan-transactions"))) {
        const QString loan = s("loan:") + bookText(txn, "loanAccountId");
        b.define(loan, s("Loan"), AccountKind::Liability, 25);
        const QString kind = bookText(txn, "kind");
        BookVoucher v {
            bookText(txn, "date"), s("Loan"), {}, loanNames.value(bookText(txn, "loanAccountId")), {}};
        if (kind == QLatin1String("payment")) {
            v.type = s("Loan Payment");
            v.post(s("loan-interest"), toBookPaise(bookNumber(txn, "interest")));
            v.post(loan, -toBookPaise(bookNumber(txn, "interest")));
        } else if (kind == QLatin1String("charge")) {
            v.type = s("Charges On Loan");
            v.post(s("loan-charges"), toBookPaise(bookNumber(txn, "principal")));
            v.post(loan, -toBookPaise(bookNumber(txn, "principal")));
        } else if (kind == QLatin1String("increase")) {
            v.type = s("Loan Increase");
        }
        b.settle(v, movementsOf(s("loan"), bookText(txn, "id")), loan);
    }

    // Journals post each line to the account it names, cash and bank as the cash and bank books take them.
    for (const QJsonObject &entry : store.records(firmId, s("journals"))) {
        BookVoucher v {bookText(entry, "date"),
                       s("Journal"),
                       bookText(entry, "number"),
                       bookText(entry, "description"),
                       {}};
        for (const QJsonValue &value : entry.value(s("lines")).toArray()) {
            const QJsonObject jl = value.toObject();
            const QString ledger = bookText(jl, "ledgerAccountId");
            const QString money = bookText(jl, "moneyAccount");
            QString key;
            if (!ledger.isEmpty()) {
                key = s("ledger:") + ledger;
                b.define(key, bookText(jl, "accountName"), AccountKind::Asset, 50);
            } else if (money == QLatin1String("bank")) {
                key = s("bank:") + bookText(jl, "bankAccountId");
                b.define(key, bookText(jl, "accountName"), AccountKind::Asset, 11);
            } else if (money == QLatin1String("cash")) {
                key = s("cash");
            } else {
                continue;
            }
            v.post(key, toBookPaise(bookNumber(jl, "debit")) - toBookPaise(bookNumber(jl, "credit")));
        }
        if (!v.lines.isEmpty())
            b.vouchers.append(v);
    }
    std::stable_sort(b.vouchers.begin(), b.vouchers.end(),
                     [](const BookVoucher &x, const BookVoucher &y) { return x.date < y.date; });
}

BooksStatements::~BooksStatements() = default;

namespace {

// A statement reads the running totals, the documents, the payments, expenses and journals one after
// another: all from one snapshot of the database, so that a write between two reads never makes one answer
// of two moments. Within a transaction already under way (a write's) its reads are of that one already.
class OneSnapshot
{
public:
    explicit OneSnapshot(Store &store)
        : m_store(store)
        , m_own(!store.inTransaction())
    {
        if (m_own)
            m_store.beginRead();
    }
    ~OneSnapshot()
    {
        if (m_own)
            m_store.rollback();
    }
    OneSnapshot(const OneSnapshot &) = delete;
    OneSnapshot &operator=(const OneSnapshot &) = delete;

private:
    Store &m_store;
    bool m_own;
};

} // namespace

// The documents whose money is read one by one, of every day; the others come in through the running totals.
void BooksStatements::readForBalances(const QString &from, const QString &to)
{
    m_books->totals = BooksTables(m_store).booksTotals(m_firmId, from, to);
    if (m_afterTotalsRead)
        m_afterTotalsRead();
    QMap<qint64, BookDocument> documents;
    BooksTables(m_store).documentsApart(
        m_firmId, [&documents](const BooksTables::DocumentFigures &doc) { addDocument(doc, documents); });
    read(documents.values());
}

// The documents of the period, and those whose money is read one by one (a cheque deposited within it), in
// the order written.
void BooksStatements::readForDays(const QString &from, const QString &to)
{
    m_books->totals = BooksTables(m_store).booksTotals(m_firmId, from, to);
    if (m_afterTotalsRead)
        m_afterTotalsRead();
    QMap<qint64, BookDocument> documents;
    BooksTables books(m_store);
    const auto add = [&documents](const BooksTables::DocumentFigures &doc) {
        addDocument(doc, documents);
    };
    books.documentsOfPeriod(m_firmId, from, to, add);
    books.documentsApart(m_firmId, add);
    read(documents.values());
}

QJsonArray BooksStatements::profitAndLoss(const QString &from, const QString &to, QJsonArray &rows,
                                          QJsonArray &summary)
{
    const OneSnapshot snapshot(m_store);
    readForBalances(from, to);
    const QHash<QString, qint64> balances = m_books->balances(from, to);
    qint64 income = 0;
    qint64 expenses = 0;
    for (const AccountKind kind : {AccountKind::Income, AccountKind::Expense}) {
        rows.append(statementLine(s(kindLabel(kind)), std::nullopt, true));
        qint64 sum = 0;
        for (const QString &key : m_books->ordered(balances)) {
            const BookAccount &account = m_books->accounts[key];
            if (account.kind != kind)
                continue;
            // Income as credited, expenses as debited: a return shows below zero.
            const qint64 amount = kind == AccountKind::Income ? -balances.value(key) : balances.value(key);
            rows.append(statementLine(account.name, amount));
            sum += amount;
        }
        rows.append(
            statementLine(kind == AccountKind::Income ? s("Total income") : s("Total expenses"), sum, true));
        (kind == AccountKind::Income ? income : expenses) = sum;
    }
    const qint64 profit = income - expenses;
    rows.append(statementLine(profit >= 0 ? s("Net profit") : s("Net loss"), std::llabs(profit), true));
    // The summary names the result as the table does: a loss is a loss of so much, never a profit below 0.
    summary = {
        bookFigure("Income", fromBookPaise(income), "money"),
        bookFigure("Expenses", fromBookPaise(expenses), "money"),
        bookFigure(profit >= 0 ? "Net profit" : "Net loss", fromBookPaise(std::llabs(profit)), "money")};
    return {bookColumn("particular", "Particulars", "text"), bookColumn("amount", "Amount", "money")};
}

QJsonArray BooksStatements::balanceSheet(const QString &from, const QString &to, QJsonArray &rows,
                                         QJsonArray &summary)
{
    const OneSnapshot snapshot(m_store);
    readForBalances(from, to);
    const QHash<QString, qint64> balances = m_books->balances(from, to);
    qint64 profit = 0; // of the period: what income and expenses within it leave
    for (auto it = balances.cbegin(); it != balances.cend(); ++it) {
        if (inProfitAndLoss(m_books->accounts.value(it.key()).kind))
            profit -= *it;
    }
    const auto section = [&](AccountKind kind, const char *totalLabel, qint64 extra) {
        rows.append(statementLine(s(kindLabel(kind)), std::nullopt, true));
        qint64 sum = 0;
        for (const QString &key : m_books->ordered(balances)) {
            const BookAccount &account = m_books->accounts[key];
            if (account.kind != kind)
                continue;
            // Assets as debited; liabilities and capital as credited.
            const qint64 amount = kind == AccountKind::Asset ? balances.value(key) : -balances.value(key);
            rows.append(statementLine(account.name, amount));
            sum += amount;
        }
        if (kind == AccountKind::Capital) {
            // A loss is named as one, and taken off the capital.
            rows.append(statementLine(s(extra >= 0 ? "Profit for the period" : "Loss for the period"), extra));
            sum += extra;
        }
        rows.append(statementLine(s(totalLabel), sum, true));
        return sum;
    };
    const qint64 assets = section(AccountKind::Asset, "Total assets", 0);
    const qint64 liabilities = section(AccountKind::Liability, "Total liabilities", 0);
    const qint64 capital = section(AccountKind::Capital, "Total capital", profit);
    rows.append(statementLine(s("Total liabilities and capital"), liabilities + capital, true));
    summary = {bookFigure("Total assets", fromBookPaise(assets), "money"),
               bookFigure("Liabilities and capital", fromBookPaise(liabilities + capital), "money"),
               bookFigure(profit >= 0 ? "Profit for the period" : "Loss for the period",
                          fromBookPaise(std::llabs(profit)), "money")};
    return {bookColumn("particular", "Particulars", "text"), bookColumn("amount", "Amount", "money")};
}

QJsonArray BooksStatements::trialBalance(const QString &from, const QString &to, QJsonArray &rows,
                                         QJsonArray &summary)
{
    const OneSnapshot snapshot(m_store);
    readForBalances(from, to);
    const QHash<QString, qint64> balances = m_books->balances(from, to, false);
    qint64 debits = 0;
    qint64 credits = 0;
    for (const QString &key : m_books->ordered(balances)) {
        const BookAccount &account = m_books->accounts[key];
        const qint64 amount = balances.value(key);
        QJsonObject row {{s("account"), account.name}, {s("group"), s(kindLabel(account.kind))}};
        row.insert(amount > 0 ? s("debit") : s("credit"), fromBookPaise(std::llabs(amount)));
        (amount > 0 ? debits : credits) += std::llabs(amount);
        rows.append(row);
    }
    rows.append(QJsonObject {{s("account"), s("Total")},
                             {s("debit"), fromBookPaise(debits)},
                             {s("credit"), fromBookPaise(credits)},
                             {s("_bold"), true}});
    summary = {bookFigure("Total debit", fromBookPaise(debits), "money"),
               bookFigure("Total credit", fromBookPaise(credits), "money")};
    return {bookColumn("account", "Account", "text"), bookColumn("group", "Group", "text"),
            bookColumn("debit", "Debit", "money"), bookColumn("credit", "Credit", "money")};
}

QJsonArray BooksStatements::dayBook(const QString &from, const QString &to, QByteArray &rows,
                                    QJsonArray &summary)
{
    qint64 debits = 0;
    qint64 credits = 0;
    int count = 0;
    const OneSnapshot snapshot(m_store);
    readForDays(from, to);
    // Thousands of rows: written out as they are worked out, with their keys in order as every other answer
    // writes them.
    JsonRows written;
    for (const BookVoucher &v : m_books->vouchers) {
        if (v.date < from || v.date > to)
            continue;
        ++count;
        for (const BookPosting &p : v.lines) {
            written.begin();
            written.text("account", m_books->accounts.value(p.account).name);
            if (p.amount <= 0)
                written.money("credit", fromBookPaise(std::llabs(p.amount)));
            written.text("date", v.date);
            if (p.amount > 0)
                written.money("debit", fromBookPaise(std::llabs(p.amount)));
            written.text("number", v.number);
            written.text("particular", v.particulars);
            written.text("type", v.type);
            written.end();
            (p.amount > 0 ? debits : credits) += std::llabs(p.amount);
        }
    }
    written.begin();
    written.flag("_bold");
    written.text("account", s("Total"));
    written.money("credit", fromBookPaise(credits));
    written.money("debit", fromBookPaise(debits));
    written.end();
    rows = written.finish();
    summary = {bookFigure("Vouchers", count, "number"), bookFigure("Total", fromBookPaise(debits), "money")};
    return {bookColumn("date", "Date", "date"),       bookColumn("type", "Voucher Type", "text"),
            bookColumn("number", "Number", "text"),   bookColumn("particular", "Particulars", "text"),
            bookColumn("account", "Account", "text"), bookColumn("debit", "Debit", "money"),
            bookColumn("credit", "Credit", "money")};
}

} // namespace orvane::devserver
