/*
 * Keeps a small model of a firm's accounts beside the service, so that a wrongly booked write
 * shows up in the step that made it. The test notes the opening cash, bank and stock, then draws
 * one write per step; its helper usually predicts the answer and notes effects that are not read
 * back from the service later. checkBooks() fetches a snapshot through read(), rebuilds the
 * balances from single records, and returns the snapshot from which the next step picks its
 * targets. The opening figures already hold the demo's own records, so stock and money count as
 * moved only by records whose ids are in `mine`, or by the running totals the helpers keep.
 */
#include "devserver_fixture.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <random>

using namespace Qt::StringLiterals;

namespace orvane::test {
namespace {

// A seeded run of random writes, valid and not, against the demo company; after each one every identity of
// the books is worked out again from the records and compared with what the service shows.
class BooksRandomTest : public DevServerTest
{
protected:
    // Just above one hundredth, so that two amounts a cent apart still agree although neither is
    // exact as a binary double.
    static constexpr double kCent = 0.011;

    // One snapshot of the service. Helpers that predict an answer from a balance or a stock figure
    // need the snapshot taken after the last write, otherwise they predict from old numbers.
    struct Books
    {
        // Holds estimates as well as posting documents, so any sum over it has to ask posts()
        // first.
        QList<QJsonObject> documents;
        QList<QJsonObject> payments;
        QList<QJsonObject> parties;
        QHash<QString, QJsonObject> items; // products by id
        QHash<QString, QJsonObject> loans;
        // A read made while checkedSeedLoans is false also fills in the demo's loans. A loan
        // without an entry here is not checked against its rows in that round.
        QHash<QString, QJsonArray> statements; // of the loans this run made
        QHash<QString, double> inBack; // item id → what the back room holds
        QJsonObject dashboard;
        double cash = 0;
        double bank = 0;
    };

    // A missing key, a null or a value that is not a number reads as 0, so optional amounts such
    // as `tdsAmount` can be summed without asking whether they are there.
    static double num(const QJsonObject &o, const char *key)
    {
        return o.value(QLatin1String(key)).toDouble();
    }
    // A missing key or a null reads as an empty string. The checks lean on this: an empty
    // `partyId` is a document without a party, an empty `bankAccountId` is cash.
    static QString text(const QJsonObject &o, const char *key)
    {
        return o.value(QLatin1String(key)).toString();
    }
    // The four types that move balances, stock and money. The other documents, such as estimates,
    // must leave all three alone, and checkBooks() looks only at their status and conversion.
    static bool posts(const QString &type)
    {
        return type == u"sale"_s || type == u"purchase"_s || type == u"credit_note"_s
            || type == u"debit_note"_s;
    }
    // What a document does to its party's balance (what the party owes the firm).
    static double partySign(const QString &type)
    {
        // Each type that does not raise the balance gives -1, estimates included, so the sign
        // means something only together with posts(). A sale of 500 with 200 received adds 300 to
        // what the party owes; a purchase with the same figures takes 300 off.
        return type == u"sale"_s || type == u"debit_note"_s ? 1 : -1;
    }
    // What it does to stock, and to the firm's money when paid.
    static double stockSign(const QString &type)
    {
        // Goods and money run in opposite directions, so moneyMoved() negates this sign: a
        // purchase of 3 pieces paid with 100 gives +3 in stock and -100 in money.
        return type == u"purchase"_s || type == u"credit_note"_s ? 1 : -1;
    }
    // Any other mode counts as cash, an empty one too; for a document that received nothing this
    // adds 0 to cash and does no harm.
    static bool usesBank(const QString &mode)
    {
        return mode == u"bank"_s || mode == u"upi"_s || mode == u"card"_s;
    }

    QJsonArray list(const QString &path)
    {
        // The helper returns a value, so it can only use EXPECT: a failed request is recorded, the
        // reading goes on, and the test's loop stops before its next step.
        const Answer a = call("GET", path, token);
        EXPECT_EQ(a.status, 200) << path.toStdString();
        return a.array();
    }
    QJsonObject object(const QString &path) { return call("GET", path, token).object(); }

    Books read()
    {
        Books b;
        for (const QJsonValue &v : list(u"/invoices"_s))
            b.documents << v.toObject();
        for (const QJsonValue &v : list(u"/payments"_s))
            b.payments << v.toObject();
        for (const QJsonValue &v : list(u"/parties"_s))
            b.parties << v.toObject();
        for (const QJsonValue &v : list(u"/items?type=product"_s))
            b.items.insert(text(v.toObject(), "id"), v.toObject());
        for (const QJsonValue &v : list(u"/loan-accounts"_s)) {
            const QString id = text(v.toObject(), "id");
            b.loans.insert(id, v.toObject());
            // Statements of this run's loans are fetched in each read because a step may have
            // added rows to them. The demo's are fetched only while the flag is down, which saves
            // a request per loan in every step.
            if (mine.contains(id) || !checkedSeedLoans)
                b.statements.insert(id, list(u"/loan-accounts/"_s + id + u"/transactions"_s));
        }
        checkedSeedLoans = true; // the demo's own loans do not change
        // Without the id of the back room the path would name no store, so its stock is then left
        // empty and reads as 0 for each item.
        if (!back.isEmpty()) {
            for (const QJsonValue &v : list(u"/godowns/"_s + back + u"/stock"_s))
                b.inBack.insert(text(v.toObject(), "itemId"), num(v.toObject(), "quantity"));
        }
        // The range covers every day that date() can give, so a write never falls outside the
        // period asked for.
        b.dashboard = object(u"/dashboard?from=2030-01-01&to=2030-01-31"_s);
        b.cash = num(b.dashboard, "cashInHand");
        b.bank = num(b.dashboard, "bankBalance");
        return b;
    }

