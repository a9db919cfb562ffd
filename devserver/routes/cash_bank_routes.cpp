/*
 * Answers requests about a firm's bank accounts, cash, cheques and loans, and checks changes to
 * them before they are stored. Cash and cheque figures are worked out from a CashBankLedger built
 * anew for the request, so no balance is held here between calls. The checking methods refuse by
 * throwing; an empty result lets the collection's own handling go on. Where a change touches dated
 * money, the books must be open on that day before anything is written.
 */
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

using namespace cash_bank;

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
    // Numbers sent as text, such as "500", are refused rather than converted.
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        throwBadRequest(QString(QLatin1String(key) + s(" must be a number.")));
    // The direction of money comes from the kind, not the sign. A payment with a principal of -500
    // would otherwise raise the loan's balance by 500.
    if (v.toDouble() < 0)
        throwBadRequest(s("Amount cannot be negative."));
    return v.toDouble();
}

// The business date of a body: absent or null is today; anything else must be a real day (yyyy-MM-dd).
QString dateIn(const QJsonObject &body)
{
    const QJsonValue v = body.value(s("date"));
    // Today is the server's local day, the same clock deposit uses to date its records.
    if (v.isUndefined() || v.isNull())
        return QDate::currentDate().toString(Qt::ISODate);
    return requireBusinessDay(s("date"), v).toString(Qt::ISODate);
}

} // namespace

CashBankRoutes::CashBankRoutes(Store &store)
    : m_store(store)
{ }

Reply CashBankRoutes::accountTransactions(const Request &request, const Caller &caller)
{
    const QString &accountId = request.segments[1];
    requireNotSalesman(caller);
    // The account is looked up under the caller's own firm, so an id that firm does not have
    // answers 404.
    const auto account = m_store.record(caller.firmId, kBanks, accountId);
    if (!account)
        throwNotFound();
    return Reply {200, CashBankFigures::accountMovements(m_store, caller.firmId, *account)};
}

Reply CashBankRoutes::cashInHand(const Request &, const Caller &caller)
{
    requireNotSalesman(caller);
    const CashBankLedger ledger(m_store, caller.firmId);
    // The balance and the list come from the same ledger, so both describe the same set of
    // movements.
    return Reply {200,
                  QJsonObject {{s("balance"), paise(ledger.total(kCash))},
                               {s("transactions"), movementsNewestFirst(ledger.ofAccount(kCash))}}};
}

Reply CashBankRoutes::cheques(const Request &, const Caller &caller)
{
    requireNotSalesman(caller);
    const CashBankLedger ledger(m_store, caller.firmId);
    QList<MoneyMovement> rows;
    for (const MoneyMovement &m : ledger.movements()) {
        // Closed cheques are listed along with open ones, as only the cheque mark is tested.
        if (m.cheque)
            rows.append(m);
    }
    return Reply {200, movementsNewestFirst(rows)};
}

// Closes a cheque by adding a deposit record that names it by source and sourceId; the record the
// cheque came with is not changed. reopen finds the deposit again by that same pair, so both
// fields must be stored exactly as the request names them.
Reply CashBankRoutes::deposit(const Request &request, const Caller &caller)
{
    const QString &source = request.segments[1];
    const QString &id = request.segments[2];
    requireNotSalesman(caller);
    const CashBankLedger ledger(m_store, caller.firmId);
    // Source and id are matched together, and the movement must be a cheque: an ordinary movement
    // with the same pair answers 404.
    const auto cheque =
        std::find_if(ledger.movements().begin(), ledger.movements().end(),
                     [&](const MoneyMovement &m) { return m.cheque && m.source == source && m.id == id; });
    if (cheque == ledger.movements().end())
        throwNotFound();
    // Keeps a cheque that the ledger counts as closed from getting a further deposit record.
    if (!cheque->open)
        throwBadRequest(s("This cheque is already closed."));
    const QString bankAccountId = request.bodyObject().value(s("bankAccountId")).toString();
    if (bankAccountId.isEmpty())
        throwBadRequest(s("Select the bank account."));
    if (!m_store.record(caller.firmId, kBanks, bankAccountId))
        throwBadRequest(s("The bank account does not exist."));
    // The deposit is dated today, whatever the cheque's own date, so it is today that must lie in
    // open books.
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

// Builds the audit entry for a deposit taken back. The amount, number and party are not in the
// deposit record, so they are looked up in the ledger. When no cheque matches, those three keep
// their defaults and the entry still carries its kind, date and id.
DeletedEntry depositEntry(Store &store, const QString &firmId, const QJsonObject &deposit)
{
    // What the deposit banked: the cheque it closed, named by the record the cheque came with.
    DeletedEntry entry;
    entry.kind = s("cheque_deposit");
    entry.date = deposit.value(s("date"));
    entry.id = deposit.value(s("id"));
    const CashBankLedger ledger(store, firmId);
    for (const MoneyMovement &m : ledger.movements()) {
        if (m.cheque && m.source == textOf(deposit, "source") && m.id == textOf(deposit, "sourceId")) {
            entry.number = m.number;
            // The sign is dropped, so a movement of -2500 is noted as 2500.
            entry.total = std::abs(m.amount);
            entry.partyName = m.name;
            break;
        }
    }
    return entry;
}

} // namespace

