/*
 * Answers GET dashboard with a summary of the firm's books: amounts owed to it and by it, sales
 * over a date range, low stock, and bank and cash totals. Opening balances, open documents and
 * unlinked payments are first summed per party in one signed map, which is then split into
 * receivable and payable, so a party's debts and credits offset each other before they are
 * counted. The dates limit the sales figures alone.
 */
#include "dashboard_routes.h"

#include "cash_bank_routes.h"
#include "collections.h"
#include "store.h"

#include <QDate>
#include <QJsonArray>
#include <QMap>
#include <QSet>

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
    const QString from = request.queryValue(QStringLiteral("from"));
    const QString to = request.queryValue(QStringLiteral("to"));
    // Missing dates fail here too, since an empty string is not a date.
    if (!QDate::fromString(from, Qt::ISODate).isValid() || !QDate::fromString(to, Qt::ISODate).isValid()
        || from > to)
        throwBadRequest(QStringLiteral("from and to must be dates, from not after to."));

    double salesTotal = 0;
    QMap<QString, double> daily; // sorted by date
    QMap<QString, double> owed; // party (or document, without a party) -> amount; below zero: the firm owes
    // A salesman kept to his own data counts only his parties and the documents he entered.
    RecordQuery parties;
    RecordQuery documents;
    if (keepsToOwnData(m_store, caller)) {
        parties.assignedTo = caller.userId;
        documents.createdBy = caller.userId;
    }
    for (const QJsonObject &party : m_store.findRecords(caller.firmId, QStringLiteral("parties"), parties))
        owed[party.value(QStringLiteral("id")).toString()] +=
            party.value(QStringLiteral("openingBalance")).toDouble();
    for (const QJsonObject &document :
         m_store.findRecords(caller.firmId, QStringLiteral("invoices"), documents)) {
        const QString type = document.value(QStringLiteral("type")).toString();
        const QString date = document.value(QStringLiteral("invoiceDate")).toString();
        const double total = document.value(QStringLiteral("total")).toDouble();
        const double open = document.value(QStringLiteral("balance")).toDouble();
        const QString party = document.value(QStringLiteral("partyId")).toString();
        // A document without a party stands under its own id, so two cash sales with 50 and 70
        // open count as two debtors.
        const QString key = party.isEmpty() ? document.value(QStringLiteral("id")).toString() : party;
        // Open amounts count whatever the document's date, and types not named here, such as
        // estimates and orders, add nothing. An opening balance of 500, a sale with 600 open and a
        // credit note with 100 open leave the party owing 1000.
        if (type == QLatin1String("sale")) {
            owed[key] += open;
            if (date >= from && date <= to) {
                salesTotal += total;
                daily[date] += total;
            }
        } else if (type == QLatin1String("purchase")) {
            owed[key] -= open;
        } else if (type == QLatin1String("credit_note")) {
            owed[key] -= open;
        } else if (type == QLatin1String("debit_note")) {
            owed[key] += open;
        }
    }
    // What a payment left unset against documents (an advance, a sum on account) settles what its party owes
    // all the same, in rupees.
    for (const QJsonObject &payment :
         m_store.findRecords(caller.firmId, QStringLiteral("payments"), documents)) {
        const QString party = payment.value(QStringLiteral("partyId")).toString();
        const double amount = payment.value(QStringLiteral("amount")).toDouble();
        // Skipping amounts of zero or less also protects the division below and keeps the upper
        // bound of std::clamp from falling under its lower one.
        if (party.isEmpty() || amount <= 0)
            continue;
        const QJsonValue base = payment.value(QStringLiteral("baseAmount"));
        const double rupees = base.isDouble() ? base.toDouble() : amount;
        const double linked =
            std::clamp(payment.value(QStringLiteral("linkedAmount")).toDouble(), 0.0, amount);
        // The unlinked share of the amount is applied to the rupee value. With amount 100,
        // linkedAmount 40 and baseAmount 8300 this is 8300 * 60 / 100 = 4980.
        const double free = std::round(rupees * (amount - linked) / amount * 100) / 100;
        owed[party] +=
            payment.value(QStringLiteral("type")).toString() == QLatin1String("out") ? free : -free;
    }
    double receivable = 0;
    double payable = 0;
    int receivableParties = 0;
    int payableParties = 0;
    // Parties do not offset each other: 1000 for one and -250 for another give 1000 receivable and
    // 250 payable, not 750. Amounts within 0.005 of zero count on neither side.
    for (const double amount : owed) {
        if (amount > 0.005) {
            receivable += amount;
            ++receivableParties;
        } else if (amount < -0.005) {
            payable -= amount;
            ++payableParties;
        }
    }
    const bool seesBank = !caller.isSalesman();
    int lowStock = 0;
    // Only products with a numeric minStock can count; at a minimum of 5, a stock of exactly 5 is
    // already low.
    for (const QJsonObject &item : m_store.records(caller.firmId, QStringLiteral("items"))) {
        const QJsonValue minimum = item.value(QStringLiteral("minStock"));
        if (item.value(QStringLiteral("type")).toString() == QLatin1String("product") && minimum.isDouble()
            && item.value(QStringLiteral("stockQty")).toDouble() <= minimum.toDouble())
            ++lowStock;
    }
    QJsonArray days;
    // The map yields the days in date order, and a day without sales has no entry.
    for (auto it = daily.cbegin(); it != daily.cend(); ++it)
        days.append(QJsonObject {{QStringLiteral("date"), it.key()}, {QStringLiteral("amount"), it.value()}});
    QJsonObject answer {{QStringLiteral("receivable"), receivable},
                        {QStringLiteral("receivableParties"), receivableParties},
                        {QStringLiteral("payable"), payable},
                        {QStringLiteral("payableParties"), payableParties},
                        {QStringLiteral("lowStockItems"), lowStock},
                        {QStringLiteral("sales"),
                         QJsonObject {{QStringLiteral("total"), salesTotal},
                                      {QStringLiteral("from"), from},
                                      {QStringLiteral("to"), to},
                                      {QStringLiteral("daily"), days}}}};
    // A salesman's role does not see bank accounts: his answer carries no bank balance.
    if (seesBank) {
        // For a salesman both keys are absent from the answer, cash included, rather than sent as
        // zero.
        answer.insert(QStringLiteral("bankBalance"), CashBankRoutes::bankTotal(m_store, caller.firmId));
        answer.insert(QStringLiteral("cashInHand"), CashBankRoutes::cashBalance(m_store, caller.firmId));
    }
    return Reply {200, answer};
}

} // namespace orvane::devserver