    // The firm's money in cash and in its banks that this run's records moved: {cash, bank}.
    QPair<double, double> moneyMoved(const Books &b)
    {
        // Documents, payments and loans are summed from the records as they stand now, so an edit
        // needs no bookkeeping and a deleted record takes its money out again by being absent.
        // Journals, expenses and fund adjustments are not read back; their effect comes from the
        // totals kept by the helpers that wrote them.
        double cash = 0, bank = 0;
        const auto add = [&](const QString &mode, double amount) {
            (usesBank(mode) ? bank : cash) += amount;
        };
        for (const QJsonObject &d : b.documents) {
            if (!mine.contains(text(d, "id")) || !posts(text(d, "type")))
                continue;
            const double sign = -stockSign(text(d, "type"));
            // When money was split, the parts say where it went and the document's own
            // `paymentMode` does not, since payIn() leaves that on cash. The single mode is used
            // only without parts; counting both would book the money twice.
            const QJsonArray parts = d.value(u"payments"_s).toArray();
            if (parts.isEmpty())
                add(text(d, "paymentMode"), sign * num(d, "received"));
            for (const QJsonValue &p : parts)
                add(text(p.toObject(), "mode"), sign * num(p.toObject(), "amount"));
        }
        for (const QJsonObject &p : b.payments) {
            if (!mine.contains(text(p, "id")))
                continue;
            // A payment out lowers the firm's money and anything else raises it. The sign is the
            // reverse of the one checkBooks() uses for the party, whose debt grows when the firm
            // pays it.
            const double sign = text(p, "type") == u"out"_s ? -1 : 1;
            const QJsonArray parts = p.value(u"parts"_s).toArray();
            if (parts.isEmpty())
                add(text(p, "paymentMode"), sign * num(p, "amount"));
            for (const QJsonValue &part : parts)
                add(text(part.toObject(), "mode"), sign * num(part.toObject(), "amount"));
        }
        for (auto it = b.loans.cbegin(); it != b.loans.cend(); ++it) {
            if (!mine.contains(it.key()))
                continue;
            // Taking a loan brings its opening amount into the account it names, or into cash when
            // it names none.
            const bool viaBank = !text(*it, "bankAccountId").isEmpty();
            (viaBank ? bank : cash) += num(*it, "openingBalance");
            for (const QJsonValue &v : b.statements.value(it.key())) {
                const QJsonObject row = v.toObject();
                // A repayment costs the firm the row's `total`, interest included, while the debt
                // in checkBooks() falls by the `principal` alone. An increase brings in its
                // principal. Other rows, such as the opening one, move nothing here because
                // `openingBalance` was already added above.
                const double moved = text(row, "kind") == u"payment"_s ? -num(row, "total")
                    : text(row, "kind") == u"increase"_s               ? num(row, "principal")
                                                                       : 0;
                (text(row, "bankAccountId").isEmpty() ? cash : bank) += moved;
            }
        }
        // Each pair is {cash, bank}. An entry is removed when its journal or expense is deleted,
        // so the maps hold just what is still in the books.
        for (const QPair<double, double> &entered : std::as_const(journals)) {
            cash += entered.first;
            bank += entered.second;
        }
        for (const QPair<double, double> &spent : std::as_const(expenses)) {
            cash -= spent.first;
            bank -= spent.second;
        }
        cash += cashAdjusted;
        bank += bankAdjusted;
        return {cash, bank};
    }

