/*
 * Checks journal entries before they are stored, guards ledger accounts that journals still use,
 * and adds balances to ledger replies. Each route does its own checks or additions and leaves the
 * storing, deleting and reading to Collections::route. Balances are not kept here: they are added
 * up again from the firm's journal lines for each successful reply. Sums run in whole paise, and
 * amounts turn back into rupees only when written out.
 */
#include "routes/journal_routes.h"

#include "http/http_types.h"
#include "routes/access.h"
#include "routes/collections.h"
#include "store/collection_defs.h"
#include "store/store.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace orvane::devserver {

namespace {

const QString kJournals = QStringLiteral("journals");
const QString kLedgers = QStringLiteral("ledger-accounts");
const QString kBankAccounts = QStringLiteral("bank-accounts");

// Money in whole paise, so that sums compare exactly.
qint64 toPaise(double amount)
{
    // Rounds to the nearest paisa: 0.1 + 0.2 is not exactly 0.3 as a double, yet both give 30
    // here.
    return std::llround(amount * 100.0);
}

QString rupeesOf(qint64 paise)
{
    return QString::number(double(paise) / 100.0, 'f', 2);
}

// A side of a line: absent, null or 0 is none; otherwise a finite number above 0 within the service's range.
std::optional<double> sideOf(const QJsonObject &line, const char *key, int position)
{
    // A text such as "100" is refused, not converted. An amount that rounds to zero paise, such as
    // 0.004, counts as no side at all, so it cannot make a line valid.
    const QJsonValue value = line.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0
        || value.toDouble() > kMaxFigure)
        throwInvalid(s("Line ") + QString::number(position) + s(": enter a valid amount."));
    if (toPaise(value.toDouble()) == 0)
        return std::nullopt;
    return value.toDouble();
}

QHash<QString, QString> namesOf(Store &store, const QString &firmId, const QString &collection)
{
    QHash<QString, QString> names;
    for (const QJsonObject &record : store.records(firmId, collection))
        names.insert(record.value(s("id")).toString(), record.value(s("name")).toString());
    return names;
}

// What a line does to the account it names: debits less credits.
double effectOf(const QJsonObject &line)
{
    // A missing side reads as 0, so a debit of 500 gives 500 and a credit of 200 gives -200.
    return line.value(s("debit")).toDouble() - line.value(s("credit")).toDouble();
}

} // namespace

JournalRoutes::JournalRoutes(Store &store, Collections &collections)
    : m_store(store)
    , m_collections(collections)
{ }

Reply JournalRoutes::create(const Request &request, const Caller &caller)
{
    return saveJournal(request, caller, std::nullopt);
}

std::optional<Reply> JournalRoutes::replace(const Request &request, const Caller &caller)
{
    // This segment is a fixed path word and not a journal id, so no reply is given instead of a
    // not found.
    if (request.segments[1] == QLatin1String("next-number"))
        return std::nullopt;
    return saveJournal(request, caller, request.segments[1]);
}

std::optional<Reply> JournalRoutes::withBalances(const Request &request, const Caller &caller)
{
    std::optional<Reply> reply = m_collections.route(request, caller);
    if (!reply)
        return std::nullopt;
    return addBalances(caller, std::move(*reply));
}

// Returns a copy of the body with its lines rebuilt and its amount worked out, or throws at the
// first problem. It reads no store, only the two maps of names by id, which must belong to the
// caller's firm.
QJsonObject checkedJournalEntry(const QJsonObject &body, const QHash<QString, QString> &ledgers,
                                const QHash<QString, QString> &banks)
{
    const QJsonValue linesValue = body.value(s("lines"));
    // toArray gives an empty array for any other type.
    const QJsonArray lines = linesValue.toArray();
    if (!linesValue.isArray() || lines.size() < 2)
        throwInvalid(s("A journal entry needs at least two lines."));
    QJsonArray stored;
    qint64 debits = 0;
    qint64 credits = 0;
    int position = 0;
    for (const QJsonValue &value : lines) {
        ++position;
        const QString prefix = s("Line ") + QString::number(position);
        if (!value.isObject())
            throwInvalid(prefix + s(": select an account."));
        const QJsonObject line = value.toObject();
        // Built from nothing, so other fields sent on a line are dropped and the account name
        // comes from the firm's records, not from the request.
        QJsonObject kept;
        const QString ledgerId = line.value(s("ledgerAccountId")).toString();
        const QString money = line.value(s("moneyAccount")).toString();
        // A ledger account wins when a line also names a money account.
        if (!ledgerId.isEmpty()) {
            if (!ledgers.contains(ledgerId))
                throwInvalid(prefix + s(": that account does not exist."));
            kept.insert(s("ledgerAccountId"), ledgerId);
            kept.insert(s("accountName"), ledgers.value(ledgerId));
        } else if (money == QLatin1String("cash")) {
            kept.insert(s("moneyAccount"), money);
            kept.insert(s("accountName"), s("Cash in hand"));
        } else if (money == QLatin1String("bank")) {
            const QString bankId = line.value(s("bankAccountId")).toString();
            if (!banks.contains(bankId))
                throwInvalid(prefix + s(": that bank account does not exist."));
            kept.insert(s("moneyAccount"), money);
            kept.insert(s("bankAccountId"), bankId);
            kept.insert(s("accountName"), banks.value(bankId));
        } else {
            throwInvalid(prefix + s(": select an account."));
        }
        const std::optional<double> debit = sideOf(line, "debit", position);
        const std::optional<double> credit = sideOf(line, "credit", position);
        // Equal means both sides are filled or neither is. A debit of 100 with a credit of 0
        // passes, since the zero counts as none.
        if (debit.has_value() == credit.has_value())
            throwInvalid(prefix + s(": enter either a debit or a credit amount."));
        // Kept to the paisa, as they are added up.
        const qint64 amount = toPaise(debit ? *debit : *credit);
        kept.insert(s("debit"), debit ? double(amount) / 100.0 : 0.0);
        kept.insert(s("credit"), credit ? double(amount) / 100.0 : 0.0);
        (debit ? debits : credits) += amount;
        stored.append(kept);
    }
    // Whole numbers make this exact: debits of 60.10 and 39.90 add up to 6010 + 3990 = 10000 and
    // match one credit of 100.00.
    if (debits != credits)
        throwInvalid(s("Debits (") + rupeesOf(debits) + s(") and credits (") + rupeesOf(credits)
               + s(") must be equal."));
    // The other fields of the body pass through unchanged, while an amount sent by the client is
    // overwritten with the debit total.
    QJsonObject entry = body;
    entry.insert(s("lines"), stored);
    entry.insert(s("amount"), double(debits) / 100.0);
    return entry;
}

