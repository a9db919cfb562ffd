#include "routes/dashboard_routes.h"

#include "books/salesman_rule.h"
#include "routes/body_checks.h"
#include "routes/cash_bank_routes.h"
#include "routes/collections.h"
#include "store/books_tables.h"
#include "store/store.h"

#include <QDate>
#include <QJsonArray>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

DashboardRoutes::DashboardRoutes(Store &store)
    : m_store(store)
{ }

Reply DashboardRoutes::figures(const Request &request, const Caller &caller)
{
    const auto [from, to] = queryPeriod(request, true);

    QMap<QString, double> owed; // party -> amount; below zero: the firm owes
    double receivable = 0;
    int receivableParties = 0;
    double payable = 0;
    int payableParties = 0;
    // What is owed to the firm or by it apart from any party: one document's worth each.
    const auto alone = [&](double amount) {
        if (amount > 0.005) {
            receivable += amount;
            ++receivableParties;
        } else if (amount < -0.005) {
            payable -= amount;
            ++payableParties;
        }
    };
    QString seenBy; // the login whose documents alone are summed; empty: all of them
    if (caller.isSalesman()) {
        // A salesman: what he sees, by the rule his lists follow. The parties he sees as his parties list
        // shows them (all but their purchase side); what he sees of no party, or (kept to his own data) of
        // a party not his, as the documents and payments-in it is moved by.
        const bool ownOnly = keepsToOwnData(m_store, caller);
        QString partyScope; // the login the parties read are assigned to; empty: all of them
        if (ownOnly) {
            seenBy = caller.userId;
            partyScope = caller.userId;
        }
        const QHash<QString, double> unread = unreadMovesByParty(m_store, caller.firmId);
        for (const auto &[id, balance] : BooksTables(m_store).partyBalances(caller.firmId, partyScope))
            owed[id] = balance - unread.value(id);
        for (const BooksTables::PartyMove &move :
             BooksTables(m_store).salesMovesApart(caller.firmId, ownOnly ? caller.userId : QString())) {
            if (!move.partyId)
                alone(move.amount);
            else
                owed[*move.partyId] += move.amount;
        }
    } else {
        // Everything below is summed by the database from the indexed figures; no body but a party's is read.
        BooksTables books(m_store);
        for (const auto &[id, amount] : books.partyOpenings(caller.firmId))
            owed[id] += amount;
        // What the open documents leave owed, from the running totals the database keeps of them: by party,
        // and each document without a party on its own.
        for (const auto &[party, amount] : books.owedByParty(caller.firmId))
            owed[party] += amount;
        const BooksTables::OwedApart totals = books.owedApart(caller.firmId);
        receivable = totals.receivable;
        receivableParties = qRound(totals.receivers);
        payable = totals.payable;
        payableParties = qRound(totals.payers);
        // What a payment left unset against documents (an advance, a sum on account) settles what its party
        // owes all the same, in rupees.
        for (const QJsonObject &payment :
             m_store.findRecords(caller.firmId, QStringLiteral("payments"), RecordQuery())) {
            const QString party = payment.value(QStringLiteral("partyId")).toString();
            const double amount = payment.value(QStringLiteral("amount")).toDouble();
            if (party.isEmpty() || amount <= 0)
                continue;
            const QJsonValue base = payment.value(QStringLiteral("baseAmount"));
            const double rupees = base.isDouble() ? base.toDouble() : amount;
            const double linked =
                std::clamp(payment.value(QStringLiteral("linkedAmount")).toDouble(), 0.0, amount);
            const double free = std::round(rupees * (amount - linked) / amount * 100) / 100;
            owed[party] +=
                payment.value(QStringLiteral("type")).toString() == QLatin1String("out") ? free : -free;
        }
    }
    for (const double amount : owed)
        alone(amount);

    double salesTotal = 0;
    QJsonArray days;
    for (const auto &[date, total] : BooksTables(m_store).dailySales(caller.firmId, from, to, seenBy)) {
        const double amount = paise(total);
        salesTotal += amount;
        days.append(QJsonObject {{QStringLiteral("date"), date}, {QStringLiteral("amount"), amount}});
    }
    const bool seesBank = !caller.isSalesman();
    const int lowStock = BooksTables(m_store).lowStockItems(caller.firmId);
    QJsonObject answer {{QStringLiteral("receivable"), paise(receivable)},
                        {QStringLiteral("receivableParties"), receivableParties},
                        {QStringLiteral("payable"), paise(payable)},
                        {QStringLiteral("payableParties"), payableParties},
                        {QStringLiteral("lowStockItems"), lowStock},
                        {QStringLiteral("sales"),
                         QJsonObject {{QStringLiteral("total"), paise(salesTotal)},
                                      {QStringLiteral("from"), from},
                                      {QStringLiteral("to"), to},
                                      {QStringLiteral("daily"), days}}}};
    // A salesman's role does not see bank accounts: his answer carries no bank balance.
    if (seesBank) {
        const CashBankFigures::Balances money = CashBankFigures::balances(m_store, caller.firmId);
        answer.insert(QStringLiteral("bankBalance"), money.bank);
        answer.insert(QStringLiteral("cashInHand"), money.cash);
    }
    return Reply {200, answer};
}

} // namespace orvane::devserver