    // Reads the books and checks them; answers what it read.
    Books checkBooks(const std::string &step)
    {
        SCOPED_TRACE(step);
        const Books b = read();
        QHash<QString, double> linked; // document id → allocated by payments
        QHash<QString, double> owed; // party id → what its records say it owes
        QHash<QString, QJsonObject> byId;
        // The index has to be complete before the payments are walked, because each allocation
        // looks up its document in it.
        for (const QJsonObject &d : b.documents)
            byId.insert(text(d, "id"), d);

        for (const QJsonObject &p : b.payments) {
            // Part of a payment may stay unallocated, so the sum may be below the amount but not
            // above it. `linked` gathers the same allocations per document, to be compared with
            // that document's own `linkedAmount` further down.
            double allocated = 0;
            for (const QJsonValue &v : p.value(u"allocations"_s).toArray()) {
                const QJsonObject a = v.toObject();
                allocated += num(a, "amount");
                linked[text(a, "invoiceId")] += num(a, "amount");
                EXPECT_TRUE(byId.contains(text(a, "invoiceId")))
                    << "a payment is set against a deleted document";
                EXPECT_EQ(text(byId.value(text(a, "invoiceId")), "partyId"), text(p, "partyId"))
                    << "a payment is set against another party's document";
            }
            EXPECT_NEAR(num(p, "linkedAmount"), allocated, kCent);
            EXPECT_LE(allocated, num(p, "amount") + kCent);
            // The whole payment changes the party's balance, allocated or not. If a party owes 300
            // and pays 100, it owes 200, whichever document the 100 is set against.
            owed[text(p, "partyId")] += (text(p, "type") == u"out"_s ? 1 : -1) * num(p, "amount");
        }

        QHash<QString, double> stock; // item id → moved by this run's documents
        QHash<QString, double> inBack; // item id → moved in the back room by them
        for (const QJsonObject &d : b.documents) {
            const QString type = text(d, "type");
            const std::string number = text(d, "number").toStdString();
            if (!posts(type)) {
                // An estimate is open exactly as long as it names no document made from it. The
                // document it names must exist, so deleting a sale made from an estimate has to
                // clear this link as well.
                const QString into = text(d, "convertedInvoiceId");
                EXPECT_EQ(text(d, "status") == u"open"_s, into.isEmpty()) << number;
                if (!into.isEmpty()) {
                    EXPECT_TRUE(byId.contains(into)) << number << " is converted into nothing";
                }
                continue;
            }
            const double deducted = num(d, "tdsAmount") + num(d, "loyaltyAmount");
            EXPECT_NEAR(num(d, "linkedAmount"), linked.value(text(d, "id")), kCent) << number;
            // With a total of 1180, 500 received, nothing deducted and 180 linked from payments,
            // 500 must be left to pay.
            EXPECT_NEAR(num(d, "balance"),
                        num(d, "total") - num(d, "received") - deducted - num(d, "linkedAmount"), kCent)
                << number;
            // Half a hundredth of slack lets rounding noise pass but not a document overpaid by a
            // whole cent.
            EXPECT_GE(num(d, "balance"), -0.005) << number;
            EXPECT_LE(num(d, "received"), num(d, "total") + 0.005) << number;
            const QJsonArray parts = d.value(u"payments"_s).toArray();
            if (!parts.isEmpty()) {
                double sum = 0;
                for (const QJsonValue &p : parts)
                    sum += num(p.toObject(), "amount");
                EXPECT_NEAR(sum, num(d, "received"), kCent) << number;
            }
            // GST within the state: the halves agree, and the total is the taxable value and its tax.
            EXPECT_NEAR(num(d, "cgst"), num(d, "sgst"), kCent) << number;
            EXPECT_NEAR(num(d, "taxableAmount") + num(d, "cgst") + num(d, "sgst") + num(d, "igst")
                            + num(d, "cess") + num(d, "roundOff"),
                        num(d, "total"), kCent)
                << number;
            // Linked payments are left out on purpose: each payment was already counted in full
            // above, and taking `linkedAmount` off here would count it twice.
            owed[text(d, "partyId")] += partySign(type) * (num(d, "total") - num(d, "received") - deducted);
            // From here on only this run's documents count, since the demo's are already contained
            // in `stockAtStart`. The checks above hold for all posting documents.
            if (!mine.contains(text(d, "id")))
                continue;
            for (const QJsonValue &v : d.value(u"lines"_s).toArray()) {
                const QString item = text(v.toObject(), "itemId");
                const double moved = stockSign(type) * num(v.toObject(), "quantity");
                stock[item] += moved;
                if (text(d, "godownId") == back)
                    inBack[item] += moved;
            }
        }

        // What the dashboard owes and is owed: per party, and per document without one.
        double receivable = 0, payable = 0;
        for (const QJsonObject &d : b.documents) {
            // A document without a party shows up in no party's balance, so its own open balance
            // goes straight to one side of the dashboard. Those with a party are covered by the
            // loop below.
            if (posts(text(d, "type")) && text(d, "partyId").isEmpty() && std::abs(num(d, "balance")) > 0.005)
                (partySign(text(d, "type")) * num(d, "balance") > 0 ? receivable : payable) +=
                    num(d, "balance");
        }
        for (const QJsonObject &p : b.parties) {
            const QString id = text(p, "id");
            const double balance = num(p, "balance");
            EXPECT_NEAR(balance, num(p, "openingBalance") + owed.value(id), kCent)
                << text(p, "name").toStdString();
            // The party's statement ends on its balance (read again whenever the balance moved).
            if (!partyBalances.contains(id) || std::abs(partyBalances.value(id) - balance) > 0.005) {
                const QJsonArray statement = list(u"/parties/"_s + id + u"/transactions"_s);
                if (!statement.isEmpty()) {
                    EXPECT_NEAR(num(statement.last().toObject(), "balance"), balance, kCent)
                        << text(p, "name").toStdString();
                }
                partyBalances.insert(id, balance);
            }
            (balance > 0 ? receivable : payable) += std::abs(balance) > 0.005 ? std::abs(balance) : 0;
        }
        EXPECT_NEAR(num(b.dashboard, "receivable"), receivable, kCent);
        EXPECT_NEAR(num(b.dashboard, "payable"), payable, kCent);

        for (const QString &item : products) {
            const QJsonObject stored = b.items.value(item);
            // Transfers are missing here because they only move goods between stores. Starting
            // from 20, a sale of 3 out of the back room, an adjustment of +2 and a transfer of 5
            // to the back leave 19 in all, and 5 - 3 = 2 in the back room.
            EXPECT_NEAR(num(stored, "stockQty"),
                        stockAtStart.value(item) + stock.value(item) + adjusted.value(item), 1e-6);
            // The main store holds what the named stores do not; the back room what moved into it.
            EXPECT_NEAR(b.inBack.value(item), transferred.value(item) + inBack.value(item), 1e-6);
        }

        for (auto it = b.statements.cbegin(); it != b.statements.cend(); ++it) {
            const QJsonArray &statement = it.value();
            const QJsonObject loan = b.loans.value(it.key());
            // The debt starts from `openingBalance`, so an `opening` row adds 0, otherwise the
            // first amount would count double. A loan of 3000 with 500 of principal repaid and 20
            // of interest stands at 2500.
            double owes = num(loan, "openingBalance");
            for (const QJsonValue &v : statement) {
                const QString kind = text(v.toObject(), "kind");
                owes += kind == u"payment"_s ? -num(v.toObject(), "principal")
                    : kind == u"opening"_s   ? 0
                                             : num(v.toObject(), "principal");
            }
            EXPECT_NEAR(num(loan, "balance"), owes, kCent);
            EXPECT_NEAR(num(statement.last().toObject(), "balance"), owes, kCent);
        }

        const auto [cashMoved, bankMoved] = moneyMoved(b);
        // The opening figures were read before the first random write, so everything added to them
        // must come from this run's own writes.
        EXPECT_NEAR(b.cash, cashAtStart + cashMoved, kCent);
        EXPECT_NEAR(b.bank, bankAtStart + bankMoved, kCent);

        // The statements of the books: every voucher balances, and they hold the cash the books hold.
        const QString year = u"?from=2030-01-01&to=2030-12-31"_s;
        // The totals are expected in the last row of the report. The range is the whole year,
        // which includes every date the run writes.
        const QJsonObject total =
            object(u"/reports/trial-balance"_s + year)[u"rows"_s].toArray().last().toObject();
        EXPECT_NEAR(num(total, "debit"), num(total, "credit"), kCent);
        QHash<QString, double> sheet;
        for (const QJsonValue &row : object(u"/reports/balance-sheet"_s + year)[u"rows"_s].toArray())
            sheet.insert(text(row.toObject(), "particular"), num(row.toObject(), "amount"));
        EXPECT_NEAR(sheet.value(u"Total assets"_s), sheet.value(u"Total liabilities and capital"_s), kCent);
        // Ties the balance sheet to the dashboard: both must show the same cash, although they
        // come from different requests.
        EXPECT_NEAR(sheet.value(u"Cash in hand"_s), b.cash, kCent);
        return b;
    }