// Opens a cheque again by deleting the deposit that closed it. The loop does not stop at the first
// match, so every deposit naming the cheque goes, each with its own books check and audit entry.
Reply CashBankRoutes::reopen(const Request &request, const Caller &caller)
{
    const QString &source = request.segments[1];
    const QString &id = request.segments[2];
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
    // Only deposits are searched, so a source and id that name no cheque get this answer too.
    if (!found)
        throwBadRequest(s("This cheque is open already."));
    return Reply {200, QJsonObject {{s("status"), s("open")}}};
}

// Lists a loan's transactions by date with the balance after each, starting from the opening
// balance. The balance is added up as the rows are built, so the rows must be sorted first.
Reply CashBankRoutes::loanStatement(const Request &request, const Caller &caller)
{
    const QString &loanId = request.segments[1];
    requireNotSalesman(caller);
    const auto loan = m_store.record(caller.firmId, kLoans, loanId);
    if (!loan)
        throwNotFound();
    RecordQuery query;
    query.parentId = loanId;
    QList<QJsonObject> txns = m_store.findRecords(caller.firmId, kLoanTxns, query);
    // Dates are compared as text, which follows the calendar for yyyy-MM-dd. The stable sort
    // leaves transactions of the same day in the order the store gave them.
    std::stable_sort(txns.begin(), txns.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return textOf(a, "date") < textOf(b, "date");
    });
    double balance = numberOf(*loan, "openingBalance");
    QJsonArray rows;
    // The opening row comes first whatever its balanceDate, because the later balances build on
    // it.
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
        // Interest counts for payments alone; for other kinds the row shows 0 whatever the record
        // holds.
        const double interest = kind == QLatin1String("payment") ? numberOf(t, "interest") : 0;
        // Only principal moves the balance. From 10000, a payment of 1000 principal and 200
        // interest gives a row total of 1200 and a balance of 9000; a charge of 50 then makes it
        // 9050.
        balance += kind == QLatin1String("payment") ? -principal : principal;
        QJsonObject row {{s("id"), textOf(t, "id")},
                         {s("kind"), kind},
                         {s("type"), loanTransactionLabel(kind)},
                         {s("date"), textOf(t, "date")},
                         {s("principal"), paise(principal)},
                         {s("interest"), paise(interest)},
                         {s("total"), paise(principal + interest)},
                         {s("balance"), paise(balance)},
                         {s("description"), textOf(t, "description")}};
        // The key is left out, not sent empty, when the transaction names no bank account.
        if (!textOf(t, "bankAccountId").isEmpty())
            row.insert(s("bankAccountId"), textOf(t, "bankAccountId"));
        rows.append(row);
    }
    return Reply {200, rows};
}