QJsonObject JournalRoutes::checkedEntry(const QJsonObject &body, const QString &firmId)
{
    return checkedJournalEntry(body, namesOf(m_store, firmId, kLedgers),
                               namesOf(m_store, firmId, kBankAccounts));
}

Reply JournalRoutes::saveJournal(const Request &request, const Caller &caller,
                                 const std::optional<QString> &id)
{
    const CollectionDef &def = collectionDef(kJournals);
    // Checked before the lookup, so a caller without write access gets the same refusal whether or
    // not the journal exists.
    if (!allows(def.write, caller))
        throwForbidden();
    if (id && !m_store.record(caller.firmId, kJournals, *id))
        throwNotFound();
    // The copy keeps the path and the rest of the request, so the collection route handles it as
    // usual but stores the checked entry.
    Request checked = request;
    checked.body = checkedEntry(request.bodyObject(), caller.firmId);
    std::optional<Reply> reply = m_collections.route(checked, caller);
    if (!reply)
        throwNotFound();
    return *reply;
}

Reply JournalRoutes::removeLedger(const Request &request, const Caller &caller)
{
    const QString &id = request.segments[1];
    if (!allows(collectionDef(kLedgers).write, caller))
        throwForbidden();
    // The scan must come before the delete is passed on, or journal lines would be left naming an
    // account that is gone. The first match stops it and its number goes into the message.
    for (const QJsonObject &entry : m_store.records(caller.firmId, kJournals)) {
        for (const QJsonValue &line : entry.value(s("lines")).toArray()) {
            if (line.toObject().value(s("ledgerAccountId")).toString() == id)
                throw HttpError(409,
                                s("This account is used in journal ") + entry.value(s("number")).toString()
                                    + s(". Delete or change the entries that use it first."),
                                s("in_use"));
        }
    }
    std::optional<Reply> reply = m_collections.route(request, caller);
    if (!reply)
        throwNotFound();
    return *reply;
}

Reply JournalRoutes::addBalances(const Caller &caller, Reply reply)
{
    // Failed replies go out as they are, without a balance.
    if (reply.status < 200 || reply.status >= 300)
        return reply;
    QHash<QString, qint64> balances;
    for (const QJsonObject &entry : m_store.records(caller.firmId, kJournals)) {
        for (const QJsonValue &value : entry.value(s("lines")).toArray()) {
            const QJsonObject line = value.toObject();
            const QString ledgerId = line.value(s("ledgerAccountId")).toString();
            // Each line is rounded before it is added, so the total stays exact. Debits of 500 and
            // 250 with a credit of 200 leave 55000 paise, shown as 550; an account with more
            // credits than debits goes negative.
            if (!ledgerId.isEmpty())
                balances[ledgerId] += toPaise(effectOf(line));
        }
    }
    const auto withBalance = [&balances](QJsonObject account) {
        // An account no journal names is missing from the map and gets a balance of 0.
        account.insert(s("balance"), double(balances.value(account.value(s("id")).toString())) / 100.0);
        return account;
    };
    // The reply may hold a list of accounts or a single one, and both shapes are kept.
    const QJsonValue answer = reply.json();
    if (answer.isArray()) {
        QJsonArray accounts;
        for (const QJsonValue &value : answer.toArray())
            accounts.append(withBalance(value.toObject()));
        reply.body = accounts;
    } else if (answer.isObject()) {
        reply.body = withBalance(answer.toObject());
    }
    // Cleared only after json() has been read, so the reply carries no earlier content beside the
    // new body.
    reply.raw.clear();
    return reply;
}

} // namespace orvane::devserver