    // --- Random choices ------------------------------------------------------------------------------------

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(rng); }
    // pick(100) gives 0 to 99, so chance(0) never holds and chance(100) always does.
    bool chance(int percent) { return pick(100) < percent; }
    template<typename T>
    const T &any(const QList<T> &from)
    {
        // The list must not be empty. Callers test for that first or pass lists filled at the
        // start of the test.
        return from.at(pick(int(from.size())));
    }
    // Days run from 1 to 28 and are padded to two digits: a pick of 4 gives 2030-01-05.
    QString date() { return u"2030-01-%1"_s.arg(1 + pick(28), 2, 10, QLatin1Char('0')); }

    // Lines of whole quantities and prices at rates whose tax comes to whole paise: the total is exact.
    QJsonArray lines(double &total)
    {
        // Three pieces at 75 and 18 percent give 3 * 75 * 118 / 100 = 265.5. The product is formed
        // in integers before the division, and the last rounding removes what the sum of doubles
        // may have added. `total` is reset first, so the caller's old value does not matter.
        QJsonArray out;
        total = 0;
        const int count = 1 + pick(2);
        for (int i = 0; i < count; ++i) {
            const int quantity = 1 + pick(4);
            const int price = 50 + pick(600);
            const int rate = QList<int> {0, 5, 12, 18}.at(pick(4));
            total += quantity * price * (100 + rate) / 100.0;
            out.append(QJsonObject {{u"itemId"_s, any(products)},
                                    {u"name"_s, u"Goods"_s},
                                    {u"quantity"_s, quantity},
                                    {u"price"_s, price},
                                    {u"discountPct"_s, 0},
                                    {u"gstRate"_s, rate}});
        }
        total = std::round(total * 100) / 100;
        return out;
    }

    // Money of an amount in cash, into the bank, or split between the two.
    void payIn(QJsonObject &body, double amount, const char *modeKey, const char *partsKey)
    {
        // 0 is all cash, 1 is UPI into the bank and 2 is a split. In a split the top-level mode
        // stays on cash and only the parts tell the truth.
        const int how = pick(3);
        body.insert(QLatin1String(modeKey), how == 1 ? u"upi"_s : u"cash"_s);
        if (how == 1)
            body.insert(u"bankAccountId"_s, bank);
        // Below 2 the rounded-down half would be 0 and the cash part would hold nothing, so such
        // an amount stays undivided. An amount of 75 becomes 37 in cash and 38 in the bank; the
        // second part is the remainder, so the two add up to the amount.
        if (how == 2 && amount >= 2) {
            const double first = std::floor(amount / 2);
            body.insert(QLatin1String(partsKey),
                        QJsonArray {QJsonObject {{u"mode"_s, u"cash"_s}, {u"amount"_s, first}},
                                    QJsonObject {{u"mode"_s, u"bank"_s},
                                                 {u"bankAccountId"_s, bank},
                                                 {u"amount"_s, std::round((amount - first) * 100) / 100}}});
        }
    }

    // Only an answer of 500 or above fails here; whether a refusal was right is for the caller to
    // judge. Any id returned by a successful POST goes into `mine`, which is how a new record
    // starts to count in the checks. The ids of deleted records stay there, as the set is only
    // used to filter what was read.
    Answer write(const QByteArray &method, const QString &path, const QJsonObject &body = {})
    {
        const Answer a = body.isEmpty() ? call(method, path, token) : call(method, path, token, body);
        EXPECT_LT(a.status, 500) << method.constData() << ' ' << path.toStdString();
        if (a.status < 300 && method == "POST" && !idOf(a).isEmpty())
            mine.insert(idOf(a));
        return a;
    }