// Checks a cash or bank adjustment before it is stored. The kind is settled first, since its
// needsBank decides which account fields must be filled and which must be empty.
std::optional<Reply> CashBankRoutes::checkAdjustment(const Request &request, const Caller &caller)
{
    requireNotSalesman(caller);
    const QJsonObject body = request.bodyObject();
    const QString kind = textOf(body, "kind");
    const AdjustmentKind *k = fundAdjustmentKind(kind);
    if (!k)
        throwBadRequest(QString(s("Unknown adjustment kind: ") + kind));
    const QJsonValue amount = body.value(s("amount"));
    // Written as a negated comparison so that a NaN is refused too. Unlike amountIn, a missing
    // amount is an error here.
    if (!amount.isDouble() || !(amount.toDouble() > 0))
        throwBadRequest(s("Amount must be greater than 0."));
    requireBooksOpen(m_store, caller.firmId, dateIn(body));
    const QString bank = textOf(body, "bankAccountId");
    const QString to = textOf(body, "toBankAccountId");
    if (kind == QLatin1String("bank_to_bank")) {
        // The empty second account is tested before the comparison, so a request naming neither
        // account is told to select one, not that the two are the same.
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
    // Empty ids are skipped because the rules above have already decided whether they may be
    // empty.
    for (const QString &id : {bank, to}) {
        if (!id.isEmpty() && !m_store.record(caller.firmId, kBanks, id))
            throwBadRequest(s("The bank account does not exist."));
    }
    return std::nullopt;
}

// Refuses to delete a bank account that is in use, either by a movement in the ledger or by a
// record that names it.
std::optional<Reply> CashBankRoutes::checkAccountRemoval(const Request &request, const Caller &caller)
{
    const QString &accountId = request.segments[1];
    // A caller without the right to write, or an id that is not found, is passed on before the
    // usage test, so this method tells such a caller nothing about the account's use.
    if (!allows(collectionDef(kBanks).write, caller) || !m_store.record(caller.firmId, kBanks, accountId))
        return std::nullopt; // the collection answers
    const CashBankLedger ledger(m_store, caller.firmId);
    bool used = !ledger.ofAccount(accountId).isEmpty();
    // A loan, loan transaction or deposit that names the account blocks the deletion even if the
    // ledger lists no movement for it. Once use is found, the remaining counts are skipped.
    for (const QString &collection : {kLoans, kLoanTxns, kDeposits})
        used = used || m_store.countRecords(caller.firmId, collection, s("bankAccountId"), accountId) > 0;
    if (used)
        throwBadRequest(s("Money has moved through this bank account, so it cannot be deleted. Delete or "
                          "change the records that use it first."));
    return std::nullopt;
}

// Deletes a loan's transactions ahead of the loan itself, so that none is left pointing to a loan
// that is gone. A transaction dated in closed books throws, and the loan is then not deleted
// either.
std::optional<Reply> CashBankRoutes::removeLoanTransactions(const Request &request, const Caller &caller)
{
    const QString &loanId = request.segments[1];
    // This must come before the loop: the method deletes records itself, so a caller whom the
    // collection would refuse must not get that far.
    if (!allows(collectionDef(kLoans).write, caller) || !m_store.record(caller.firmId, kLoans, loanId))
        return std::nullopt; // the collection answers
    RecordQuery query;
    query.parentId = loanId;
    for (const QJsonObject &t : m_store.findRecords(caller.firmId, kLoanTxns, query)) {
        requireBooksOpen(m_store, caller.firmId, textOf(t, "date"));
        m_store.deleteRecord(caller.firmId, kLoanTxns, textOf(t, "id"));
        auditDeletion(m_store, caller, *deletedEntryOf(collectionDef(kLoanTxns), t));
    }
    return std::nullopt; // the loan itself is the collection's to delete, in the same transaction
}

std::optional<Reply> CashBankRoutes::checkNewLoanTransaction(const Request &request, const Caller &caller)
{
    // The second segment is the loan's id here, and the empty last argument marks a new
    // transaction.
    checkLoanTransaction(request, caller, request.segments[1], {});
    return std::nullopt;
}

std::optional<Reply> CashBankRoutes::checkLoanTransactionEdit(const Request &request, const Caller &caller)
{
    requireNotSalesman(caller);
    const auto stored = m_store.record(caller.firmId, kLoanTxns, request.segments[1]);
    if (!stored)
        throwNotFound();
    // The second segment is the transaction's id here. Its loan is taken from the stored record,
    // not from the body, so the edit is checked against the loan it already belongs to.
    checkLoanTransaction(request, caller, textOf(*stored, "loanAccountId"), request.segments[1]);
    return std::nullopt;
}

// Holds the rules shared by new and edited loan transactions. An empty editedId means a new one;
// otherwise it names the stored transaction being replaced.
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
    // An edit has two days to check, the new one and the stored one. Without the second, a
    // transaction in closed March could be moved to open April, changing books already closed.
    if (!editedId.isEmpty()) {
        if (const auto stored = m_store.record(caller.firmId, kLoanTxns, editedId))
            requireBooksOpen(m_store, caller.firmId, textOf(*stored, "date"));
    }
    const double principal = amountIn(body, "principal");
    const double interest = amountIn(body, "interest");
    const QString bank = textOf(body, "bankAccountId");
    if (!bank.isEmpty() && !m_store.record(caller.firmId, kBanks, bank))
        throwBadRequest(s("The bank account does not exist."));
    // An increase or a charge needs a principal and has no upper limit here. Interest alone does
    // not satisfy it, and the outstanding balance is not consulted.
    if (kind != QLatin1String("payment")) {
        if (!(principal > 0))
            throwBadRequest(s("Amount must be greater than 0."));
        return;
    }
    // Either part may be zero but not both: a payment of 0 principal and 200 interest is accepted.
    if (!(principal + interest > 0))
        throwBadRequest(s("Enter the principal repaid or the interest paid."));
    const double owed = loanOutstanding(m_store, caller.firmId, *loan, editedId);
    // The margin of 0.005 absorbs rounding in the sums of doubles. With 1000.00 owed, 1000.004
    // passes and 1000.01 is refused. Interest is not held to this limit, as it does not reduce the
    // loan.
    if (principal > owed + 0.005)
        throwBadRequest(QString(s("Amount cannot be more than the ") + QString::number(paise(owed), 'f', 2)
                                + s(" outstanding.")));
}

} // namespace orvane::devserver
