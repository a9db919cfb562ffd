#include "routes/dashboard_routes.h"

#include "books/salesman_rule.h"
#include "routes/body_checks.h"
#include "routes/cash_bank_routes.h"
#include "routes/collections.h"
#include "store/store.h"

#include <QDate>
#include <QJsonArray>
#include <QMap>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace orvane::devserver {

DashboardRoutes::DashboardRoutes(Store &store)
    : m_store(store)
{ }

std::optional<Reply> DashboardRoutes::route(const Request &request, const Caller &caller)
{
    if (request.segments != QStringList {QStringLiteral("dashboard")}
        || request.method != QLatin1String("GET"))
        return std::nullopt;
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
    QString documentScope;
    QVariantList documentValues;
    if (caller.isSalesman()) {
        // A salesman: what he sees, by the rule his lists follow. The parties he sees as his parties list
        // shows them (all but their purchase side); what he sees of no party, or (kept to his own data) of
        // a party not his, as the documents and payments-in it is moved by.
        const bool ownOnly = keepsToOwnData(m_store, caller);
        QVariantList partyValues {caller.firmId};
        QString partyScope;
        if (ownOnly) {
            documentScope = QStringLiteral(" AND ") + seenByCondition(QStringLiteral("records"));
            documentValues = {caller.userId, caller.firmId, caller.userId};
            partyScope = QStringLiteral(" AND assigned_to = ?");
            partyValues.append(caller.userId);
        }
        const QHash<QString, double> unread = unreadMovesByParty(m_store, caller.firmId);
        QSqlQuery parties = m_store.exec(
            QStringLiteral("SELECT id, json_extract(body, '$.balance') FROM records WHERE firm_id = ? AND "
                           "collection = 'parties'")
                + partyScope,
            partyValues);
        while (parties.next()) {
            const QString id = parties.value(0).toString();
            owed[id] = parties.value(1).toDouble() - unread.value(id);
        }
        QString others = QStringLiteral(" AND party_id IS NULL");
        QVariantList otherValues {caller.firmId};
        if (ownOnly) {
            others = QStringLiteral(" AND created_by = ? AND (party_id IS NULL OR party_id NOT IN (SELECT "
                                    "assigned.id FROM records AS assigned WHERE assigned.firm_id = ? AND "
                                    "assigned.collection = 'parties' AND assigned.assigned_to = ?))");
            otherValues += QVariantList {caller.userId, caller.firmId, caller.userId};
        }
        QSqlQuery entered = m_store.exec(
            QStringLiteral(
                "SELECT party_id, CASE WHEN collection = 'payments' THEN -IFNULL(amount_paid, 0) "
                "ELSE (CASE kind WHEN 'sale' THEN 1 ELSE -1 END) * (IFNULL(amount_total, 0) - "
                "IFNULL(amount_paid, 0)) END FROM records WHERE firm_id = ? AND ((collection = "
                "'invoices' AND (kind = 'sale' OR kind = 'credit_note')) OR (collection = 'payments' "
                "AND kind = 'in'))")
                + others,
            otherValues);
        while (entered.next()) {
            if (entered.value(0).isNull())
                alone(entered.value(1).toDouble());
            else
                owed[entered.value(0).toString()] += entered.value(1).toDouble();
        }
    } else {
        // Everything below is summed by the database from the indexed figures; no body but a party's is read.
        QSqlQuery openings = m_store.exec(
            QStringLiteral(
                "SELECT id, json_extract(body, '$.openingBalance') FROM records WHERE firm_id = ? "
                "AND collection = 'parties' AND json_type(body, '$.openingBalance') IN ('integer', "
                "'real')"),
            {caller.firmId});
        while (openings.next())
            owed[openings.value(0).toString()] += openings.value(1).toDouble();
        // What the open documents leave owed, from the running totals the database keeps of them: by party,
        // and each document without a party on its own.
        QSqlQuery byParty = m_store.exec(
            QStringLiteral(
                "SELECT party_id, TOTAL(owed) FROM totals_owed WHERE firm_id = ? GROUP BY party_id"),
            {caller.firmId});
        while (byParty.next())
            owed[byParty.value(0).toString()] += byParty.value(1).toDouble();
        QSqlQuery totals =
            m_store.exec(QStringLiteral("SELECT TOTAL(receivable), TOTAL(receivers), "
                                        "TOTAL(payable), TOTAL(payers) FROM totals_alone WHERE "
                                        "firm_id = ?"),
                         {caller.firmId});
        totals.next();
        receivable = totals.value(0).toDouble();
        receivableParties = qRound(totals.value(1).toDouble());
        payable = totals.value(2).toDouble();
        payableParties = qRound(totals.value(3).toDouble());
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
    QSqlQuery daily = m_store.exec(
        QStringLiteral("SELECT doc_date, TOTAL(amount_total) FROM records WHERE firm_id = ? AND collection = "
                       "'invoices' AND kind = 'sale' AND doc_date >= ? AND doc_date <= ?")
            + documentScope + QStringLiteral(" GROUP BY doc_date ORDER BY doc_date"),
        QVariantList {caller.firmId, from, to} + documentValues);
    while (daily.next()) {
        const double amount = paise(daily.value(1).toDouble());
        salesTotal += amount;
        days.append(QJsonObject {{QStringLiteral("date"), daily.value(0).toString()},
                                 {QStringLiteral("amount"), amount}});
    }
    const bool seesBank = !caller.isSalesman();
    QSqlQuery low = m_store.exec(
        QStringLiteral("SELECT COUNT(*) FROM records WHERE firm_id = ? AND collection = 'items' AND kind = "
                       "'product' AND json_type(body, '$.minStock') IN ('integer', 'real') AND "
                       "(CASE WHEN json_type(body, '$.stockQty') IN ('integer', 'real') THEN "
                       "json_extract(body, '$.stockQty') ELSE 0 END) <= json_extract(body, '$.minStock')"),
        {caller.firmId});
    const int lowStock = low.next() ? low.value(0).toInt() : 0;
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