    // Writes a valid or broken document; `expectRefused` says which.
    std::string newDocument()
    {
        // Sale is listed twice, so two documents in five are sales.
        static const QStringList types {u"sale"_s, u"sale"_s, u"purchase"_s, u"credit_note"_s,
                                        u"debit_note"_s};
        const QString type = any(types);
        double total = 0;
        QJsonArray goods = lines(total);
        QJsonObject body {{u"type"_s, type},
                          {u"partyId"_s, any(parties)},
                          {u"invoiceDate"_s, date()},
                          {u"roundOff"_s, false},
                          {u"lines"_s, goods}};
        if (chance(30))
            body.insert(u"godownId"_s, back);
        bool broken = false;
        // One draw decides the fault, in bands of six: 0 to 5, 6 to 11, 12 to 17 and 18 to 23. The
        // last two need money received, so with nothing received they leave a valid document.
        const int fault = pick(100);
        // Rounded down to a whole amount and at most 100 percent of the total, so it never exceeds
        // it: 40 percent of 265.5 is 106.2 and becomes 106.
        double received = chance(50) ? 0 : std::floor(total * pick(101) / 100);
        if (fault < 6) { // a line of nothing
            QJsonObject first = goods.at(0).toObject();
            first.insert(u"quantity"_s, 0);
            goods.replace(0, first);
            body.insert(u"lines"_s, goods);
            broken = true;
        } else if (fault < 12) { // more than the total
            received = total + 1 + pick(100);
            broken = true;
        }
        body.insert(u"received"_s, received);
        payIn(body, received, "paymentMode", "payments");
        // These two faults have to come after payIn(), since they overwrite the mode, account and
        // parts that it put into the body.
        if (fault >= 12 && fault < 18 && received > 0) { // by UPI into no account
            body.insert(u"paymentMode"_s, u"upi"_s);
            body.remove(u"bankAccountId"_s);
            body.remove(u"payments"_s);
            broken = true;
        } else if (fault >= 18 && fault < 24 && received > 0) { // parts short of what was received
            body.insert(u"payments"_s,
                        QJsonArray {QJsonObject {{u"mode"_s, u"cash"_s}, {u"amount"_s, received / 2}}});
            broken = true;
        }
        const Answer a = write("POST", u"/invoices"_s, body);
        // Compared in both directions: a broken document that is taken fails the test just like a
        // valid one that is refused.
        EXPECT_EQ(a.status < 300, !broken) << a.errorMessage().toStdString();
        return "new " + type.toStdString() + (broken ? " (broken)" : "");
    }

    std::string editDocument(const QJsonObject &stored)
    {
        // The edit sends back the record as it was read, changed in one respect. The keys removed
        // below are not sent, so the stored balance, links and status cannot be passed off as
        // input.
        QJsonObject body = stored;
        for (const char *key :
             {"id", "balance", "linkedAmount", "paymentLabel", "status", "createdAt", "updatedAt"})
            body.remove(QLatin1String(key));
        double total = std::round(num(stored, "total") * 100) / 100;
        // 0 gives new lines and through them a new `total`, 1 another party, 2 another store, 3
        // another amount received.
        const int change = pick(4);
        if (change == 0)
            body.insert(u"lines"_s, lines(total));
        else if (change == 1)
            body.insert(u"partyId"_s, any(parties));
        else if (change == 2)
            body.insert(u"godownId"_s, chance(50) ? QJsonValue(back) : QJsonValue(u"main"_s));
        double received = num(stored, "received");
        // New lines may bring the total below what was received. The amount is then drawn again,
        // so that the linked payments alone decide whether the edit fits. The old parts and
        // account go first because payIn() only adds keys and would leave them standing.
        if (change == 3 || received > total) {
            received = std::floor(total * pick(101) / 100);
            body.remove(u"payments"_s);
            body.remove(u"bankAccountId"_s);
            body.insert(u"received"_s, received);
            payIn(body, received, "paymentMode", "payments");
        }
        // Payments set against it stay only while it keeps its party; they must still fit.
        const double stays =
            text(body, "partyId") == text(stored, "partyId") ? num(stored, "linkedAmount") : 0;
        // With a total of 500, 200 received and 250 linked, 50 is left and the edit must be taken;
        // with a new total of 400 it is -50 and must be refused. A result within half a hundredth
        // of zero may go either way, since rounding could decide it. If the party changes, its
        // payments no longer count and `stays` is 0.
        const double room = total - received - stays;
        const Answer a = write("PUT", u"/invoices/"_s + text(stored, "id"), body);
        if (room < -0.005) {
            EXPECT_EQ(a.status, 400) << "an edit below the linked payments was taken";
        } else if (room > 0.005) {
            EXPECT_EQ(a.status, 200) << a.errorMessage().toStdString();
        }
        return "edit " + text(stored, "number").toStdString() + " (" + std::to_string(change) + ")";
    }

    std::string newPayment(const Books &b)
    {
        const QString party = any(parties);
        const QString type = chance(60) ? u"in"_s : u"out"_s;
        double amount = 100 + pick(2000);
        QJsonArray allocations;
        double allocated = 0;
        bool broken = false;
        for (const QJsonObject &d : b.documents) {
            // Money coming in settles what the party owes, sales and debit notes; money going out
            // settles purchases and credit notes.
            const bool settles =
                type == u"in"_s ? partySign(text(d, "type")) > 0 : partySign(text(d, "type")) < 0;
            if (text(d, "partyId") != party || !posts(text(d, "type")) || !settles || num(d, "balance") <= 0
                || !chance(50))
                continue;
            // The share is capped by what the document still needs and by what is left of the
            // payment; the loop ends once the payment is used up.
            double share = std::min(num(d, "balance"), amount - allocated);
            if (share <= 0)
                break;
            if (chance(10)) { // more than is left to pay
                // The payment grows along with the share, so the only thing wrong is that the
                // document gets more than it needs. With a balance of 300 and an amount of 500,
                // the share becomes 310 and the amount 820.
                share = num(d, "balance") + 10;
                amount += 10 + share;
                broken = true;
            }
            allocations.append(QJsonObject {{u"invoiceId"_s, d.value(u"id"_s)}, {u"amount"_s, share}});
            allocated += share;
        }
        QJsonObject body {{u"type"_s, type},
                          {u"partyId"_s, party},
                          {u"paymentDate"_s, date()},
                          {u"amount"_s, amount},
                          {u"allocations"_s, allocations}};
        payIn(body, amount, "paymentMode", "parts");
        if (!broken && chance(5)) { // by card into no account
            // The parts have to go as well, as they could otherwise name an account for the money.
            body.insert(u"paymentMode"_s, u"card"_s);
            body.remove(u"bankAccountId"_s);
            body.remove(u"parts"_s);
            broken = true;
        }
        const Answer a = write("POST", u"/payments"_s, body);
        EXPECT_EQ(a.status < 300, !broken) << a.errorMessage().toStdString();
        return "payment " + type.toStdString() + (broken ? " (broken)" : "");
    }

    std::string transfer(const Books &b)
    {
        const QString item = any(products);
        const bool toBack = chance(60);
        const double quantity = 1 + pick(6);
        const double inBack = b.inBack.value(item);
        // The main store holds the total less the back room: of 20 pieces with 5 in the back, 15
        // can be moved there and 5 can come out. In the request a null store id stands for the
        // main store.
        const double available = toBack ? num(b.items.value(item), "stockQty") - inBack : inBack;
        const Answer a = write("POST", u"/godowns/transfer"_s,
                               QJsonObject {{u"itemId"_s, item},
                                            {u"fromGodownId"_s, toBack ? QJsonValue() : QJsonValue(back)},
                                            {u"toGodownId"_s, toBack ? QJsonValue(back) : QJsonValue()},
                                            {u"quantity"_s, quantity},
                                            {u"date"_s, date()}});
        EXPECT_EQ(a.status == 201, quantity <= available + 1e-9) << a.errorMessage().toStdString();
        // Only a transfer that was taken is noted, with a minus when goods leave the back room.
        if (a.status == 201)
            transferred[item] += toBack ? quantity : -quantity;
        return "transfer";
    }

    std::string loanWrite(const Books &b)
    {
        // Only loans present in the last snapshot are offered, so one that was deleted is not
        // picked again although its id is still in `mine`.
        QStringList live;
        for (auto it = b.loans.cbegin(); it != b.loans.cend(); ++it) {
            if (mine.contains(it.key()))
                live << it.key();
        }
        live.sort(); // the same pick on every run, whatever the hash order
        if (live.isEmpty() || chance(25)) {
            QJsonObject body {{u"name"_s, u"Loan %1"_s.arg(pick(1000))},
                              {u"openingBalance"_s, 1000 + pick(5000)},
                              {u"balanceDate"_s, u"2030-01-01"_s}};
            if (chance(50))
                body.insert(u"bankAccountId"_s, bank);
            EXPECT_EQ(write("POST", u"/loan-accounts"_s, body).status, 201);
            return "new loan";
        }
        const QString loan = any(live);
        if (chance(25)) {
            // Nothing has to be undone by hand: the loan is absent from the next read, and its
            // opening amount and rows drop out of moneyMoved() with it.
            EXPECT_EQ(write("DELETE", u"/loan-accounts/"_s + loan).status, 200);
            return "delete loan";
        }
        const bool repay = chance(70);
        QJsonObject body {{u"kind"_s, repay ? u"payment"_s : u"increase"_s},
                          {u"principal"_s, 100 + pick(1500)},
                          {u"interest"_s, repay ? pick(50) : 0},
                          {u"date"_s, date()}};
        if (chance(50))
            body.insert(u"bankAccountId"_s, bank);
        const Answer a = write("POST", u"/loan-accounts/"_s + loan + u"/transactions"_s, body);
        // Only the principal is held against the debt, not the interest. An increase always fits.
        const bool fits = !repay || num(body, "principal") <= num(b.loans.value(loan), "balance") + 0.005;
        EXPECT_EQ(a.status < 300, fits) << a.errorMessage().toStdString();
        return repay ? "loan payment" : "loan increase";
    }

    std::string moneyWrite()
    {
        const int kind = pick(3);
        const double amount = 50 + pick(500);
        QJsonObject body {{u"amount"_s, amount}, {u"date"_s, date()}};
        body.insert(u"kind"_s, kind == 0 ? u"cash_to_bank"_s : kind == 1 ? u"bank_to_cash"_s : u"cash_add"_s);
        if (kind < 2)
            body.insert(u"bankAccountId"_s, bank);
        if (write("POST", u"/fund-adjustments"_s, body).status == 201) {
            // Kind 0 takes cash to the bank, 1 brings it back and 2 adds cash from outside, so
            // only the last changes the sum of both. An amount of 80 with kind 1 gives +80 in cash
            // and -80 in the bank. A refused adjustment leaves both totals as they were.
            cashAdjusted += kind == 0 ? -amount : amount;
            bankAdjusted += kind == 0 ? amount : kind == 1 ? -amount : 0;
        }
        return "fund adjustment";
    }

    // An expense paid in cash, by UPI, or by UPI into no account; or one of this run's expenses deleted.
    std::string expenseWrite()
    {
        if (!expenses.isEmpty() && chance(30)) {
            QStringList made = expenses.keys();
            made.sort(); // the same pick on every run, whatever the hash order
            const QString id = any(made);
            EXPECT_EQ(write("DELETE", u"/expenses/"_s + id).status, 200);
            expenses.remove(id);
            return "delete expense";
        }
        // 0 to 5 pays in cash, 6 to 8 by UPI into the bank, and 9 by UPI without an account, which
        // must be refused.
        const int how = pick(10);
        QJsonObject body {
            {u"categoryId"_s, category},
            {u"expenseDate"_s, date()},
            {u"roundOff"_s, false},
            {u"pricesIncludeTax"_s, false},
            {u"paymentMode"_s, how < 6 ? u"cash"_s : u"upi"_s},
            {u"lines"_s,
             QJsonArray {QJsonObject {
                 {u"name"_s, u"Fuel"_s}, {u"quantity"_s, 1 + pick(3)}, {u"price"_s, 10 + pick(300)}}}}};
        if (how >= 6 && how < 9)
            body.insert(u"bankAccountId"_s, bank);
        const Answer a = write("POST", u"/expenses"_s, body);
        EXPECT_EQ(a.status < 300, how < 9) << a.errorMessage().toStdString();
        if (a.status < 300) {
            // The total comes from the service's answer. The checks on cash and bank then test
            // that just this amount left the account that paid.
            const double total = num(a.object(), "total");
            expenses.insert(idOf(a),
                            how < 6 ? QPair<double, double> {total, 0} : QPair<double, double> {0, total});
        }
        return how < 9 ? "expense" : "expense (broken)";
    }

    // A journal bringing capital into cash or the bank, or taking drawings out; one that does not balance;
    // or one of this run's journals deleted.
    std::string journalWrite()
    {
        if (!journals.isEmpty() && chance(30)) {
            QStringList made = journals.keys();
            made.sort(); // the same pick on every run, whatever the hash order
            const QString id = any(made);
            EXPECT_EQ(write("DELETE", u"/journals/"_s + id).status, 200);
            journals.remove(id);
            return "delete journal";
        }
        const double amount = 100 + pick(900);
        const bool in = chance(60);
        const bool viaBank = chance(50);
        const bool broken = chance(10);
        // The money side is a debit when capital comes in and a credit when it is drawn out; the
        // capital account takes the opposite side.
        QJsonObject money {{u"moneyAccount"_s, viaBank ? u"bank"_s : u"cash"_s}};
        if (viaBank)
            money.insert(u"bankAccountId"_s, bank);
        money.insert(in ? u"debit"_s : u"credit"_s, amount);
        const QJsonObject other {{u"ledgerAccountId"_s, capital},
                                 {in ? u"credit"_s : u"debit"_s, amount + broken}};
        const Answer a = write("POST", u"/journals"_s,
                               QJsonObject {{u"date"_s, date()},
                                            {u"description"_s, u"Capital"_s},
                                            {u"lines"_s, QJsonArray {money, other}}});
        EXPECT_EQ(a.status < 300, !broken) << a.errorMessage().toStdString();
        if (a.status < 300) {
            const double moved = in ? amount : -amount;
            journals.insert(idOf(a),
                            viaBank ? QPair<double, double> {0, moved} : QPair<double, double> {moved, 0});
        }
        return broken ? "journal (broken)" : "journal";
    }

    std::string stockWrite()
    {
        const QString item = any(products);
        const bool add = chance(50);
        const double quantity = 1 + pick(5);
        // A refused adjustment is accepted and leaves `adjusted` alone. No store is named, and the
        // checks expect the change in the item's total but not in the back room.
        if (write("POST", u"/items/"_s + item + u"/adjust"_s,
                  QJsonObject {{u"type"_s, add ? u"add"_s : u"reduce"_s},
                               {u"quantity"_s, quantity},
                               {u"date"_s, date()}})
                .status
            == 201)
            adjusted[item] += add ? quantity : -quantity;
        return "stock adjustment";
    }

    std::string conversion(const Books &b)
    {
        // Open estimates of the demo are candidates too, since the filter does not ask for `mine`.
        QList<QJsonObject> open;
        for (const QJsonObject &d : b.documents) {
            if (text(d, "type") == u"estimate"_s && text(d, "status") == u"open"_s)
                open << d;
        }
        double total = 0;
        if (open.isEmpty() || chance(40)) {
            // An estimate must move nothing, so its total is not used; the next checkBooks() shows
            // whether balances, stock and money stayed put.
            write("POST", u"/invoices"_s,
                  QJsonObject {{u"type"_s, u"estimate"_s},
                               {u"partyId"_s, any(parties)},
                               {u"invoiceDate"_s, date()},
                               {u"lines"_s, lines(total)}});
            return "estimate";
        }
        const QJsonObject estimate = any(open);
        // The sale takes over the estimate's party and lines and names it in `fromDocumentId`.
        // Nothing is received, so only stock and the party's balance move, and the next check
        // wants the estimate closed and linked to a document that exists.
        const Answer a = write("POST", u"/invoices"_s,
                               QJsonObject {{u"type"_s, u"sale"_s},
                                            {u"fromDocumentId"_s, estimate.value(u"id"_s)},
                                            {u"partyId"_s, estimate.value(u"partyId"_s)},
                                            {u"invoiceDate"_s, date()},
                                            {u"received"_s, 0},
                                            {u"paymentMode"_s, u"cash"_s},
                                            {u"roundOff"_s, false},
                                            {u"lines"_s, estimate.value(u"lines"_s)}});
        EXPECT_EQ(a.status, 201) << a.errorMessage().toStdString();
        return "conversion";
    }

    // The fixed seed lets a failing step be reached again. The generator's sequence is laid down
    // by the standard but the distribution's is not, so another standard library may give a
    // different run.
    std::mt19937 rng {20261215};
    bool checkedSeedLoans = false;
    QHash<QString, double> partyBalances; // as last checked against the party's statement
    QString token;
    QString bank;
    QString back;
    QList<QString> parties;
    QList<QString> products;
    // Filled by write() alone, for all kinds of records. What the test sets up through call(),
    // such as the back room and the capital account, is not in it.
    QSet<QString> mine; // what this run made
    QHash<QString, double> stockAtStart;
    // Adjustments and transfers are not read back from the service, so these sums are the only
    // record of them; they change only after a 201.
    QHash<QString, double> adjusted;
    QHash<QString, double> transferred; // into the back room
    QString category; // of expenses
    QString capital; // the ledger account journals set money against
    QHash<QString, QPair<double, double>> journals; // this run's journals: {cash, bank} brought in
    QHash<QString, QPair<double, double>> expenses; // this run's expenses: {cash, bank} spent
    double cashAtStart = 0;
    double bankAtStart = 0;
    double cashAdjusted = 0;
    double bankAdjusted = 0;
};

TEST_F(BooksRandomTest, EveryIdentityOfTheBooksHoldsAfterEachOfManyRandomWrites)
{
    token = ownerToken();
    bank = call("GET", u"/bank-accounts"_s, token).array().at(0).toObject().value(u"id"_s).toString();
    // The answer to this POST is used as a list of stores whose last entry is the new one. The
    // back room has to exist before the first read, which fetches its stock.
    back = call("POST", u"/godowns"_s, token, QJsonObject {{u"name"_s, u"Back Room"_s}})
               .array()
               .last()
               .toObject()
               .value(u"id"_s)
               .toString();
    category = idOf(call("POST", u"/expense-categories"_s, token, QJsonObject {{u"name"_s, u"Fuel"_s}}));
    for (const QJsonValue &v : call("POST", u"/ledger-accounts"_s, token,
                                    QJsonObject {{u"name"_s, u"Owner's Capital"_s}, {u"type"_s, u"equity"_s}})
                                   .array()) {
        if (text(v.toObject(), "name") == u"Owner's Capital"_s)
            capital = text(v.toObject(), "id");
    }
    // Journals need this account on their second side, so without it the run would be pointless
    // and stops here.
    ASSERT_FALSE(capital.isEmpty());
    const Books start = read();
    // The read above raised the flag without anything being checked. Lowering it makes
    // checkBooks("start") fetch the demo's loan statements once more and test them.
    checkedSeedLoans = false;
    for (const QJsonObject &p : start.parties)
        parties << text(p, "id");
    for (auto it = start.items.cbegin(); it != start.items.cend(); ++it) {
        products << it.key();
        stockAtStart.insert(it.key(), num(*it, "stockQty"));
    }
    // By name, not by id: ids differ from run to run, and the picks must not.
    std::sort(products.begin(), products.end(), [&](const QString &a, const QString &b) {
        return text(start.items.value(a), "name") < text(start.items.value(b), "name");
    });
    // These figures have to be in place before the first checkBooks(), which measures cash and
    // bank from them.
    cashAtStart = start.cash;
    bankAtStart = start.bank;
    Books b = checkBooks("start");

    // Each step costs about ten requests of checks; two hundred steps reach every kind of write many times.
    constexpr int kSteps = 200;
    // The loop ends after the first step with a failure, so the trace names the write that upset
    // the books and not later ones that suffer from it.
    for (int step = 0; step < kSteps && !HasFailure(); ++step) {
        // Gathered afresh from the last snapshot in each step, so that a deleted record cannot be
        // picked for an edit or a second deletion.
        QList<QJsonObject> documents, payments;
        for (const QJsonObject &d : b.documents) {
            if (mine.contains(text(d, "id")) && posts(text(d, "type")))
                documents << d;
        }
        for (const QJsonObject &p : b.payments) {
            if (mine.contains(text(p, "id")))
                payments << p;
        }
        std::string what;
        const int roll = pick(100);
        // As long as the run has no posting document of its own, each step makes one; the two
        // branches below need a list that is not empty.
        if (roll < 25 || documents.isEmpty())
            what = newDocument();
        else if (roll < 36)
            what = editDocument(any(documents));
        else if (roll < 42) {
            const QJsonObject d = any(documents);
            // Payments set against the document stay but must lose their allocation to it, which
            // the next check finds by looking up each allocated document.
            EXPECT_EQ(write("DELETE", u"/invoices/"_s + text(d, "id")).status, 200);
            what = "delete " + text(d, "number").toStdString();
        } else if (roll < 55)
            what = newPayment(b);
        else if (roll < 59 && !payments.isEmpty()) {
            // With no payment of this run to delete, rolls 55 to 58 fall through to the transfer
            // below.
            EXPECT_EQ(write("DELETE", u"/payments/"_s + text(any(payments), "id")).status, 200);
            what = "delete payment";
        } else if (roll < 65)
            what = transfer(b);
        else if (roll < 70)
            what = conversion(b);
        else if (roll < 77)
            what = loanWrite(b);
        else if (roll < 82)
            what = moneyWrite();
        else if (roll < 88)
            what = expenseWrite();
        else if (roll < 93)
            what = journalWrite();
        else if (roll < 97)
            what = stockWrite();
        else if (list(u"/bank-accounts/"_s + bank + u"/transactions"_s).size() > 1) {
            // The bank account money moved through stays.
            EXPECT_EQ(write("DELETE", u"/bank-accounts/"_s + bank).status, 400);
            what = "delete the bank account";
        } else {
            // Reached for the last three rolls while the account's list has at most one entry,
            // when a refusal cannot be counted on; the step then writes a document instead.
            what = newDocument();
        }
        // The new snapshot replaces the old one, so the next step predicts from the books as this
        // write left them.
        b = checkBooks(std::to_string(step) + ": " + what);
    }
}

} // namespace
} // namespace orvane::test
